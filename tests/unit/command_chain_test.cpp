#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/engine.h"
#include "game/commands.h"
#include "tests/support/engine_setup.h"

namespace {

// The chain as the command reference gives it: name, match kind, policy during a search.
enum { P = kMatchPrefix, E = kMatchExact, NE = kMatchPrefixNotEd, W2 = kMatchSecondWord,
       FEN = kMatchFenPlacement };
enum { RUNS = kRuns, REF = kRefused, STOPS = kStops, OWN = kOwnRule };
struct expected_row {
  const char* name;
  int match;
  int policy;
};
const expected_row kChain[] = {
    {".", P, RUNS},          {"accepted", P, RUNS},  {"adaptive", P, RUNS},
    {"alarm", P, RUNS},      {"analyze", P, REF},    {"annotate", P, REF},
    {"annotateh", P, REF},   {"annotatet", P, REF},  {"ansi", P, RUNS},
    {"batch", P, RUNS},      {"beep", P, RUNS},      {"bench", P, REF},
    {"bench1", P, REF},      {"bench-1", P, REF},    {"bench2", P, REF},
    {"bench-2", P, REF},     {"bench+1", P, REF},    {"bench+2", P, REF},
    {"bk", P, RUNS},         {"white", E, REF},      {"black", E, REF},
    {"bogus", P, RUNS},      {"bookw", E, RUNS},     {"book", E, RUNS},
    {"create", W2, RUNS},    {"channel", P, RUNS},   {"cache", P, REF},
    {"clock", P, RUNS},      {"computer", P, RUNS},  {"display", P, RUNS},
    {"debug", P, REF},       {"depth", E, RUNS},     {"draw", P, RUNS},
    {"easy", P, REF},        {"echo", P, RUNS},      {"title", P, RUNS},
    {"edit", NE, REF},       {"egtb", P, REF},       {"end", P, OWN},
    {"quit", P, OWN},        {"eot", P, RUNS},       {"evtest", P, REF},
    {"exit", P, RUNS},       {"flag", E, RUNS},      {"flip", P, REF},
    {"flop", P, REF},        {"force", P, STOPS},    {"go", P, REF},
    {"move", P, REF},        {"history", P, RUNS},   {"hard", P, RUNS},
    {"hash", P, REF},        {"hashp", P, REF},      {"help", P, RUNS},
    {"hint", E, RUNS},       {"ics", P, RUNS},       {"input", P, REF},
    {"info", P, RUNS},       {"kibitz", P, RUNS},    {"learn", P, RUNS},
    {"level", P, RUNS},      {"linelength", P, RUNS}, {"list", P, RUNS},
    {"load", P, REF},        {"log", P, RUNS},       {"smpgroup", P, RUNS},
    {"smpmt", P, OWN},       {"mt", P, OWN},         {"smpnice", P, RUNS},
    {"smproot", P, RUNS},    {"smpsn", P, RUNS},     {"mn", P, RUNS},
    {"mode", P, RUNS},       {"name", P, RUNS},      {"new", P, OWN},
    {"noise", P, RUNS},      {"operator", P, RUNS},  {"otime", P, RUNS},
    {"output", P, RUNS},     {"personality", P, RUNS}, {"logpath", P, RUNS},
    {"bookpath", P, RUNS},   {"tbpath", P, RUNS},    {"perf", P, REF},
    {"perft", P, REF},       {"pgn", P, RUNS},       {"ping", E, RUNS},
    {"playother", E, RUNS},  {"ponder", P, REF},     {"post", E, RUNS},
    {"nopost", E, RUNS},     {"protover", E, RUNS},  {"random", P, RUNS},
    {"rating", P, RUNS},     {"remove", E, REF},     {"reset", P, OWN},
    {"read", P, REF},        {"reada", P, REF},      {"rejected", P, RUNS},
    {"resign", P, RUNS},     {"result", P, RUNS},    {"savegame", P, RUNS},
    {"savepos", P, REF},     {"scale", E, RUNS},     {"search", P, REF},
    {"settc", P, REF},       {"setboard", P, REF},   {"", FEN, REF},
    {"score", P, REF},       {"sd", P, RUNS},        {"show", P, RUNS},
    {"skill", P, RUNS},      {"sn", P, RUNS},        {"speech", P, RUNS},
    {"st", E, RUNS},         {"surplus", P, RUNS},   {"swindle", P, RUNS},
    {"tags", P, RUNS},       {"test", P, REF},       {"time", P, OWN},
    {"timebook", P, RUNS},   {"timeleft", P, RUNS},  {"trace", P, RUNS},
    {"tt", P, RUNS},         {"undo", E, REF},       {"usage", P, RUNS},
    {"variant", P, REF},     {"whisper", P, RUNS},   {"wild", P, RUNS},
    {"white", P, REF},       {"xboard", P, RUNS},    {"winboard", P, RUNS},
    {"?", P, RUNS},
};
static_assert(sizeof(kChain) / sizeof(kChain[0]) == 133, "133 rows");

const char* kFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// The line that reaches a row by its own name (three rows need another line).
std::string LineFor(int row) {
  if (kChain[row].match == W2) return "zz create";
  if (kChain[row].match == FEN) return kFen;
  if (row == 129) return "whit";
  return kChain[row].name;
}

int RunLine(const std::string& line) {
  snprintf(command_line, sizeof(command_line), "%s", line.c_str());
  return Option(nullptr);
}

// The row a line reaches, without running it: split as Option splits (seven "/" keep a FEN
// placement together).
int RowOf(const std::string& line) {
  int slashes = 0;
  for (char c : line) slashes += c == '/';
  word_count = SplitIntoWords(line.c_str(), words, slashes >= 7 ? " \t;=" : " \t;=/");
  return MatchCommandRow();
}

// xboard and ics switch modes and the display mask for the rest of a run; tests put them back.
void LeaveInterfaceModes() {
  gui_mode = server_mode = 0;
  display_mask = 0xcff;
  ansi_on = 1;
}

struct ChainTest : ::testing::Test {
  // Rows such as display and setboard act on block 0.
  void SetUp() override { testing_support::Block(); }
  void TearDown() override {
    searching_own_move = searching_ponder = 0;
    LeaveInterfaceModes();
    search_abort = 0;
    quit_requested = new_game_pending = 0;
    epd_commands_on = 0;
    command_from_user = 0;
  }
};

}  // namespace

