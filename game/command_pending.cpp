// Rows whose handlers come with later work. Each stub does what its row's policy asks and
// nothing else:
// - Option itself answers 2 (refused) or 3 (stops) for rows so marked while a search runs, so a
//   stub of such a row, like a stub of a row that runs during a search, only returns 1;
// - a row that is no command in some mode returns 0 there (beep, bogus, random, bk);
// - rows with a rule of their own (new, reset, time) keep that rule here.
// Replace a stub by moving its row's handler into the file of its topic.
#include <cstdio>

#include "game/commands.h"

int AdaptiveCommand(search_block*) { return 1; }
int AnalyzeCommand(search_block*) { return 1; }
int AnnotateCommand(search_block*) { return 1; }
int BenchCommand(search_block*) { return 1; }
// both white rows
int WhiteCommand(search_block*) { return 1; }
int BlackCommand(search_block*) { return 1; }
int BookwCommand(search_block*) { return 1; }
int BookCommand(search_block*) { return 1; }
int CreateCommand(search_block*) { return 1; }
int ClockCommand(search_block*) { return 1; }
int ComputerCommand(search_block*) { return 1; }
int DebugCommand(search_block*) { return 1; }
int DepthCommand(search_block*) { return 1; }
int DrawCommand(search_block*) { return 1; }
int EditCommand(search_block*) { return 1; }
int EvtestCommand(search_block*) { return 1; }
int FlagCommand(search_block*) { return 1; }
int FlipCommand(search_block*) { return 1; }
int FlopCommand(search_block*) { return 1; }
// console form returns 1, xboard form 3
int ForceCommand(search_block*) { return 1; }
// go, move: will return -1 (move now)
int GoCommand(search_block*) { return 1; }
int HistoryCommand(search_block*) { return 1; }
int HintCommand(search_block*) { return 1; }
int IcsCommand(search_block*) { return 1; }
int LearnCommand(search_block*) { return 1; }
int LevelCommand(search_block*) { return 1; }
int ListCommand(search_block*) { return 1; }
int LoadCommand(search_block*) { return 1; }
int MnCommand(search_block*) { return 1; }
int ModeCommand(search_block*) { return 1; }
int NameCommand(search_block*) { return 1; }
int OperatorCommand(search_block*) { return 1; }
int OtimeCommand(search_block*) { return 1; }
int PgnCommand(search_block*) { return 1; }
int PingCommand(search_block*) { return 1; }
int PlayotherCommand(search_block*) { return 1; }
int ProtoverCommand(search_block*) { return 1; }
int RatingCommand(search_block*) { return 1; }
int RemoveCommand(search_block*) { return 1; }
int ReadCommand(search_block*) { return 1; }
int RejectedCommand(search_block*) { return 1; }
int ResignCommand(search_block*) { return 1; }
// must re-split its line at blanks and tabs only, so "1/2-1/2" stays one word
int ResultCommand(search_block*) { return 1; }
int SavegameCommand(search_block*) { return 1; }
int SaveposCommand(search_block*) { return 1; }
int SearchCommand(search_block*) { return 1; }
int SettcCommand(search_block*) { return 1; }
int SdCommand(search_block*) { return 1; }
int ShowCommand(search_block*) { return 1; }
int SnCommand(search_block*) { return 1; }
int StCommand(search_block*) { return 1; }
int SurplusCommand(search_block*) { return 1; }
int TagsCommand(search_block*) { return 1; }
int TestCommand(search_block*) { return 1; }
int TimebookCommand(search_block*) { return 1; }
int TimeleftCommand(search_block*) { return 1; }
int TtCommand(search_block*) { return 1; }
int UndoCommand(search_block*) { return 1; }
int UsageCommand(search_block*) { return 1; }
// will print the command and return -1
int VariantCommand(search_block*) { return 1; }
int WildCommand(search_block*) { return 1; }
int XboardCommand(search_block*) { return 1; }

// beep, bogus, random: accepted and ignored in xboard mode, no command elsewhere (complete).
int XboardOnlyCommand(search_block*) { return gui_mode; }

// Prints the book reply text in every mode; a command only in xboard mode.
int BkCommand(search_block*) { return gui_mode; }

// Marks the new game; the search (if any) must stop first. Without a search the new game will
// also start here.
int NewCommand(search_block*) {
  new_game_pending = 1;
  return 3;
}

// Without a game-history file nothing is done, during a search or not.
int ResetCommand(search_block*) {
  if (!move_record_file) return 1;
  if (SearchRunning()) return 2;
  return 1;
}

// The console form is refused during a search; the xboard and chess-server form runs.
int TimeCommand(search_block*) {
  if (!gui_mode && !server_mode && SearchRunning()) return 2;
  return 1;
}

// EPD Kit glue: no glue command is recognised until the kit answers here (EGIsGlueCommand and
// EGCommandDispatch).
int GlueCommandRecognised(const char*) { return 0; }
int GlueCommandRun(const char*) { return 1; }
