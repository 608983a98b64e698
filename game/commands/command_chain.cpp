// Option, the command interpreter: splits the line, passes comments, EPD Kit glue commands and
// shell escapes aside, then runs the first row of the chain that matches the command word.
#include <cstring>

#include "game/commands.h"
#include "platform/platform.h"

// Turns one text line into one handler call and reports the outcome as a small result code. The
// caller fills command_line and calls Option, which splits it into the shared words and
// word_count, deals with lines that bypass the table, then scans command_chain from the top and
// applies the matching row's policy before its handler runs. Matching reads those shared words
// rather than arguments, so a split has to come before any lookup. The table's order is part of
// its behaviour: moving a row can change what an abbreviation means.
char command_line[kLineSize];
int epd_commands_on = 0;
int command_from_user = 0;

// Order matters: the first matching row wins, so a short word reaches the first row whose name
// begins with it.
const command_row command_chain[kCommandRows] = {
    {".", kMatchPrefix, kRuns, StatusRequestCommand},
    {"accepted", kMatchPrefix, kRuns, IgnoredCommand},
    {"adaptive", kMatchPrefix, kRuns, AdaptiveCommand},
    {"alarm", kMatchPrefix, kRuns, AlarmCommand},
    {"analyze", kMatchPrefix, kRefused, AnalyzeCommand},
    {"annotate", kMatchPrefix, kRefused, AnnotateCommand},
    {"annotateh", kMatchPrefix, kRefused, AnnotateCommand},
    {"annotatet", kMatchPrefix, kRefused, AnnotateCommand},
    {"ansi", kMatchPrefix, kRuns, AnsiCommand},
    {"batch", kMatchPrefix, kRuns, BatchCommand},
    {"beep", kMatchPrefix, kRuns, XboardOnlyCommand},
    {"bench", kMatchPrefix, kRefused, BenchCommand},
    {"bench1", kMatchPrefix, kRefused, BenchCommand},
    {"bench-1", kMatchPrefix, kRefused, BenchCommand},
    {"bench2", kMatchPrefix, kRefused, BenchCommand},
    {"bench-2", kMatchPrefix, kRefused, BenchCommand},
    {"bench+1", kMatchPrefix, kRefused, BenchCommand},
    {"bench+2", kMatchPrefix, kRefused, BenchCommand},
    {"bk", kMatchPrefix, kRuns, BkCommand},
    {"white", kMatchExact, kRefused, WhiteCommand},
    {"black", kMatchExact, kRefused, BlackCommand},
    {"bogus", kMatchPrefix, kRuns, XboardOnlyCommand},
    {"bookw", kMatchExact, kRuns, BookwCommand},
    {"book", kMatchExact, kRuns, BookCommand},
    {"create", kMatchSecondWord, kRuns, CreateCommand},
    {"channel", kMatchPrefix, kRuns, ChannelCommand},
    {"cache", kMatchPrefix, kRefused, CacheCommand},
    {"clock", kMatchPrefix, kRuns, ClockCommand},
    {"computer", kMatchPrefix, kRuns, ComputerCommand},
    {"display", kMatchPrefix, kRuns, DisplayCommand},
    {"debug", kMatchPrefix, kRefused, DebugCommand},
    {"depth", kMatchExact, kRuns, DepthCommand},
    {"draw", kMatchPrefix, kRuns, DrawCommand},
    {"easy", kMatchPrefix, kRefused, EasyCommand},
    {"echo", kMatchPrefix, kRuns, IgnoredCommand},
    {"title", kMatchPrefix, kRuns, IgnoredCommand},
    {"edit", kMatchPrefixNotEd, kRefused, EditCommand},
    {"egtb", kMatchPrefix, kRefused, EgtbCommand},
    {"end", kMatchPrefix, kOwnRule, EndCommand},
    {"quit", kMatchPrefix, kOwnRule, EndCommand},
    {"eot", kMatchPrefix, kRuns, IgnoredCommand},
    {"evtest", kMatchPrefix, kRefused, EvtestCommand},
    {"exit", kMatchPrefix, kRuns, ExitCommand},
    {"flag", kMatchExact, kRuns, FlagCommand},
    {"flip", kMatchPrefix, kRefused, FlipCommand},
    {"flop", kMatchPrefix, kRefused, FlopCommand},
    {"force", kMatchPrefix, kStops, ForceCommand},
    {"go", kMatchPrefix, kRefused, GoCommand},
    {"move", kMatchPrefix, kRefused, GoCommand},
    {"history", kMatchPrefix, kRuns, HistoryCommand},
    {"hard", kMatchPrefix, kRuns, HardCommand},
    {"hash", kMatchPrefix, kRefused, HashCommand},
    {"hashp", kMatchPrefix, kRefused, HashpCommand},
    {"help", kMatchPrefix, kRuns, HelpCommand},
    {"hint", kMatchExact, kRuns, HintCommand},
    {"ics", kMatchPrefix, kRuns, IcsCommand},
    {"input", kMatchPrefix, kRefused, InputCommand},
    {"info", kMatchPrefix, kRuns, InfoCommand},
    {"kibitz", kMatchPrefix, kRuns, KibitzCommand},
    {"learn", kMatchPrefix, kRuns, LearnCommand},
    {"level", kMatchPrefix, kRuns, LevelCommand},
    {"linelength", kMatchPrefix, kRuns, LinelengthCommand},
    {"list", kMatchPrefix, kRuns, ListCommand},
    {"load", kMatchPrefix, kRefused, LoadCommand},
    {"log", kMatchPrefix, kRuns, LogCommand},
    {"smpgroup", kMatchPrefix, kRuns, SmpgroupCommand},
    {"smpmt", kMatchPrefix, kOwnRule, SmpmtCommand},
    {"mt", kMatchPrefix, kOwnRule, SmpmtCommand},
    {"smpnice", kMatchPrefix, kRuns, SmpniceCommand},
    {"smproot", kMatchPrefix, kRuns, SmprootCommand},
    {"smpsn", kMatchPrefix, kRuns, SmpsnCommand},
    {"mn", kMatchPrefix, kRuns, MnCommand},
    {"mode", kMatchPrefix, kRuns, ModeCommand},
    {"name", kMatchPrefix, kRuns, NameCommand},
    {"new", kMatchPrefix, kOwnRule, NewCommand},
    {"noise", kMatchPrefix, kRuns, NoiseCommand},
    {"operator", kMatchPrefix, kRuns, OperatorCommand},
    {"otime", kMatchPrefix, kRuns, OtimeCommand},
    {"output", kMatchPrefix, kRuns, OutputCommand},
    {"personality", kMatchPrefix, kRuns, PersonalityCommand},
    {"logpath", kMatchPrefix, kRuns, PathCommand},
    {"bookpath", kMatchPrefix, kRuns, PathCommand},
    {"tbpath", kMatchPrefix, kRuns, PathCommand},
    {"perf", kMatchPrefix, kRefused, PerfCommand},
    {"perft", kMatchPrefix, kRefused, PerftCommand},
    {"pgn", kMatchPrefix, kRuns, PgnCommand},
    {"ping", kMatchExact, kRuns, PingCommand},
    {"playother", kMatchExact, kRuns, PlayotherCommand},
    {"ponder", kMatchPrefix, kRefused, PonderCommand},
    {"post", kMatchExact, kRuns, PostCommand},
    {"nopost", kMatchExact, kRuns, NopostCommand},
    {"protover", kMatchExact, kRuns, ProtoverCommand},
    {"random", kMatchPrefix, kRuns, XboardOnlyCommand},
    {"rating", kMatchPrefix, kRuns, RatingCommand},
    {"remove", kMatchExact, kRefused, RemoveCommand},
    {"reset", kMatchPrefix, kOwnRule, ResetCommand},
    {"read", kMatchPrefix, kRefused, ReadCommand},
    {"reada", kMatchPrefix, kRefused, ReadCommand},
    {"rejected", kMatchPrefix, kRuns, RejectedCommand},
    {"resign", kMatchPrefix, kRuns, ResignCommand},
    {"result", kMatchPrefix, kRuns, ResultCommand},
    {"savegame", kMatchPrefix, kRuns, SavegameCommand},
    {"savepos", kMatchPrefix, kRefused, SaveposCommand},
    {"scale", kMatchExact, kRuns, IgnoredCommand},
    {"search", kMatchPrefix, kRefused, SearchCommand},
    {"settc", kMatchPrefix, kRefused, SettcCommand},
    {"setboard", kMatchPrefix, kRefused, SetboardCommand},
    {"", kMatchFenPlacement, kRefused, FenCommand},
    {"score", kMatchPrefix, kRefused, ScoreCommand},
    {"sd", kMatchPrefix, kRuns, SdCommand},
    {"show", kMatchPrefix, kRuns, ShowCommand},
    {"skill", kMatchPrefix, kRuns, SkillCommand},
    {"sn", kMatchPrefix, kRuns, SnCommand},
    {"speech", kMatchPrefix, kRuns, SpeechCommand},
    {"st", kMatchExact, kRuns, StCommand},
    {"surplus", kMatchPrefix, kRuns, SurplusCommand},
    {"swindle", kMatchPrefix, kRuns, SwindleCommand},
    {"tags", kMatchPrefix, kRuns, TagsCommand},
    {"test", kMatchPrefix, kRefused, TestCommand},
    {"time", kMatchPrefix, kOwnRule, TimeCommand},
    {"timebook", kMatchPrefix, kRuns, TimebookCommand},
    {"timeleft", kMatchPrefix, kRuns, TimeleftCommand},
    {"trace", kMatchPrefix, kRuns, TraceCommand},
    {"tt", kMatchPrefix, kRuns, TtCommand},
    {"undo", kMatchExact, kRefused, UndoCommand},
    {"usage", kMatchPrefix, kRuns, UsageCommand},
    {"variant", kMatchPrefix, kRefused, VariantCommand},
    {"whisper", kMatchPrefix, kRuns, WhisperCommand},
    {"wild", kMatchPrefix, kRuns, WildCommand},
    {"white", kMatchPrefix, kRefused, WhiteCommand},
    {"xboard", kMatchPrefix, kRuns, XboardCommand},
    {"winboard", kMatchPrefix, kRuns, XboardCommand},
    {"?", kMatchPrefix, kRuns, IgnoredCommand},
};

