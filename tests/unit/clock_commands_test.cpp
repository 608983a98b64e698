/*
 * Runs clock and search-limit commands through the engine's own command entry and checks both the
 * text they print and the settings they leave behind. The settings are globals, so a test resets
 * them, sends its lines with RunLines, and compares a snapshot from Current with an expected one
 * through ExpectSame. The main table states just the differences from the defaults, which makes an
 * unintended write to another gathered setting fail as well. Separate tests cover commands whose
 * output depends on an earlier command, and the two functions that convert clock text. Clock
 * values are held in hundredths of a second.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "game/commands.h"
#include "tests/support/engine_setup.h"

namespace {

// Every setting the clock commands write, gathered for one comparison.
struct ClockState {
  // The fields share one type and stand in a fixed order because ExpectSame walks them as a row of
  // int64_t starting here. A new field needs the same type, plus an entry at the same position in
  // Current and in the names list.
  int64_t clock_white, clock_black, moves_white, moves_black;
  // In the cases below, kind is 0 when both controls count moves, 1 for sudden death from the
  // start, and 2 for a counted control followed by sudden death.
  int64_t control_moves, control_time, second_moves, second_time, increment, kind;
  int64_t reserve, surplus, usage, timebook_factor, timebook_span, fixed_time;
  int64_t depth_limit, node_limit, ponder, forfeit, only_move;
  int64_t nps, hash_min, hash_max, pawn_min, pawn_max;
};

ClockState Current() {
  // The values are matched to fields by position alone, so swapping two of them would still
  // compile and report differences under the wrong name.
  return {clock_left[kWhite],   clock_left[kBlack],   moves_to_control[kWhite],
          moves_to_control[kBlack], control_moves,    control_time,
          second_control_moves, second_control_time,  clock_increment,
          time_control_kind,    operator_reserve,     time_surplus,
          usage_percent,        timebook_factor,      timebook_span,
          fixed_move_time,      search_depth_limit,   search_node_limit,
          ponder_enabled,       forfeit_on_time,      search_only_move,
          adaptive_nps,         static_cast<int64_t>(adaptive_hash_min),
          static_cast<int64_t>(adaptive_hash_max), static_cast<int64_t>(adaptive_pawn_hash_min),
          static_cast<int64_t>(adaptive_pawn_hash_max)};
}

// Uses EXPECT rather than ASSERT, so one run reports each differing field by name instead of
// stopping at the first.
void ExpectSame(const ClockState& got, const ClockState& want) {
  const char* names[] = {"clock white", "clock black", "moves white", "moves black",
                         "control moves", "control time", "second moves", "second time",
                         "increment", "kind", "reserve", "surplus", "usage", "timebook factor",
                         "timebook span", "fixed time", "depth limit", "node limit", "ponder",
                         "forfeit", "only move", "nps", "hash min", "hash max", "pawn min",
                         "pawn max"};
  // The loop length comes from names, so a field added to the struct without a name here would go
  // uncompared.
  const int64_t* g = &got.clock_white;
  const int64_t* w = &want.clock_white;
  for (size_t i = 0; i < sizeof(names) / sizeof(names[0]); i++) EXPECT_EQ(g[i], w[i]) << names[i];
}

// Puts the globals in a known state: 60 moves in 30 minutes (180000 hundredths), then 30 moves in
// 15 minutes. Table cases list changes against these numbers, so altering one here can change what
// a case must expect.
void ResetClockSettings() {
  clock_left[kWhite] = clock_left[kBlack] = 180000;
  moves_to_control[kWhite] = moves_to_control[kBlack] = 60;
  control_moves = 60, control_time = 180000, second_control_moves = 30;
  second_control_time = 90000, clock_increment = 0, time_control_kind = 0;
  operator_reserve = 0, time_surplus = 0, usage_percent = 0, timebook_factor = 0;
  timebook_span = 0, fixed_move_time = 0, search_depth_limit = 0, search_node_limit = 0;
  // Pondering starts on so that a command which turns it off, as "sn" does, shows up in the
  // comparison.
  ponder_enabled = 1, forfeit_on_time = 0, search_only_move = 0;
  // With a zero node rate, "level" prints just its control lines; the table's exact texts rely on
  // this.
  adaptive_nps = 0, adaptive_hash_min = adaptive_hash_max = 0;
  adaptive_pawn_hash_min = adaptive_pawn_hash_max = 0;
  // The modes, sides and counters from here on are not part of ClockState. They are reset because
  // they can steer what a command does, not because they are compared.
  gui_mode = server_mode = 0;
  // With White as search_side, "time" writes White's clock and "otim" writes Black's.
  search_side = kWhite, root_side = kBlack, side_to_move = kWhite, game_move_number = 1;
  moves_out_of_book = 0, tournament_mode = 0, opponent_is_computer = 0, easy_move = 0;
  display_mask = 0xcff;
}

// Runs the lines (one per "\n"-ended piece) through Option and returns what they printed.
std::string RunLines(const std::string& lines) {
  testing::internal::CaptureStdout();
  size_t start = 0;
  // A final newline adds no empty command, since start then equals the size and the loop ends.
  while (start < lines.size()) {
    size_t end = lines.find('\n', start);
    if (end == std::string::npos) end = lines.size();
    // Option takes its input from the global command_line, so each line has to be copied there
    // before the call.
    snprintf(command_line, sizeof(command_line), "%s", lines.substr(start, end - start).c_str());
    Option(search_blocks[0]);
    start = end + 1;
  }
  return testing::internal::GetCapturedStdout();
}

struct ClockCommands : ::testing::Test {
  void SetUp() override {
    testing_support::Block();
    SetupStartPosition(search_blocks[0]);
    // Ply 1 gets the same state as the start position at ply 0.
    search_blocks[0]->ply_states[1] = search_blocks[0]->ply_states[0];
    ResetClockSettings();
  }
  // The settings outlive the test object, so they are put back for whatever test runs next in the
  // same process.
  void TearDown() override { ResetClockSettings(); }
};

}  // namespace

TEST_F(ClockCommands, CommandSetsAndPrints) {
  // Taken right after SetUp has reset the settings, so it is the baseline that each case's expect
  // function edits.
  const ClockState defaults = Current();
  struct {
    const char* lines;
    int gui;
    const char* printed;
    // Changes a copy of the defaults into the state wanted after the lines. An empty body claims
    // that nothing changed, as for the usage messages.
    void (*expect)(ClockState&);
  } cases[] = {
      {"level 40 5 0", 0,
       "40 moves/300 seconds primary time control\n40 moves/300 seconds secondary time control\n",
       [](ClockState& s) {
         // Five minutes are 300 seconds, or 30000 hundredths. Both controls, both clocks and both
         // move counters take the new values at once.
         s.control_moves = s.second_moves = s.moves_white = s.moves_black = 40;
         s.control_time = s.second_time = s.clock_white = s.clock_black = 30000;
       }},
      {"level 0 2 12", 0, " game/120 seconds primary time control\nincrement 12 seconds.\n",
       [](ClockState& s) {
         // Zero moves means sudden death, stored as a count of 1000 moves. The 2 is minutes
         // (12000), while the increment 12 is seconds (1200).
         s.kind = 1;
         s.control_moves = s.second_moves = s.moves_white = s.moves_black = 1000;
         s.control_time = s.second_time = s.clock_white = s.clock_black = 12000;
         s.increment = 1200;
       }},
      {"level 40 0:30 0", 0,
       "40 moves/30 seconds primary time control\n40 moves/30 seconds secondary time control\n",
       [](ClockState& s) {
         // With a colon the time reads as minutes and seconds, so 0:30 is 30 seconds, or 3000.
         s.control_moves = s.second_moves = s.moves_white = s.moves_black = 40;
         s.control_time = s.second_time = s.clock_white = s.clock_black = 3000;
       }},
      {"level 40 5", 0, "usage:  level <nmoves> <stime> <inc>\n", [](ClockState&) {}},
      {"st 2.5", 0, "search time set to 2.50.\n", [](ClockState& s) { s.fixed_time = 250; }},
      {"st", 0, "usage:  st <time>\n", [](ClockState&) {}},
      {"sd 4", 0, "search depth set to 4.\n", [](ClockState& s) { s.depth_limit = 4; }},
      {"depth 7", 0, "search depth set to 7.\n", [](ClockState& s) { s.depth_limit = 7; }},
      {"sd", 0, "usage:  sd <depth>\n", [](ClockState&) {}},
      {"depth", 0, "usage:  depth <n>\n", [](ClockState&) {}},
      {"sn 5000", 0, "search nodes set to 5000.\n",
       [](ClockState& s) {
         // A node limit also switches pondering off, unlike the depth limits above.
         s.node_limit = 5000;
         s.ponder = 0;
       }},
      {"usage 80", 0, "time usage up front set to 50 percent increase/(-)decrease.\n",
       [](ClockState& s) { s.usage = 50; }},
      {"usage -80", 0, "time usage up front set to -50 percent increase/(-)decrease.\n",
       [](ClockState& s) { s.usage = -50; }},
      {"timebook 600 10", 0, "ERROR, factor must be >= 0 and <= 500\n",
       [](ClockState& s) { s.timebook_span = 10; }},
      {"timebook 100 40", 0, "ERROR, span must be >= 0 and <= 30\n",
       [](ClockState& s) { s.timebook_factor = 100; }},
      {"timebook 100", 0, "usage:  timebook <percentage> <move span>\n", [](ClockState&) {}},
      // The engine plays Black: White's flag has fallen.
      {"flag on\notim 0", 1, "end game on time forfeits\n0-1 {White ran out of time}\n",
       [](ClockState& s) {
         s.forfeit = 1;
         s.clock_black = 0;  // the opponent of search_side White
       }},
      {"flag off\nflag x", 0, "ignore time forfeits\nignore time forfeits\n", [](ClockState&) {}},
      {"otime 0", 0, "", [](ClockState& s) { s.clock_black = 0; }},  // flag off: no result
      {"otime", 0, "usage:  otime <time(unit=.01 secs))>\n", [](ClockState&) {}},
      {"time 12345", 1, "", [](ClockState& s) { s.clock_white = 12345; }},
      {"time sd 30", 0, " game/30 minutes primary time control\n",
       [](ClockState& s) {
         // The primary time and both clocks also become 30 minutes, but that is 180000, already
         // their default, so they are not listed.
         s.kind = 1;
         s.control_moves = s.second_moves = s.moves_white = s.moves_black = 1000;
         s.second_time = 180000;  // the secondary control is the primary one
         s.surplus = 30000;
       }},
      {"time 40 120 20 60 5", 0,
       "40 moves/120 minutes primary time control\n20 moves/60 minutes secondary time control\n"
       "increment 5 seconds.\n",
       [](ClockState& s) {
         // The times are in minutes (120 gives 720000, 60 gives 360000) and the last argument is
         // an increment in seconds.
         s.control_moves = s.moves_white = s.moves_black = 40;
         s.second_moves = 20;
         s.control_time = s.clock_white = s.clock_black = 720000;
         s.second_time = 360000;
         s.increment = 500;
         s.surplus = 120000;
       }},
      {"time 40 120 sd 60", 0,
       "40 moves/120 minutes primary time control\ngame/60 minutes secondary time control\n",
       [](ClockState& s) {
         s.kind = 2;
         s.control_moves = s.moves_white = s.moves_black = 40;
         s.second_moves = 1000;
         s.control_time = s.clock_white = s.clock_black = 720000;
         s.second_time = 360000;
         s.surplus = 120000;
       }},
      {"timeleft 100 200", 0, "",
       [](ClockState& s) {
         // Plain seconds here, White first: 100 becomes 10000.
         s.clock_white = 10000;
         s.clock_black = 20000;
       }},
      {"settc 30 1:30 20 45", 0,
       "time remaining:  90:00 (white).\ntime remaining:  45:00 (black).\n"
       "30 moves to next time control (white)\n20 moves to next time control (black)\n",
       [](ClockState& s) {
         // Here 1:30 means hours and minutes, 5400 seconds or 540000, and 45 alone means minutes.
         // The "operator" case below reads the same 1:30 as 90 seconds.
         s.moves_white = 30;
         s.clock_white = 540000;
         s.moves_black = 20;
         s.clock_black = 270000;
       }},
      {"operator 1:30", 0, "reserving 90 seconds per move for operator overhead.\n",
       [](ClockState& s) { s.reserve = 9000; }},
      {"operator 5x", 0,
       "illegal character in time, please re-enter\n"
       "reserving 5 seconds per move for operator overhead.\n",
       [](ClockState& s) { s.reserve = 500; }},
      {"surplus", 0, "time surplus set to   0.00.\n", [](ClockState&) {}},
      {"surplus 2", 0, "time surplus set to   2:00.\n", [](ClockState& s) { s.surplus = 12000; }},
      {"clock", 0,
       "time remaining (white):   0:30:00  (60 more moves)\n"
       "time remaining (black):   0:30:00  (60 more moves)\n",
       [](ClockState&) {}},
      {"adaptive 100K 1M 16M 256K 4M", 0,
       "adaptive estimated NPS =   100K\nadaptive minimum hsize =     1M\n"
       "adaptive maximum hsize =    16M\nadaptive minimum psize =   256K\n"
       "adaptive maximum psize =     4M\n",
       [](ClockState& s) {
         // K is 1000 for the node rate but 1024 for table sizes: 100K gives 100000, while 256K
         // gives 262144 and 1M gives 1048576.
         s.nps = 100000;
         s.hash_min = 1048576;
         s.hash_max = 16777216;
         s.pawn_min = 262144;
         s.pawn_max = 4194304;
       }},
      {"adaptive 1 2 3", 0, "usage:  adaptive NPS min max\n", [](ClockState&) {}},
      {"search e4", 0, "", [](ClockState& s) { s.only_move = PackMove(12, 28, kPawn, 0, 0); }},
      // Not White's move: tried for Black, after the move reader's own message.
      {"search e5", 0, "Illegal move: e5\n",
       [](ClockState& s) { s.only_move = PackMove(52, 36, kPawn, 0, 0); }},
      {"search Ke2", 0, "Illegal move: Ke2\nIllegal move: Ke2\nillegal move.\n", [](ClockState&) {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines);
    // Without this, a case would inherit the settings of the one before it.
    ResetClockSettings();
    // Must follow the reset, which clears gui_mode.
    gui_mode = c.gui;
    EXPECT_EQ(RunLines(c.lines), c.printed);
    ClockState want = defaults;
    c.expect(want);
    ExpectSame(Current(), want);
  }
}

// The first command's output is dropped; it serves to set the sudden-death control. The clock
// listing then leaves out the "more moves" part and adds a closing line.
TEST_F(ClockCommands, ClockAfterSuddenDeath) {
  RunLines("level 0 2 12");
  EXPECT_EQ(RunLines("clock"),
            "time remaining (white):   0:02:00\ntime remaining (black):   0:02:00\n"
            "Sudden-death time control in effect\n");
}

// The node rate has to be set by "adaptive" first, as "level" sizes the tables from it. The
// expected optimal figure, 1400000, is twice the 700000 nodes searched in 7 seconds at that rate.
TEST_F(ClockCommands, LevelSizesTheHashTablesForTheControl) {
  // 40 moves in 5 minutes: 7.5 s a move, taken as 7 s at 100K nodes a second.
  RunLines("adaptive 100K 1M 16M 256K 4M");
  const std::string printed = RunLines("level 40 5 0");
  const std::string want =
      "40 moves/300 seconds primary time control\n40 moves/300 seconds secondary time control\n"
      "              time surplus   0.00  time limit 7.50 (+0.00) (52.50)\n"
      "optimal=1400000\n";
  // Compares just the beginning, leaving whatever is printed after the optimal line unchecked.
  EXPECT_EQ(printed.substr(0, want.size()), want);
  // The whole-second target, with the half of 7.5 dropped.
  EXPECT_EQ(move_time_target, 7);
}

// Hundredths are cut off, not rounded (5999 shows 59 seconds), and a negative clock shows zero. In
// the other direction each colon multiplies what came before by 60, empty text gives 0, and a
// number too large is held at INT32_MAX.
TEST(ClockTexts, ClockToTextAndClockTextToSeconds) {
  EXPECT_STREQ(ClockToText(540000), "  1:30:00");
  EXPECT_STREQ(ClockToText(5999), "  0:00:59");
  EXPECT_STREQ(ClockToText(-5), "  0:00:00");
  struct {
    const char* text;
    int32_t seconds;
  } cases[] = {{"90", 90}, {"1:30", 90}, {"1:00:00", 3600}, {"", 0}, {"0:45", 45},
               {"99999999999999999999", INT32_MAX}};
  for (const auto& c : cases) EXPECT_EQ(ClockTextToSeconds(c.text), c.seconds) << c.text;
}
