/*
 * Checks the clock side of the engine: how much time a move gets, when a running search stops,
 * when the progress line appears and how a finished move is charged. The code under test works on
 * global variables, so the allocation, stop and charging tests reset them before each case, apply
 * the case's few settings, make the call and compare globals, result or captured output. Times are
 * in centiseconds, and the arrays per side hold White at index 1 and Black at index 0. A settable
 * clock makes elapsed times exact.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/engine.h"
#include "tests/support/engine_setup.h"
#include "tests/support/fresh_process.h"

namespace {

// Stands still until a test assigns it, so an elapsed time is exactly the difference the test sets
// up. It has an effect only while clock_override points to FakeClock.
int32_t fake_now;
int32_t FakeClock() { return fake_now; }

// Every setting and search value the time control reads, at its start-up value.
void ResetTimeState() {
  // 180000 is 30 minutes, which over 60 moves gives the average of 3000 that the allocation
  // figures below build on. The second control, 90000 for 30 moves, has the same average.
  clock_left[0] = clock_left[1] = 180000;
  moves_to_control[0] = moves_to_control[1] = 60;
  control_moves = 60, control_time = 180000;
  second_control_moves = 30, second_control_time = 90000;
  clock_increment = 0, time_control_kind = 0, operator_reserve = 0, time_surplus = 0;
  usage_percent = 0, timebook_factor = 0, timebook_span = 0, fixed_move_time = 0;
  ponder_enabled = 1, tournament_mode = 0, opponent_is_computer = 0;
  game_move_number = 1, moves_out_of_book = 0, book_search_active = 0, annotating = 0;
  searching_ponder = 0, analysis_mode = 0, easy_move = 0;
  search_side = kWhite, search_node_limit = 0, iteration_depth = 1, root_list_size = 0;
  root_value = 0, root_alpha = 0, root_result = 0, search_start_time = 0;
  move_time_target = move_time_cap = 100;
  noise_level = 200000, display_mask = 0xcff, next_progress_time = 1500;
  nps_estimate = 1000000;
  // A reset also takes the fake clock out, so a test that resets inside a loop has to install
  // FakeClock again before the next call that reads the time.
  clock_override = nullptr;
}

// Resets on both sides of a test: before it, because the globals may hold another test's values,
// and after it, so that tests without this fixture do not inherit a short clock or the fake one.
class TimeControl : public ::testing::Test {
 protected:
  void SetUp() override { ResetTimeState(); }
  void TearDown() override { ResetTimeState(); }
};

}  // namespace

TEST(TimeControlDefaults, SettingsBeforeAnyCommand) {
  // Needs the program as it starts, whatever other tests of this binary did before.
  testing_support::ExpectInFreshProcess([] {
    // The values are copied when the table is built, so it has to be built inside the lambda.
    // Built outside, it would hold whatever earlier tests left in this process.
    const struct {
      const char* name;
      int32_t value, expected;
    } cases[] = {
        {"clock_left[0]", clock_left[0], 180000},   {"clock_left[1]", clock_left[1], 180000},
        {"moves_to_control[0]", moves_to_control[0], 60},
        {"moves_to_control[1]", moves_to_control[1], 60},
        {"control_moves", control_moves, 60},       {"control_time", control_time, 180000},
        {"second_control_moves", second_control_moves, 30},
        {"second_control_time", second_control_time, 90000},
        {"clock_increment", clock_increment, 0},    {"time_control_kind", time_control_kind, 0},
        {"operator_reserve", operator_reserve, 0},  {"time_surplus", time_surplus, 0},
        {"usage_percent", usage_percent, 0},        {"timebook_factor", timebook_factor, 0},
        {"timebook_span", timebook_span, 0},        {"fixed_move_time", fixed_move_time, 0},
        {"ponder_enabled", ponder_enabled, 1},      {"tournament_mode", tournament_mode, 0},
        {"opponent_is_computer", opponent_is_computer, 0},
        {"noise_level", noise_level, 200000},       {"line_length", line_length, 80},
        {"post_on", post_on, 0},                    {"kibitz_level", kibitz_level, 0},
        {"kibitz_channel", kibitz_channel, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(c.value, c.expected) << c.name;
    // A text setting does not fit the table of integers, so it is copied into a local buffer and
    // compared on its own.
    char title[kChannelTitleSize];
    LoadSettingText(channel_title, title, sizeof title);
    EXPECT_STREQ(title, "");
  });
}

// The text is right-aligned to six characters and changes form at 6000: 5999 gives 59.99 seconds,
// 6000 gives 1:00. From there on the hundredths are cut, not rounded: 123456 is 1234.56 seconds
// and reads 20:34.
TEST(TimeToText, MinutesFromOneMinuteElseSeconds) {
  const struct {
    uint32_t centiseconds;
    const char* text;
  } cases[] = {
      {0, "  0.00"},      {99, "  0.99"},      {5999, " 59.99"},    {6000, "  1:00"},
      {123456, " 20:34"}, {600000, "100:00"}, {177000, " 29:30"},
  };
  for (const auto& c : cases) EXPECT_STREQ(TimeToText(c.centiseconds), c.text) << c.centiseconds;
}

TEST(ClockCentiseconds, InjectedClockAndSystemClock) {
  clock_override = FakeClock;
  fake_now = 4242;
  EXPECT_EQ(ClockCentiseconds(), 4242);
  // Null selects the system clock. This test has no fixture to reset the override, so the line
  // also keeps the fake clock from leaking into later tests.
  clock_override = nullptr;
  const int32_t a = ClockCentiseconds();
  const int32_t b = ClockCentiseconds();
  EXPECT_GE(a, 0);
  // Two readings may fall within the same centisecond, so equal values pass; only a step backwards
  // is an error.
  EXPECT_GE(b, a);
}

// Each case: the settings that differ from the defaults, then the expected target, cap, result
// and the message line (empty when none is printed). The figures are worked out by hand from the
// allocation rules.
TEST_F(TimeControl, AllocateMoveTimeOverClockSetups) {
  // Some cases that shorten White's clock shorten Black's too, or set tournament_mode or
  // opponent_is_computer. Otherwise the cut for a side behind on time would mix into the figure
  // under test. That cut hits the target alone: with 1500 against 1600 the average of 1500 / 60 =
  // 25 is quartered to 6, while the cap stays 25 * 7 = 175.
  struct allocation_case {
    const char* name;
    // A plain function pointer, so the lambdas cannot capture: a case can change globals but no
    // local of the test.
    void (*setup)();
    int search_type;
    // Target and result are checked apart because they can differ: with 5000 left against 180000,
    // 5000 / 60 = 83 and 83 / 96 = 0 is returned and shown, while move_time_target is raised to 1.
    // The cap may lie below the target: in sudden death with 800 left and an increment of 500 the
    // target is 500 and the cap 400, half the clock.
    int32_t target, cap, result;
    // The plus figure in brackets is the book exit bonus, which the time limit before it already
    // contains. With factor 100 and span 10 it is 3300 at once, making 6300, and 1800 five moves
    // later, making 4800.
    const char* message;
  };
  // For an ordinary move the cap is seven times the average, taken before the target is reduced:
  // with pondering off the target is 3000 * 3 / 4 = 2250, yet the cap stays 21000. The surplus is
  // the clock less 3000 for each move to go, so 180000 - 30 * 3000 = 90000, shown as 15:00.
  // Spending it is limited to twice the average: one move to go with 180000 left still gets 6000.
  // A search for a move to ponder gets a tenth, 300, with a cap of three times that.
  const allocation_case cases[] = {
      {"defaults: 60 moves in 30 minutes", [] {}, 1, 3000, 21000, 3000,
       "              time surplus   0.00  time limit 30.00 (+0.00) (3:30)\n"},
      {"pondering off: three quarters", [] { ponder_enabled = 0; }, 1, 2250, 21000, 2250,
       "              time surplus   0.00  time limit 22.50 (+0.00) (3:30)\n"},
      {"surplus at or above the threshold doubles the average",
       [] { moves_to_control[1] = 30, time_surplus = 1000; }, 1, 6000, 42000, 6000,
       "              time surplus  15:00  time limit 1:00 (+0.00) (7:00)\n"},
      {"surplus below the threshold", [] { moves_to_control[1] = 30, time_surplus = 100000; },
       1, 3000, 21000, 3000, "              time surplus  15:00  time limit 30.00 (+0.00) (3:30)\n"},
      {"secondary control after move 60",
       [] { game_move_number = 61, moves_to_control[1] = 30, clock_left[1] = 60000, clock_left[0] = 60000; },
       1, 2000, 14000, 2000, "              time surplus   0.00  time limit 20.00 (+0.00) (2:20)\n"},
      {"increment and operator reserve, out of book",
       [] {
         // The reserve counts once for each move to go: (120000 - 40 * 10) / 40 = 2990, plus the
         // increment of 300 is 3290, and six fifths of that is the expected 3948.
         operator_reserve = 10, moves_to_control[1] = 40, clock_left[1] = 120000;
         clock_increment = 300, game_move_number = 21;
       },
       1, 3948, 27636, 3948, "              time surplus   0.00  time limit 39.48 (+0.00) (4:36)\n"},
      {"zero moves to the control count as one", [] { moves_to_control[1] = 0; }, 1, 6000, 42000,
       6000, "              time surplus  29:30  time limit 1:00 (+0.00) (7:00)\n"},
      {"zero moves in both controls",
       [] { control_moves = 0, second_control_moves = 0; }, 1, 3000, 21000, 3000,
       "              time surplus   0.00  time limit 30.00 (+0.00) (3:30)\n"},
      {"sudden death with increment", [] { time_control_kind = 1, clock_increment = 500, clock_left[1] = 30000, tournament_mode = 1; },
       1, 2165, 9665, 2165, "              time limit 21.65 (+0.00) (1:36)\n"},
      {"sudden death with increment, later in the game",
       [] { time_control_kind = 1, clock_increment = 500, clock_left[1] = 30000, moves_out_of_book = 5, tournament_mode = 1; },
       1, 1804, 9304, 1804, "              time limit 18.04 (+0.00) (1:33)\n"},
      {"sudden death, clock below increment + 5 s",
       [] { time_control_kind = 1, clock_increment = 500, clock_left[1] = 800, moves_out_of_book = 5, tournament_mode = 1; },
       1, 500, 400, 500, "              time limit 5.00 (+0.00) (4.00)\n"},
      {"sudden death, clock below increment + 2.5 s",
       [] { time_control_kind = 1, clock_increment = 500, clock_left[1] = 600, moves_out_of_book = 5, tournament_mode = 1; },
       1, 250, 300, 250, "              time limit 2.50 (+0.00) (3.00)\n"},
      {"sudden death without increment", [] { time_control_kind = 1, clock_left[1] = 29000, clock_left[0] = 29000; },
       1, 1000, 7000, 1000, "              time limit 10.00 (+0.00) (1:10)\n"},
      {"sudden death without increment, pondering off",
       [] { time_control_kind = 1, clock_left[1] = 29000, clock_left[0] = 29000, ponder_enabled = 0; },
       1, 621, 5796, 621, "              time limit 6.21 (+0.00) (57.96)\n"},
      {"usage up front, rounded", [] { usage_percent = 20; }, 1, 3600, 21000, 3600,
       "              time surplus   0.00  time limit 36.00 (+0.00) (3:30)/(20)\n"},
      {"usage down", [] { usage_percent = -50; }, 1, 1500, 21000, 1500,
       "              time surplus   0.00  time limit 15.00 (+0.00) (3:30)/(-50)\n"},
      {"usage rounds half away from zero", [] { clock_left[1] = clock_left[0] = 5000, usage_percent = 50; },
       1, 125, 581, 125, "              time surplus   0.00  time limit 1.25 (+0.00) (5.81)/(50)\n"},
      {"book exit bonus", [] { timebook_factor = 100, timebook_span = 10; }, 1, 6300, 21000, 6300,
       "              time surplus   0.00  time limit 1:03 (+33.00) (3:30)\n"},
      {"book exit bonus five moves later",
       [] { timebook_factor = 100, timebook_span = 10, moves_out_of_book = 5; }, 1, 4800, 21000,
       4800, "              time surplus   0.00  time limit 48.00 (+18.00) (3:30)\n"},
      {"fixed time per move", [] { fixed_move_time = 500; }, 1, 500, 500, 500,
       "              time surplus   0.00  time limit 5.00 (+0.00) (5.00)\n"},
      {"search for a move to ponder", [] {}, 2, 300, 900, 300, ""},
      {"book search", [] { book_search_active = 1; }, 1, 300, 900, 300,
       "              time surplus   0.00  time limit 3.00 (+0.00) (9.00)\n"},
      {"fixed time, search for a move to ponder", [] { fixed_move_time = 500; }, 2, 50, 150, 50, ""},
      {"easy move is shown", [] { easy_move = 1; }, 1, 3000, 21000, 3000,
       "              time surplus   0.00  time limit 30.00 (+0.00) (3:30) [easy move]\n"},
      {"less than 10 s, less than the opponent: 1 cs",
       [] { clock_left[1] = 900, clock_left[0] = 1000; }, 1, 1, 105, 1,
       "              time surplus   0.00  time limit 0.01 (+0.00) (1.05)\n"},
      {"below 30 s and behind: halved", [] { clock_left[1] = 2500, clock_left[0] = 2600; }, 1,
       20, 287, 20, "              time surplus   0.00  time limit 0.20 (+0.00) (2.87)\n"},
      {"below 20 s and behind: quartered", [] { clock_left[1] = 1500, clock_left[0] = 1600; },
       1, 6, 175, 6, "              time surplus   0.00  time limit 0.06 (+0.00) (1.75)\n"},
      {"behind 1.5 on time", [] { clock_left[1] = 100000, clock_left[0] = 160000; }, 1, 555,
       11662, 555,
       "tolvin is behind  1.5 on time, reducing by 1/3.\n"
       "              time surplus   0.00  time limit 5.55 (+0.00) (1:56)\n"},
      {"opponent has 32 times the clock: 1/96, raised to 1 cs", [] { clock_left[1] = 5000; }, 1,
       1, 581, 0,
       "tolvin is behind 32.0 on time, reducing by 1/96.\n"
       "              time surplus   0.00  time limit 0.00 (+0.00) (5.81)\n"},
      {"the same in tournament mode", [] { clock_left[1] = 5000, tournament_mode = 1; }, 1, 83,
       581, 83, "              time surplus   0.00  time limit 0.83 (+0.00) (5.81)\n"},
      {"the same against a computer", [] { clock_left[1] = 5000, opponent_is_computer = 1; }, 1,
       83, 581, 83, "              time surplus   0.00  time limit 0.83 (+0.00) (5.81)\n"},
      {"Black's clock for Black", [] { search_side = kBlack, clock_left[0] = 5000, tournament_mode = 1; },
       1, 83, 581, 83, "              time surplus   0.00  time limit 0.83 (+0.00) (5.81)\n"},
      {"products beyond 32 bits",
       [] {
         // The increments alone come to 1000 * 3000000 = 3000000000, more than a signed 32-bit
         // integer holds. The surplus is 2000000000 - 1000 * 3000 = 1997000000, shown as
         // 332833:20, and the target is twice the average and a fifth more: 6000 * 6 / 5 = 7200.
         moves_to_control[1] = 1000, clock_left[1] = 2000000000, clock_increment = 3000000;
       },
       1, 7200, 50400, 7200,
       "              time surplus 332833:20  time limit 1:12 (+0.00) (8:24)\n"},
  };
  for (const auto& c : cases) {
    // A setup names only what differs from the defaults, and the call itself writes globals, so
    // without this reset one case would change the figures of the next.
    ResetTimeState();
    c.setup();
    testing::internal::CaptureStdout();
    const int result = AllocateMoveTime(c.search_type);
    // Ends the capture before the checks, so that a failure report reaches the real output.
    const std::string shown = testing::internal::GetCapturedStdout();
    EXPECT_EQ(move_time_target, c.target) << c.name;
    EXPECT_EQ(move_time_cap, c.cap) << c.name;
    EXPECT_EQ(result, c.result) << c.name;
    EXPECT_EQ(shown, c.message) << c.name;
  }
}

TEST_F(TimeControl, TargetBelowTwoClearsUsage) {
  // 900 / 60 is 15, but with under 10 seconds left and less than the opponent the target falls to
  // 1, and the call then clears usage_percent. Allocation thus changes this setting as well as
  // reading it.
  clock_left[1] = 900, clock_left[0] = 1000, usage_percent = 10;
  testing::internal::CaptureStdout();
  AllocateMoveTime(1);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(move_time_target, 1);
  EXPECT_EQ(usage_percent, 0);
}

// The stop decision over a root list of three moves at iteration 5, target 1000 and cap 10000.
TEST_F(TimeControl, ShouldStopSearchDecisions) {
  testing_support::PrepareEngine();
  testing_support::BlockPtr block = testing_support::NewBlock();
  clock_override = FakeClock;
  struct stop_case {
    const char* name;
    void (*setup)();
    int32_t elapsed;
    int between_moves;
    int expected;
  };
  // Defaults of the cases: two moves taken, the score held (value = last), no fail low.
  auto base = [] {
    // Runs after ResetTimeState, which leaves the flags of the root moves alone. They are set here
    // so that a case that alters them does not pass its change on to the next.
    iteration_depth = 5, root_list_size = 3;
    root_list[0].flags = 256, root_list[1].flags = 256, root_list[2].flags = 128;
    move_time_target = 1000, move_time_cap = 10000;
    // A drop is root_result less root_value. A value of 26 is a drop of 24 and still counts as
    // held; -10 is a drop of 60 and may stop between moves from 2500; -50 is a drop of 100 and
    // runs on to 7000.
    root_value = 50, root_result = 50, root_alpha = 10;
    // What counts is this clock less the elapsed time, so the large value keeps the clock rule out
    // of the other cases. With 3000 on the clock and 2500 elapsed, 500 is left, and a search with
    // a dropped score stops even inside a move.
    clock_left[1] = 100000, display_mask = 0xcdf;  // no status lines
    // Not zero, so that a decision made on the raw clock reading instead of the elapsed time shows
    // up at exact limits such as 2000.
    search_start_time = 1000;
  };
  // Neighbouring values pin down the comparisons: a held score inside a move goes on at 2000 and
  // stops at 2001. For a fixed time the margin is 5 plus a twentieth, at most 50: a time of 1000
  // would give 55 and is held to 50, so it stops at 950; 200 gives 15 and stops at 185; 100 gives
  // 10 and stops at 90.
  const stop_case cases[] = {
      {"node limit reached", [] { search_node_limit = 1000; }, 10, 0, 1},
      {"before the target", [] {}, 999, 0, 0},
      {"at the target, score held, inside a move", [] {}, 1000, 0, 0},
      {"at the target, score held, between moves", [] {}, 1000, 1, 1},
      {"twice the target, score held", [] {}, 2000, 0, 0},
      {"beyond twice the target, score held", [] {}, 2001, 0, 1},
      {"beyond the cap", [] {}, 10001, 0, 1},
      {"at the cap", [] {}, 10000, 0, 1},
      {"single root move after iteration 4", [] { root_list_size = 1; }, 10, 0, 1},
      {"single root move at iteration 4", [] { root_list_size = 1, iteration_depth = 4; }, 10, 0, 0},
      {"single root move while pondering", [] { root_list_size = 1, searching_ponder = 1; }, 10, 0, 0},
      {"single root move while annotating", [] { root_list_size = 1, annotating = 1; }, 10, 0, 0},
      {"single root move in a book search", [] { root_list_size = 1, book_search_active = 1; }, 10, 0, 0},
      {"iterations 1 and 2 go on", [] { iteration_depth = 2; }, 20000, 0, 0},
      {"pondering goes on past the cap", [] { searching_ponder = 1; }, 20000, 0, 0},
      {"analysing goes on past the cap", [] { analysis_mode = 1; }, 20000, 0, 0},
      {"easy move at a third of the target", [] { easy_move = 1; }, 333, 0, 1},
      {"easy move before a third", [] { easy_move = 1; }, 332, 0, 0},
      {"easy move with a fixed time", [] { easy_move = 1, fixed_move_time = 1000; }, 333, 0, 0},
      {"easy move with a target of 1 s", [] { easy_move = 1, move_time_target = 100; }, 40, 0, 0},
      {"fixed time reached", [] { fixed_move_time = 1000; }, 1000, 0, 1},
      // A fixed time per move stops early enough for the move to be sent within it: half a
      // second before, at most; 5 centiseconds and a twentieth of the time below that.
      {"fixed 10 s: half a second before", [] { fixed_move_time = 1000; }, 950, 0, 1},
      {"fixed 10 s: before that", [] { fixed_move_time = 1000; }, 949, 0, 0},
      {"fixed 1 s: at 0.90", [] { fixed_move_time = move_time_target = 100; }, 90, 0, 1},
      {"fixed 1 s: at 0.89", [] { fixed_move_time = move_time_target = 100; }, 89, 0, 0},
      {"fixed 2 s: at 1.85", [] { fixed_move_time = move_time_target = 200; }, 185, 0, 1},
      {"fixed 2 s: at 1.84", [] { fixed_move_time = move_time_target = 200; }, 184, 0, 0},
      {"fixed time, score dropped: no extra time", [] { fixed_move_time = 1000, root_value = -50; },
       950, 0, 1},
      {"first move below the window at the target", [] { root_list[1].flags = 0, root_value = 10; }, 1000, 0, 1},
      {"first move running: a held score stops at once", [] { root_list[1].flags = 0; }, 1000, 0, 1},
      {"no move above the window, second move running", [] { root_value = 10, root_result = 10; }, 1000, 0, 0},
      {"held within 24", [] { root_value = 26; }, 1000, 1, 1},
      {"held above 350 within 50 despite a fail low",
       [] { root_value = 400, root_result = 450, root_list[0].flags |= 1; }, 1000, 1, 1},
      {"dropped: go on before 2.5 T", [] { root_value = -50; }, 2499, 1, 0},
      {"dropped by less than 67: stop between moves from 2.5 T", [] { root_value = -10; }, 2500, 1, 1},
      {"dropped by less than 67, inside a move", [] { root_value = -10; }, 2500, 0, 0},
      {"dropped more: go on before 7 T", [] { root_value = -50; }, 6999, 1, 0},
      {"dropped more: stop at 7 T", [] { root_value = -50; }, 7000, 0, 1},
      {"dropped, above 5.50: stop between moves from 2.5 T",
       [] { root_value = 600, root_result = 700; }, 2500, 1, 1},
      {"fail low, small drop: go on to 7 T", [] { root_value = 40, root_list[0].flags |= 2; }, 2500, 1, 0},
      {"dropped, 5 s left on the clock", [] { root_value = -50, clock_left[1] = 3000; }, 2500, 0, 1},
      {"dropped, clock too short before 2.5 T", [] { root_value = -50, clock_left[1] = 2800; }, 2400, 1, 1},
      {"Black's clock for Black",
       [] { root_value = -50, search_side = kBlack, clock_left[0] = 2800; }, 2400, 1, 1},
  };
  for (const auto& c : cases) {
    // The order matters: the reset and base() give the common state, the fake clock goes back in
    // after the reset has removed it, and the case's setup runs last so that its values win.
    ResetTimeState();
    base();
    clock_override = FakeClock;
    // The block passed to the call stays at zero nodes, so the node limit case can stop only
    // through the count in search_blocks[0].
    block->node_count = 0;
    c.setup();
    // The node limit counts every thread's nodes: block 0's and those of the split blocks in use.
    search_blocks[0]->node_count = search_node_limit ? 1000 : 0;
    fake_now = search_start_time + c.elapsed;
    EXPECT_EQ(ShouldStopSearch(block.get(), c.between_moves), c.expected) << c.name;
    search_node_limit = 0;
  }
  // One node short of the limit the other rules decide.
  ResetTimeState();
  base();
  clock_override = FakeClock;
  search_node_limit = 1000;
  // The limit is inclusive: 1000 nodes stop the search, 999 do not. At 10 centiseconds the time
  // rules have no reason to stop it either.
  search_blocks[0]->node_count = 999;
  fake_now = search_start_time + 10;
  EXPECT_EQ(ShouldStopSearch(block.get(), 0), 0);
  search_node_limit = 0;
  // ResetTimeState does not cover this count, so it is put back by hand for the tests that follow.
  search_blocks[0]->node_count = 0;
}

TEST_F(TimeControl, StatusLineEveryFifteenSeconds) {
  testing_support::PrepareEngine();
  testing_support::BlockPtr block = testing_support::NewBlock();
  clock_override = FakeClock;
  // The reset left search_start_time at 0, so here the fake time is the elapsed time as well.
  // Target and cap lie far beyond the latest time used, 3100.
  iteration_depth = 9, root_list_size = 20, move_time_target = 100000, move_time_cap = 200000;
  root_list[0].flags = 256, root_list[1].flags = 256;
  block->node_count = 300000;
  snprintf(block->root_count_text, sizeof block->root_count_text, "2/20");
  snprintf(block->root_move_text, sizeof block->root_move_text, "%-8s", "Nf3");
  // The speed shown is this estimate and not nodes divided by time: 300000 nodes in 16.00 seconds
  // would be 18750 a second, yet the line reads 1.5Mnps.
  nps_estimate = 1500000;
  // Clearing 0x40 in the mask (0xcbf) drops the move number; clearing 0x20 (0xcdf) drops the whole
  // line and leaves next_progress_time as it was. Pondering puts a question mark in place of the
  // star.
  const struct {
    int32_t mask;
    int ponder, side;
    int32_t elapsed;
    const char* shown;
    int32_t next;
  } cases[] = {
      {0xcff, 0, kWhite, 1500, "", 1500},
      {0xcff, 0, kWhite, 1600,
       "                9    16.00   2/20*  1. Nf3     (1.5Mnps)             \r", 3000},
      {0xcff, 1, kBlack, 3100,
       "                9    31.00   2/20?  1. ... Nf3     (1.5Mnps)             \r", 4500},
      {0xcbf, 0, kWhite, 1600, "                9    16.00   2/20*  Nf3     (1.5Mnps)             \r", 3000},
      {0xcdf, 0, kWhite, 1600, "", 1500},
  };
  for (const auto& c : cases) {
    display_mask = c.mask, searching_ponder = c.ponder, search_side = c.side;
    // The due time has to be passed, not just reached: at 1500 nothing is printed. The next one
    // counts from the old due time and not from the moment of printing, so a line shown at 1600
    // makes it 3000 rather than 3100. The case at 3100 starts from there and ends at 4500.
    next_progress_time = c.elapsed >= 3100 ? 3000 : 1500;
    fake_now = c.elapsed;
    testing::internal::CaptureStdout();
    ShouldStopSearch(block.get(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.shown) << c.elapsed << " " << c.mask;
    EXPECT_EQ(next_progress_time, c.next) << c.elapsed << " " << c.mask;
  }
  // Below the noise level nothing is shown.
  display_mask = 0xcff, searching_ponder = 0, next_progress_time = 1500, fake_now = 1600;
  // The other settings repeat the case that printed at 1600, so the node count alone makes the
  // difference. 200000 equals noise_level, which shows that the count has to exceed it.
  block->node_count = 200000;
  testing::internal::CaptureStdout();
  ShouldStopSearch(block.get(), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(TimeControl, ChargeClock) {
  // The clock is held at zero before the increment is added: 300 - 500 gives 0 and then 200, where
  // adding first would leave 0. Reaching the control adds the second control's time and reloads
  // its move count: 1000 - 500 + 90000 = 90500 with 30 moves. With kind 2 the increment of 100
  // comes on top, giving 90600, and the kind turns to 1.
  const struct {
    const char* name;
    int side;
    int32_t clock, moves, kind, increment, time;
    int32_t clock_after, moves_after, kind_after;
    const char* message;
  } cases[] = {
      {"an ordinary move", kWhite, 180000, 60, 0, 0, 500, 179500, 59, 0, ""},
      {"never below zero", kWhite, 300, 10, 0, 0, 500, 0, 9, 0, ""},
      {"increment after the move", kBlack, 300, 10, 0, 200, 500, 200, 9, 0, ""},
      {"the control is reached", kWhite, 1000, 1, 0, 0, 500, 90500, 30, 0,
       "time control reached (white)\n"},
      {"moves then sudden death turns into sudden death", kBlack, 1000, 1, 2, 100, 500, 90600,
       30, 1, "time control reached (black)\n"},
      {"a count of 0 reaches the control", kWhite, 1000, 0, 0, 0, 500, 90500, 30, 0,
       "time control reached (white)\n"},
      {"sudden death counts down", kWhite, 1000, 1000, 1, 0, 100, 900, 999, 1, ""},
  };
  for (const auto& c : cases) {
    ResetTimeState();
    // A move count of 0 has to reach the control just as 1 does, although taking one off it does
    // not land on zero. In sudden death the count only runs down, from 1000 to 999, and no time is
    // added.
    clock_left[c.side] = c.clock, moves_to_control[c.side] = c.moves;
    time_control_kind = c.kind, clock_increment = c.increment;
    testing::internal::CaptureStdout();
    ChargeClock(c.time, c.side);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.message) << c.name;
    EXPECT_EQ(clock_left[c.side], c.clock_after) << c.name;
    EXPECT_EQ(moves_to_control[c.side], c.moves_after) << c.name;
    EXPECT_EQ(time_control_kind, c.kind_after) << c.name;
    // The sides are 0 and 1, so the exclusive or names the opponent, whose clock has to keep the
    // 180000 of the reset. time_control_kind has no such split: a change to sudden death holds for
    // both sides.
    EXPECT_EQ(clock_left[c.side ^ 1], 180000) << c.name;
  }
}