// Searching for the program's own move and pondering count alike here, so a row's policy holds in
// both.
int SearchRunning() { return searching_own_move || searching_ponder; }

// The length compared is that of the typed word, not of the keyword, which is what permits
// abbreviations. A word longer than the keyword fails at the keyword's terminator: "hashp" does
// not match "hash", so it passes that row and reaches its own.
int KeywordMatches(const char* keyword, const char* word) {
  size_t length = strlen(word);
  // With length 0 strncmp compares nothing and returns 0, so without the length test an empty word
  // would match every keyword.
  return length > 0 && strncmp(keyword, word, length) == 0;
}

static int CountChar(const char* text, char c) {
  int count = 0;
  // The comparison yields 1 or 0, which is added directly to the count.
  for (; *text; text++) count += *text == c;
  return count;
}

static int RowMatches(const command_row& row) {
  switch (row.match) {
    case kMatchPrefix:
      return KeywordMatches(row.name, words[0]);
    case kMatchExact:
      return strcmp(row.name, words[0]) == 0;
    case kMatchPrefixNotEd:
      // No row's name after this one begins with "ed", so the bare word is not picked up further
      // down as an abbreviation, while "edi" still selects this row.
      return strcmp(words[0], "ed") != 0 && KeywordMatches(row.name, words[0]);
    case kMatchSecondWord:
      // The first word plays no part in this test; a line gets this far when no earlier row
      // claimed it.
      return strcmp(row.name, words[1]) == 0;
    case kMatchFenPlacement:
      // The row's name is not used. Through SplitCommandLine, words[0] can hold a "/" only if the
      // whole line has at least seven, so a line with five is split at them and does not match
      // here.
      return CountChar(words[0], '/') >= 4;
  }
  return 0;
}