TEST_F(ChainTest, RowsInOrderWithMatchKindAndPolicy) {
  for (int i = 0; i < kCommandRows; i++) {
    SCOPED_TRACE(i + 1);
    EXPECT_STREQ(command_chain[i].name, kChain[i].name);
    EXPECT_EQ(command_chain[i].match, kChain[i].match);
    EXPECT_EQ(command_chain[i].policy, kChain[i].policy);
    EXPECT_EQ(RowOf(LineFor(i)), i) << LineFor(i);
  }
}

TEST_F(ChainTest, ResultsDuringASearch) {
  // A lone word of each row, while the engine thinks and while it ponders.
  for (shared_setting<int>* flag : {&searching_own_move, &searching_ponder}) {
    *flag = 1;
    for (int i = 0; i < kCommandRows; i++) {
      std::string line = LineFor(i);
      int want = kChain[i].policy == REF ? 2 : kChain[i].policy == STOPS ? 3 : 1;
      if (line == "." || line == "beep" || line == "bogus" || line == "random" || line == "bk")
        want = 0;  // commands only in xboard mode
      if (line == "new") want = 3;
      if (line == "time") want = 2;  // the console form
      if (line == "zz create") want = 2;  // book creation resets the position: not in a search
      testing::internal::CaptureStdout();
      int result = RunLine(line);
      testing::internal::GetCapturedStdout();
      LeaveInterfaceModes();
      EXPECT_EQ(result, want) << line;
    }
    *flag = 0;
  }
  EXPECT_EQ(quit_requested, 1);  // end and quit during a search: the search stops
  EXPECT_EQ(search_abort.load(), 1);
  EXPECT_EQ(new_game_pending, 1);
}

TEST_F(ChainTest, ResultsOutsideASearch) {
  for (int i = 0; i < kCommandRows; i++) {
    std::string line = LineFor(i);
    if (line == "end" || line == "quit") continue;  // these end the program
    // perf and the benchmark rows measure for seconds, tt and edit read standard input: all
    // are driven end to end instead.
    if (line == "perf" || line.compare(0, 5, "bench") == 0) continue;
    if (line == "tt" || line == "edit") continue;
    if (line == "analyze") continue;  // searches until told to stop; driven end to end instead
    int want = 1;
    if (line == "." || line == "beep" || line == "bogus" || line == "random" || line == "bk")
      want = 0;
    if (line == "new") want = 3;
    // The engine is to move now.
    if (line == "go" || line == "move" || line == "variant") want = -1;
    testing::internal::CaptureStdout();
    int result = RunLine(line);
    testing::internal::GetCapturedStdout();
    LeaveInterfaceModes();
    EXPECT_EQ(result, want) << line;
  }
}

TEST_F(ChainTest, OwnRules) {
  searching_own_move = 1;
  testing::internal::CaptureStdout();
  EXPECT_EQ(RunLine("mt"), 1);
  EXPECT_EQ(RunLine("smpmt 4"), 3);
  EXPECT_EQ(RunLine("mt=2"), 3);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "usage:  smpmt=<threads>\n");
  EXPECT_EQ(RunLine("time 100"), 2);
  gui_mode = 1;
  EXPECT_EQ(RunLine("time 100"), 1);
  gui_mode = 0;
  server_mode = 1;
  EXPECT_EQ(RunLine("time 100"), 1);
  EXPECT_EQ(RunLine("reset 3"), 1);  // no game-history file
}

