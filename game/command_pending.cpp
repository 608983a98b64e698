// Rows whose handlers come with later work. Each stub does what its row's policy asks and
// nothing else:
// - Option itself answers 2 (refused) or 3 (stops) for rows so marked while a search runs, so a
//   stub of such a row, like a stub of a row that runs during a search, only returns 1;
// - a row that is no command in some mode returns 0 there (beep, bogus, random, bk);
// - rows with a rule of their own (smpmt/mt) keep that rule here.
// Replace a stub by moving its row's handler into the file of its topic.
#include <cstdio>

#include "game/commands.h"

int AlarmCommand(search_block*) { return 1; }
int AnalyzeCommand(search_block*) { return 1; }
int AnnotateCommand(search_block*) { return 1; }
int AnsiCommand(search_block*) { return 1; }
int BatchCommand(search_block*) { return 1; }
int BenchCommand(search_block*) { return 1; }
int BookwCommand(search_block*) { return 1; }
int BookCommand(search_block*) { return 1; }
int CreateCommand(search_block*) { return 1; }
int ChannelCommand(search_block*) { return 1; }
int CacheCommand(search_block*) { return 1; }
int ComputerCommand(search_block*) { return 1; }
int DebugCommand(search_block*) { return 1; }
int EasyCommand(search_block*) { return 1; }
int EditCommand(search_block*) { return 1; }
int EgtbCommand(search_block*) { return 1; }
int EvtestCommand(search_block*) { return 1; }
int FlipCommand(search_block*) { return 1; }
int FlopCommand(search_block*) { return 1; }
int HardCommand(search_block*) { return 1; }
int HashCommand(search_block*) { return 1; }
int HashpCommand(search_block*) { return 1; }
int HintCommand(search_block*) { return 1; }
int IcsCommand(search_block*) { return 1; }
int InfoCommand(search_block*) { return 1; }
int KibitzCommand(search_block*) { return 1; }
int LearnCommand(search_block*) { return 1; }
int LinelengthCommand(search_block*) { return 1; }
int ListCommand(search_block*) { return 1; }
int LoadCommand(search_block*) { return 1; }
int SmpgroupCommand(search_block*) { return 1; }
int SmpniceCommand(search_block*) { return 1; }
int SmprootCommand(search_block*) { return 1; }
int SmpsnCommand(search_block*) { return 1; }
int ModeCommand(search_block*) { return 1; }
int NameCommand(search_block*) { return 1; }
int NoiseCommand(search_block*) { return 1; }
int OutputCommand(search_block*) { return 1; }
int PersonalityCommand(search_block*) { return 1; }
int PgnCommand(search_block*) { return 1; }
int PingCommand(search_block*) { return 1; }
int PonderCommand(search_block*) { return 1; }
int PostCommand(search_block*) { return 1; }
int NopostCommand(search_block*) { return 1; }
int ProtoverCommand(search_block*) { return 1; }
int RatingCommand(search_block*) { return 1; }
int ReadCommand(search_block*) { return 1; }
int RejectedCommand(search_block*) { return 1; }
int SavegameCommand(search_block*) { return 1; }
int SaveposCommand(search_block*) { return 1; }
int ScoreCommand(search_block*) { return 1; }
int ShowCommand(search_block*) { return 1; }
int SkillCommand(search_block*) { return 1; }
int SpeechCommand(search_block*) { return 1; }
int SwindleCommand(search_block*) { return 1; }
int TagsCommand(search_block*) { return 1; }
int TestCommand(search_block*) { return 1; }
int TraceCommand(search_block*) { return 1; }
// will print the command and return -1
int VariantCommand(search_block*) { return 1; }
int WhisperCommand(search_block*) { return 1; }
int WildCommand(search_block*) { return 1; }
int XboardCommand(search_block*) { return 1; }

// beep, bogus, random: accepted and ignored in xboard mode, no command elsewhere (complete).
int XboardOnlyCommand(search_block*) { return gui_mode; }

// Prints the book reply text in every mode; a command only in xboard mode.
int BkCommand(search_block*) { return gui_mode; }

// A lone word prints its usage, also during a search; otherwise the search stops first.
int SmpmtCommand(search_block*) {
  if (word_count < 2) {
    printf("usage:  smpmt=<threads>\n");
    return 1;
  }
  if (SearchRunning()) return 3;
  return 1;
}

// EPD Kit glue: no glue command is recognised until the kit answers here (EGIsGlueCommand and
// EGCommandDispatch).
int GlueCommandRecognised(const char*) { return 0; }
int GlueCommandRun(const char*) { return 1; }

// The bell, the speech program and the size formatter of the display switches, until those
// switches are built; the bell already rings as they will ring it.
void SoundAlarm() {
  if (gui_mode || !alarm_char) return;
  putchar(alarm_char);
  fflush(stdout);
}

void SpeakText(const char*) {}

const char* SizeToText(uint64_t value, int units_1024) {
  static char text[32];
  const uint64_t mega = units_1024 ? 1048576 : 1000000;
  const uint64_t kilo = units_1024 ? 1024 : 1000;
  if (value >= mega && value % mega == 0)
    snprintf(text, sizeof(text), "%4lluM", static_cast<unsigned long long>(value / mega));
  else if (value >= kilo)
    snprintf(text, sizeof(text), "%4lluK", static_cast<unsigned long long>(value / kilo));
  else
    snprintf(text, sizeof(text), "%5llu", static_cast<unsigned long long>(value));
  return text;
}