int MatchCommandRow() {
  // Without a word on the line there is nothing valid in words[0] to compare.
  if (word_count < 1) return -1;
  for (int i = 0; i < kCommandRows; i++) {
    // Stopping at the first hit lets a name appear twice with different match kinds. The full word
    // "white" is taken by the early exact row, "whi" goes to "whisper", and "whit" falls through
    // to the late prefix row for "white".
    if (RowMatches(command_chain[i])) return i;
  }
  return -1;
}

// "!" runs the rest of the line through the shell, but only for a line the user gave directly
// and never under a graphical interface or a chess server.
static void ShellEscape(int from_user) {
  // Any one of the three conditions is enough to refuse; the refusal is logged with the full line
  // and nothing is run.
  if (gui_mode || server_mode || !from_user) {
    PrintLog(kDisplayGeneral, "shell escape refused: \"%s\"\n", command_line);
    return;
  }
  // The offset of 1 skips the "!" itself.
  RunShellCommand(command_line + 1);
}

// Replaces the contents of the shared words and word_count. The slashes are counted over the whole
// line, not per word, so "setboard" followed by a full placement keeps the placement as one word.
// Since "=" is a separator in both cases, "hash=64M" gives the words "hash" and "64M".
int SplitCommandLine() {
  // A FEN placement (seven "/") stays one word; otherwise "/" separates words as well.
  const char* delimiters = CountChar(command_line, '/') >= 7 ? " \t;=" : " \t;=/";
  word_count = SplitIntoWords(command_line, words, delimiters);
  return word_count;
}