TEST_F(ChainTest, ShortWordsReachTheFirstRowBeginningWithThem) {
  struct {
    const char* line;
    const char* row;
    int index;
  } cases[] = {
      {"a", "accepted", 2},    {"b", "batch", 10},      {"f", "flip", 45},
      {"i", "ics", 56},        {"n", "name", 74},       {"o", "operator", 77},
      {"s", "smpgroup", 66},   {"m", "move", 49},       {"t", "title", 36},
      {"e", "easy", 34},       {"d", "display", 30},    {"c", "channel", 26},
      {"p", "personality", 80}, {"r", "random", 93},    {"w", "whisper", 128},
      {"u", "usage", 126},     {"white", "white", 20},  {"whit", "white", 130},
      {"whi", "whisper", 128}, {"book create", "book", 24}, {"x create", "create", 25},
      {"edi", "edit", 37},     {"lo", "load", 64},      {"logp", "logpath", 81},
      {"tb", "tbpath", 83},    {"h", "history", 50},    {"l", "learn", 60},
  };
  for (const auto& c : cases) {
    int row = RowOf(c.line);
    ASSERT_GE(row, 0) << c.line;
    EXPECT_EQ(row + 1, c.index) << c.line;
    EXPECT_STREQ(command_chain[row].name, c.row) << c.line;
  }
}

TEST_F(ChainTest, LinesThatAreNoCommand) {
  EXPECT_EQ(RunLine("r"), 0);  // random outside xboard mode: tried as a move
  gui_mode = 1;
  EXPECT_EQ(RunLine("r"), 1);
  gui_mode = 0;
  EXPECT_EQ(RunLine("ed"), 0);  // not the editor, and no later row begins with "ed"
  EXPECT_EQ(RowOf("ed"), -1);
  EXPECT_EQ(RunLine("zz"), 0);
  EXPECT_EQ(RunLine("whitex"), 0);
  EXPECT_EQ(RunLine("create"), 0);
  // Comments and empty lines are done without any row.
  for (const char* line : {"", "   ", "#x", "#", " #help", ";;"}) EXPECT_EQ(RunLine(line), 1) << line;
}

TEST_F(ChainTest, SplittingOfTheLine) {
  EXPECT_EQ(RunLine(std::string("echo ") + kFen), 1);
  EXPECT_EQ(word_count, 7);
  EXPECT_STREQ(words[1], "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR");
  EXPECT_EQ(RowOf(kFen), 107);
  RunLine("time 5/3");
  ASSERT_EQ(word_count, 3);
  EXPECT_STREQ(words[0], "time");
  EXPECT_STREQ(words[1], "5");
  EXPECT_STREQ(words[2], "3");
  RunLine("sd=4;st 2");
  EXPECT_EQ(word_count, 4);
  // Fewer than seven "/" split the placement; four or more in one word reach the FEN row.
  EXPECT_EQ(RowOf("8/8/8/8/8/8/8/8"), 107);
  EXPECT_EQ(RowOf("8/8/8/8 w"), -1);
}

TEST_F(ChainTest, XboardStatusRequest) {
  gui_mode = 1;
  testing::internal::CaptureStdout();
  EXPECT_EQ(RunLine("."), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "stat01: 0 0 0 0 0\n");
}

TEST_F(ChainTest, ShellEscapeRunsOnlyForLinesFromTheUser) {
  char directory[] = "/tmp/tolvin-shell-XXXXXX";
  ASSERT_TRUE(mkdtemp(directory));
  std::string marker = std::string(directory) + "/ran";
  std::string line = "!touch " + marker;
  struct {
    int from_user, gui, server, runs;
  } cases[] = {
      {1, 0, 0, 1}, {0, 0, 0, 0}, {1, 1, 0, 0}, {1, 0, 1, 0}, {0, 1, 1, 0},
  };
  for (const auto& c : cases) {
    unlink(marker.c_str());
    command_from_user = c.from_user;
    gui_mode = c.gui;
    server_mode = c.server;
    testing::internal::CaptureStdout();
    EXPECT_EQ(RunLine(line), 1);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(access(marker.c_str(), F_OK) == 0, c.runs == 1) << c.from_user << c.gui << c.server;
    if (!c.runs && !c.gui) {
      EXPECT_NE(out.find("shell escape refused"), std::string::npos) << out;
    }
    EXPECT_EQ(command_from_user, 0);  // taken by Option: a nested line is not the user's
  }
  unlink(marker.c_str());
  rmdir(directory);
}

TEST_F(ChainTest, GlueCommandsAreOfferedOnlyWhenSwitchedOn) {
  EXPECT_EQ(RunLine("epdnoop"), 0);  // not a command before start-up switches the glue on
  epd_commands_on = 1;
  EXPECT_EQ(RunLine("epdnoop"), 1);
  EXPECT_EQ(RunLine("epdnoop any words"), 1);
  EXPECT_EQ(RunLine("EPDNOOP"), 0);  // glue names are compared exactly
  searching_own_move = 1;
  EXPECT_EQ(RunLine("epdnoop"), 2);  // refused while a search runs
  searching_own_move = 0;
  EXPECT_EQ(RunLine("exit"), 1);
}