int Option(search_block* tree) {
  // The flag is copied and cleared before any return, so it cannot carry over to a later line that
  // came from somewhere else.
  int from_user = command_from_user;
  command_from_user = 0;
  // The glue and shell steps below read command_line again, so the split must leave that buffer
  // intact.
  SplitCommandLine();
  // Blank lines and comments count as done. Because the test looks at the first word, blanks
  // before "#" make no difference.
  if (word_count == 0 || words[0][0] == '#') return 1;
  // Glue gets the whole line and comes before the chain, so a line it recognises is not looked up
  // among the rows. While epd_commands_on is 0 it is not even asked.
  if (epd_commands_on && GlueCommandRecognised(command_line)) {
    // Glue commands have no row and so no policy; this gives them the same answer as a kRefused
    // row.
    if (SearchRunning()) return 2;
    GlueCommandRun(command_line);
    return 1;
  }
  // This tests the raw line, unlike the "#" test, so a "!" after a leading blank is not a shell
  // escape. The step comes before the policy check, so a running search does not hold it back.
  if (command_line[0] == '!') {
    ShellEscape(from_user);
    // A refused escape also returns 1, so the caller does not take the line for an unknown
    // command.
    return 1;
  }
  int row = MatchCommandRow();
  if (row < 0) return 0;
  const command_row& command = command_chain[row];
  // Rows marked kRuns or kOwnRule pass through to their handler even now. For example, "force"
  // returns 3 here without ForceCommand being called, while "time" goes on to TimeCommand.
  if (SearchRunning()) {
    if (command.policy == kRefused) return 2;
    if (command.policy == kStops) return 3;
  }
  // The handler's result is handed on unchanged, so a handler can still disown its line by
  // returning 0, as BkCommand does when gui_mode is 0.
  return command.handler(tree);
}
