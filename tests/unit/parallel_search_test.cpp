// The parallel search: the same results on every thread count, splits and aborts in the
// statistics, the thread set across counts, new games, smpnice and pondering, a thread that
// cannot start, the node limit over all threads, the end of the program with threads running,
// and the split-point operations on blocks built by hand.
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "engine/engine.h"
#include "game/game.h"
#include "platform/platform.h"
#include "tests/support/numa_tree.h"
#include "tests/support/search_setup.h"

using namespace testing_support;

namespace {

#if defined(__SANITIZE_THREAD__)
constexpr bool kThreadSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
constexpr bool kThreadSanitizer = true;
#else
constexpr bool kThreadSanitizer = false;
#endif
#else
constexpr bool kThreadSanitizer = false;
#endif

// Threads of this process as the system lists them (the sanitizers may add threads of their own,
// so tests compare with a count taken before).
int ProcessThreads() {
  int count = 0;
  if (DIR* directory = opendir("/proc/self/task")) {
    while (const dirent* entry = readdir(directory)) count += entry->d_name[0] != '.';
    closedir(directory);
  }
  return count;
}

// The thread count once it has settled on expected (a joined thread may stay listed a moment).
int ProcessThreadsSettledOn(int expected) {
  int count = ProcessThreads();
  for (int wait = 0; count != expected && wait < 100; wait++) {
    usleep(10000);
    count = ProcessThreads();
  }
  return count;
}

// The thread count as the `mt` command sets it: the limit, and the threads at or above it end.
void SetThreads(int count) {
  thread_limit = count;
  EndHelperThreads(count);
}

// What `new` does to the thread set and the engine: every helper ends; the game starts afresh.
void NewGame() {
  EndHelperThreads(1);
  SetupStartPosition(search_blocks[0]);
  ClearHashTables();
  previous_variation = variation_record{};
  previous_value = 0;
  last_mate_score = 0;
}

// The thread count once it has held for 50 ms (at most about 2 s): the thread just joined may
// still be listed for a moment, and a baseline that counts it is one too high.
int SteadyProcessThreads() {
  int count = ProcessThreads();
  for (int same = 0, wait = 0; same < 5 && wait < 200; wait++) {
    usleep(10000);
    const int now = ProcessThreads();
    same = now == count ? same + 1 : 0;
    count = now;
  }
  return count;
}

// Every test leaves one thread, pondering and smpnice as they were at start-up.
class ParallelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareEngine();
    EndHelperThreads(1);
    std::thread([] {}).join();  // a sanitizer starts its own thread with the first thread
    baseline_threads = SteadyProcessThreads();
    search_abort = 0;
    time_abort_count = 0;
  }
  void TearDown() override {
    EndHelperThreads(1);
    thread_limit = 0;
    smpnice_on = 1;
    ponder_enabled = 1;
    helper_stack_bytes = saved_stack;
    EXPECT_EQ(LiveHelperThreads(), 0);
    EXPECT_EQ(running_helpers.load(), 0);
    EXPECT_EQ(ProcessThreadsSettledOn(baseline_threads), baseline_threads);
  }
  int baseline_threads = 0;
  size_t saved_stack = helper_stack_bytes;
};

using ParallelSearch = ParallelTest;
using ThreadsStress = ParallelTest;

struct SplitTotals {
  int splits = 0, aborts = 0;
};

}  // namespace

// Forced mates keep their exact score and mating move on every thread count; clear tactics keep
// their known best move, and a score within a quarter pawn of one thread's (threads find hash
// entries in another order, which may move a positional score by a few points).
TEST_F(ParallelSearch, SameBestMoveAndScoreOnEveryThreadCount) {
  const struct {
    const char* fen;
    int depth;
    const char* best;
    bool mate;
  } cases[] = {
      {"2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - -", 8, "Qg6", true},
      {"r1bq2rk/pp3pbp/2p1p1pQ/7P/3P4/2PB1N2/PP3PPR/2KR4 w - -", 8, "Qxh7+", true},
      {"5k2/6pp/p1qN4/1p1p4/3P4/2PKP2Q/PP3r2/3R4 b - -", 8, "Qc4+", true},
      {"3q1rk1/p4pp1/2pb3p/3p4/6Pr/1PNQ4/P1PB1PP1/4RRK1 b - -", 8, "Bh2+", true},
      {"4r2k/6pp/7N/3Q4/8/8/8/6K1 w - -", 7, "Qg8+", true},
      {"5rk1/1ppb3p/p1pb4/6q1/3P1p1r/2P1R2P/PP1BQ1P1/5RKN w - -", 9, "Rg3", false},
      {"7k/p7/1R5K/6r1/6p1/6P1/8/8 w - -", 10, "Rb7", false},
      {"r4q1k/p2bR1rp/2p2Q1N/5p2/5p2/2P5/PP3PPP/R5K1 w - -", 9, "Rf7", false},
      {"2br2k1/2q3rn/p2NppQ1/2p1P3/Pp5R/4P3/1P3PPP/3R2K1 w - -", 9, "Rxh7", false},
  };
  const std::vector<int> counts = kThreadSanitizer ? std::vector<int>{1, 4} : std::vector<int>{1, 2, 4, 8};
  const size_t used = kThreadSanitizer ? 4 : sizeof cases / sizeof cases[0];
  SplitTotals totals;
  for (size_t i = 0; i < used; i++) {
    const auto& c = cases[i];
    int single = 0;
    for (int count : counts) {
      SCOPED_TRACE(std::string(c.fen) + " threads " + std::to_string(count));
      thread_limit = count;
      const SearchOutcome outcome = SearchPosition(c.fen, c.depth);
      ASSERT_FALSE(outcome.line.empty());
      EXPECT_EQ(LineTexts(outcome.line)[0], c.best);
      if (count == 1) {
        single = outcome.value;
        EXPECT_EQ(split_count.load(), 0);
      }
      if (c.mate) {
        EXPECT_GT(outcome.value, kMateThreshold);
        EXPECT_EQ(outcome.value, single);
      } else {
        EXPECT_GT(outcome.value, 250);
        EXPECT_LE(std::abs(outcome.value - single), 25);
      }
      totals.splits += split_count.load();
      totals.aborts += split_aborts.load();
    }
  }
  EXPECT_GT(totals.splits, 0);
  EXPECT_GT(totals.aborts, 0);
}

// The statistics block of an eight-thread search reports the splits made and the split points
// that a cutoff stopped.
TEST_F(ParallelSearch, EightThreadStatisticsShowSplitsAndAborts) {
  QuietSearchSettings settings(kThreadSanitizer ? 8 : 10);
  ASSERT_TRUE(SetRoot("r1bq1rk1/pp2bppp/2n2n2/3p4/3P4/2NBPN2/PP3PPP/R2QBRK1 w - -"));
  thread_limit = 8;
  display_mask = 8 | 16;
  testing::internal::CaptureStdout();
  SearchRoot();
  const std::string shown = testing::internal::GetCapturedStdout();
  int splits = -1, aborts = -1, data = -1, blocks = -1;
  const size_t at = shown.find("SMP->");
  ASSERT_NE(at, std::string::npos) << shown;
  ASSERT_EQ(sscanf(shown.c_str() + at, "SMP->  splits=%d  aborts=%d  data=%d/%d", &splits, &aborts,
                   &data, &blocks),
            4)
      << shown;
  EXPECT_GT(splits, 0) << shown;
  EXPECT_GT(aborts, 0) << shown;
  EXPECT_GT(data, 0) << shown;
  EXPECT_EQ(blocks, 1024);
  EXPECT_EQ(splits, split_count.load());
}

// With thread_limit 0 or 1 no thread starts and no node splits.
TEST_F(ParallelSearch, OneThreadStartsNoThreadAndNeverSplits) {
  ponder_enabled = 1;  // threads would be kept: none may exist even so
  for (int limit : {0, 1}) {
    thread_limit = limit;
    QuietSearchSettings settings(7);
    ponder_enabled = 1;
    ASSERT_TRUE(SetRoot("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -"));
    SearchRoot();
    EXPECT_EQ(split_count.load(), 0) << limit;
    EXPECT_EQ(LiveHelperThreads(), 0) << limit;
    EXPECT_EQ(ProcessThreadsSettledOn(baseline_threads), baseline_threads) << limit;
  }
}

// Threads kept between searches (pondering on): raising the count starts only the missing
// threads and the search does not wait for threads that exist already; lowering it ends those
// at or above the new count, by the command or else at the next search.
TEST_F(ParallelSearch, RaisingTheCountWhileThreadsAreKeptDoesNotHang) {
  const struct {
    int threads, live;
    bool by_command;
  } steps[] = {{2, 1, true},  {8, 7, true}, {4, 3, true},  {6, 5, true},
               {16, 15, true}, {1, 0, true}, {3, 2, true}, {7, 6, true}, {5, 4, false}};
  for (const auto& step : steps) {
    if (step.by_command) SetThreads(step.threads);
    else thread_limit = step.threads;
    QuietSearchSettings settings(6);
    ponder_enabled = 1;
    ASSERT_TRUE(SetRoot("r1bq1rk1/pp2bppp/2n2n2/3p4/3P4/2NBPN2/PP3PPP/R2QBRK1 w - -"));
    const SearchOutcome outcome = SearchRoot();
    EXPECT_FALSE(outcome.line.empty());
    EXPECT_EQ(LiveHelperThreads(), step.live) << step.threads;
    EXPECT_EQ(running_helpers.load(), step.live) << step.threads;
    EXPECT_EQ(ProcessThreadsSettledOn(baseline_threads + step.live), baseline_threads + step.live)
        << step.threads;
  }
}

// A helper that the system refuses to start is reported; the search goes on with the threads
// below it and never waits for the missing one.
TEST_F(ParallelSearch, AThreadThatCannotStartLowersTheLimit) {
  helper_stack_bytes = size_t{1} << 60;  // no system gives a thread a stack of an exabyte
  QuietSearchSettings settings(7);
  ASSERT_TRUE(SetRoot("2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - -"));
  thread_limit = 4;
  display_mask = 4095;
  testing::internal::CaptureStdout();
  const SearchOutcome outcome = SearchRoot();
  const std::string shown = testing::internal::GetCapturedStdout();
  EXPECT_NE(shown.find("ERROR.  unable to start thread 1 ("), std::string::npos) << shown;
  EXPECT_NE(shown.find("), using 1 thread.\n"), std::string::npos) << shown;
  EXPECT_EQ(thread_limit.load(), 1);
  EXPECT_EQ(LiveHelperThreads(), 0);
  EXPECT_EQ(outcome.value, 32764);
  ASSERT_FALSE(outcome.line.empty());
  EXPECT_EQ(LineTexts(outcome.line)[0], "Qg6");
}

// The node limit counts the nodes of every thread: the search stops once all threads together
// have searched the limit (within a check interval of each thread), not when one block has.
// Counting thread 0 alone would reach about four times the limit on four threads; the bound
// leaves room for the others searching on while a busy machine keeps thread 0 waiting.
TEST_F(ParallelSearch, NodeLimitCountsTheNodesOfAllThreads) {
  const int limit = kThreadSanitizer ? 30000 : 300000;
  for (int threads : {1, 4}) {
    thread_limit = threads;
    QuietSearchSettings settings(0);
    search_node_limit = limit;
    check_interval_nodes = 1000;  // the first check comes early, as after a short search
    ASSERT_TRUE(SetRoot("r1bq1rk1/pp2bppp/2n2n2/3p4/3P4/2NBPN2/PP3PPP/R2QBRK1 w - -"));
    const SearchOutcome outcome = SearchRoot();
    EXPECT_GE(outcome.nodes, static_cast<uint64_t>(limit)) << threads;
    EXPECT_LT(outcome.nodes, static_cast<uint64_t>(limit) * 3) << threads;
    EXPECT_FALSE(outcome.line.empty());
  }
}

// Thread 0 looks at the input on a countdown of its own nodes (and while it waits at a split
// point), so a line that waits stops an eight-thread search promptly: here the short search for
// a move to ponder, which stops on any input, in place of a search of thirty plies.
TEST_F(ParallelSearch, ThreadZeroSeesWaitingInputPromptly) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  ASSERT_EQ(write(fds[1], "zz\n", 3), 3);
  SetCommandSourceFile(fdopen(fds[0], "r"));
  QuietSearchSettings settings(30);
  ASSERT_TRUE(SetRoot("r1bq1rk1/pp2bppp/2n2n2/3p4/3P4/2NBPN2/PP3PPP/R2QBRK1 w - -"));
  thread_limit = 8;
  batch_mode = 0;
  gui_mode = 1;
  searching_for_ponder_move = 1;
  const SearchOutcome outcome = SearchRoot();
  searching_for_ponder_move = 0;
  gui_mode = 0;
  ReturnToStandardInput();
  close(fds[1]);
  EXPECT_EQ(search_abort.load(), 1);
  EXPECT_LT(outcome.depth, 30);
  EXPECT_LT(outcome.nodes, 5000000u) << outcome.depth;
}

namespace {

// An eight-thread search of a middlegame to a fixed depth with the lines typed waiting on the
// input from its start (xboard mode, so that thread 0 polls it); inside() runs after the search,
// before the search settings are put back.
template <typename Inside>
void EightThreadSearchWithInput(const char* typed, Inside inside) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const ssize_t length = static_cast<ssize_t>(strlen(typed));
  ASSERT_EQ(write(fds[1], typed, static_cast<size_t>(length)), length);
  SetCommandSourceFile(fdopen(fds[0], "r"));
  {
    QuietSearchSettings settings(kThreadSanitizer ? 7 : 9);
    ASSERT_TRUE(SetRoot("r1bq1rk1/pp2bppp/2n2n2/3p4/3P4/2NBPN2/PP3PPP/R2QBRK1 w - -"));
    thread_limit = 8;
    batch_mode = 0;
    gui_mode = 1;
    const SearchOutcome outcome = SearchRoot();
    gui_mode = 0;
    EXPECT_FALSE(outcome.line.empty());
    inside();
  }
  ReturnToStandardInput();
  close(fds[1]);
}

void (*program_input_hook)(int ply) = nullptr;
int32_t tropism_after_command = -1;
int32_t table_after_command = -1;

// The program's input hook, then a look at the terms the search reads right after the command.
void RunInputThenLook(int ply) {
  program_input_hook(ply);
  if (tropism_after_command >= 0) return;
  tropism_after_command = king_safety_tropism_vector[15];
  table_after_command = king_safety_table[15][15];
}

}  // namespace

// The split settings and the noise level typed while an eight-thread search runs take effect in
// the search: thread 0 runs the commands while the helpers read the settings (a build with
// ThreadSanitizer sees every such read as atomic).
TEST_F(ParallelSearch, SettingsTypedDuringTheSearch) {
  EightThreadSearchWithInput("smpgroup 2\nsmpsn 300\nsmproot 0\nnoise 0\nsmproot 1\n",
                             [] { EXPECT_EQ(noise_level, 0); });
  EXPECT_EQ(split_group_limit, 2);
  EXPECT_EQ(split_min_nodes, 300);
  EXPECT_EQ(split_at_root, 1);
  split_group_limit = 4;
  split_min_nodes = 1000;
}

// A personality change typed while an eight-thread search runs waits for the top of the next
// iteration, where no helper thread is inside the tree: right after the command the search still
// reads the old terms and table; after the search both hold the change.
TEST_F(ParallelSearch, PersonalityTypedDuringTheSearchWaitsForAnIteration) {
  ASSERT_EQ(king_safety_tropism_vector[15], 200);
  ASSERT_EQ(king_safety_table[15][15], 927);
  tropism_after_command = -1;
  program_input_hook = check_input_hook;
  check_input_hook = RunInputThenLook;
  EightThreadSearchWithInput("personality 95 0 1 2 3 4 5 11 20 32 47 65 86 110 137 167 300\n",
                             [] {});
  check_input_hook = program_input_hook;
  EXPECT_EQ(tropism_after_command, 200);
  EXPECT_EQ(table_after_command, 927);
  EXPECT_EQ(king_safety_tropism_vector[15], 300);
  // ((100 + 105) * (100 + 300) / 100 * 180 - 18000) / 100
  EXPECT_EQ(king_safety_table[15][15], 1296);
  king_safety_tropism_vector[15] = 200;
  PersonalityTermsChanged();
}

// A few hundred short searches that cycle the thread count 1, 4, 2, 8, start new games, switch
// smpnice and pondering, and mix depth and node limits; every search ends with a legal move, and
// no helper thread is left at the end.
TEST_F(ThreadsStress, CyclesCountsNewGamesSmpniceAndPondering) {
  const char* fens[] = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
      "r1bq1rk1/pp2bppp/2n2n2/3p4/3P4/2NBPN2/PP3PPP/R2QBRK1 w - -",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
      "4r2k/6pp/7N/3Q4/8/8/8/6K1 w - -",
      "3r1k2/4npp1/1ppr3p/p6P/P2PPPP1/1NR5/5K2/2R5 w - -",
  };
  const int counts[] = {1, 4, 2, 8};
  const int searches = kThreadSanitizer ? 24 : 320;
  for (int i = 0; i < searches; i++) {
    SetThreads(counts[i % 4]);
    if (i % 7 == 6) NewGame();
    smpnice_on = (i / 3) % 2;
    QuietSearchSettings settings(i % 2 ? 5 : 0);
    ponder_enabled = (i / 5) % 2;
    if (i % 2 == 0) search_node_limit = 20000;
    const char* fen = fens[i % (sizeof fens / sizeof fens[0])];
    ASSERT_TRUE(SetRoot(fen));
    const SearchOutcome outcome = SearchRoot();
    SCOPED_TRACE(std::string(fen) + " search " + std::to_string(i));
    ASSERT_FALSE(outcome.line.empty());
    const std::vector<packed_move> legal = Legal(search_blocks[0], 1, side_to_move);
    EXPECT_NE(std::find(legal.begin(), legal.end(), outcome.line[0]), legal.end());
    EXPECT_GT(outcome.value, -32768);
    EXPECT_LT(outcome.value, 32768);
    // Helpers are kept only with pondering on or smpnice off, and only below the count.
    const int kept = (ponder_enabled || !smpnice_on) ? SearchThreadCount() - 1 : 0;
    EXPECT_LE(LiveHelperThreads(), SearchThreadCount() - 1);
    if (!kept) {
      EXPECT_EQ(LiveHelperThreads(), 0);
    }
  }
  EndHelperThreads(1);
  EXPECT_EQ(LiveHelperThreads(), 0);
  EXPECT_EQ(running_helpers.load(), 0);
  EXPECT_EQ(idle_threads.load(), 0);
  EXPECT_EQ(ProcessThreadsSettledOn(baseline_threads), baseline_threads);
}

// ---- Split-point operations on blocks built by hand ----------------------------------------

namespace {

struct HandBlocks {
  std::vector<BlockPtr> blocks;
  search_block* Add() {
    blocks.push_back(NewBlock());
    return blocks.back().get();
  }
};

}  // namespace

// A stop reaches the block and every block below it, and nothing beside or above it.
TEST_F(ParallelSearch, StopSplitPointStopsTheSubtreeOnly) {
  HandBlocks hand;
  search_block* parent = hand.Add();
  search_block* left = hand.Add();
  search_block* right = hand.Add();
  search_block* below_left = hand.Add();
  search_block* deepest = hand.Add();
  parent->helpers[0] = left;
  parent->helpers[5] = right;
  left->helpers[15] = below_left;
  below_left->helpers[3] = deepest;
  StopSplitPoint(left);
  EXPECT_EQ(left->stop_flag.load(), 1);
  EXPECT_EQ(below_left->stop_flag.load(), 1);
  EXPECT_EQ(deepest->stop_flag.load(), 1);
  EXPECT_EQ(right->stop_flag.load(), 0);
  EXPECT_EQ(parent->stop_flag.load(), 0);
  for (search_block* block : {parent, left, right, below_left, deepest})
    EXPECT_EQ(block->block_lock.load(), 0);  // every lock taken is released
}

// A finished child with a better value gives the parent its line, killers and move; a stopped
// child or one that searched nothing gives only its counts; every child is freed.
TEST_F(ParallelSearch, MergeTakesOnlyABetterUnstoppedResult) {
  HandBlocks hand;
  search_block* parent = hand.Add();
  parent->split_ply = 5;
  parent->split_best = 10;
  parent->node_count = 100;
  parent->fail_highs = 1;
  const struct {
    int value;
    uint64_t nodes;
    int stopped;
    bool taken;
  } cases[] = {
      {30, 50, 0, true},    // better: taken
      {20, 70, 0, false},   // not better than the 30 taken before
      {90, 40, 1, false},   // stopped: its value means nothing
      {95, 0, 0, false},    // searched nothing
      {31, 10, 0, true},    // better again
  };
  uint64_t nodes = 100;
  int fail_highs = 1;
  AllocateSplitBlocks(0);
  thread_limit = 1;
  AcquireSpinLock(split_lock);  // the blocks are taken and freed as a split takes and frees them
  for (const auto& c : cases) {
    search_block* child = CopyToHelperBlock(parent, 0);
    if (!child) {
      ADD_FAILURE() << "no split block free";
      break;
    }
    EXPECT_EQ(child->in_use.load(), 1);
    child->stop_flag = c.stopped;
    child->node_count = c.nodes;
    child->fail_highs = 2;
    child->ply_moves[5] = PackMove(12, 28, kPawn, 0, 0) + c.value;  // any move, told apart
    child->variations[5].pathl = 9;
    child->variations[5].path[5] = child->ply_moves[5];
    child->killer_moves[7][0] = c.value;
    const int best_before = parent->split_best;
    MergeHelperResult(parent, child, c.value);
    nodes += c.nodes;
    fail_highs += 2;
    SCOPED_TRACE(c.value);
    EXPECT_EQ(parent->split_best, c.taken ? c.value : best_before);
    if (c.taken) {
      EXPECT_EQ(parent->cutoff_move, child->ply_moves[5]);
      EXPECT_EQ(parent->variations[5].path[5], child->ply_moves[5]);
      EXPECT_EQ(parent->variations[5].pathl, 9);
      EXPECT_EQ(parent->killer_moves[7][0], c.value);
    }
    EXPECT_EQ(parent->node_count.load(), nodes);
    EXPECT_EQ(parent->fail_highs, fail_highs);
    EXPECT_EQ(child->in_use.load(), 0);
  }
  ReleaseSpinLock(split_lock);
}

// The root splits unless the next root move is heavy, or the root value lies more than 33 below
// the last iteration's while no more than a third of the moves are taken.
TEST_F(ParallelSearch, RootSplitAllowedRules) {
  const struct {
    int taken;      // the first moves taken
    int heavy_next; // the next move is heavy
    int value, result;
    int allowed;
  } cases[] = {
      {1, 0, 0, 0, 1},     {1, 1, 0, 0, 0},     {1, 0, -33, 0, 1},  {1, 0, -34, 0, 0},
      {3, 0, -34, 0, 0},   {4, 0, -34, 0, 1},   {4, 1, 100, 0, 0},  {9, 0, 0, 0, 0},
  };
  root_list_size = 9;
  for (const auto& c : cases) {
    for (int i = 0; i < root_list_size; i++) {
      root_list[i] = {0, PackMove(i, i + 8, kRook, 0, 0), i < c.taken ? 256 : 0};
      if (i == c.taken && c.heavy_next) root_list[i].flags |= 64;
    }
    root_value = c.value;
    root_result = c.result;
    EXPECT_EQ(RootSplitAllowed(), c.allowed) << c.taken << " " << c.heavy_next << " " << c.value;
  }
  root_list_size = 0;
  root_value = 0;
  root_result = 0;
}

// A helper block is the node as the parent stands in it: the position, the keys and lists of the
// plies above, the window; its own move list starts at its own buffer; its counters are clear.
// The same node searched on the copy and on the parent gives the same value.
TEST_F(ParallelSearch, HelperBlockIsACopyOfTheNode) {
  QuietSearchSettings settings(1);
  ASSERT_TRUE(SetRoot("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -"));
  search_block* parent = search_blocks[0];
  const char* played[] = {"Qxh3", "Bxe2", "Nxe2"};
  int side = side_to_move, ply = 1;
  for (const char* text : played) {
    char copy[8];
    snprintf(copy, sizeof copy, "%s", text);
    const packed_move move = TextToMove(parent, copy, ply, side, 1);
    ASSERT_NE(move, 0) << text;
    parent->ply_moves[ply] = move;
    MakeMove(parent, ply, move, side);
    side ^= 1;
    ply++;
  }
  parent->split_ply = ply;
  parent->split_alpha = -50, parent->split_beta = 70, parent->split_depth = 3;
  parent->split_side = side, parent->split_value = -50;
  parent->killer_moves[9][1] = 12345;
  AllocateSplitBlocks(0);
  thread_limit = 2;
  AcquireSpinLock(split_lock);
  search_block* child = CopyToHelperBlock(parent, 1);
  ReleaseSpinLock(split_lock);
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(child->in_use.load(), 1);
  EXPECT_EQ(memcmp(&child->position, &parent->position, sizeof parent->position), 0);
  EXPECT_EQ(child->repetition_counts[0], parent->repetition_counts[0]);
  EXPECT_EQ(child->repetition_counts[1], parent->repetition_counts[1]);
  for (int p = 1; p <= ply + 1; p++) {
    EXPECT_EQ(memcmp(&child->ply_states[p], &parent->ply_states[p], sizeof(ply_state)), 0) << p;
    EXPECT_EQ(child->ply_moves[p], parent->ply_moves[p]) << p;
  }
  EXPECT_EQ(child->killer_moves[9][1], 12345);
  EXPECT_EQ(child->split_alpha, -50);
  EXPECT_EQ(child->split_depth, 3);
  EXPECT_EQ(child->move_bounds[ply + 1], child->move_buffer);
  EXPECT_EQ(child->node_count.load(), 0u);
  EXPECT_EQ(child->fail_highs, 0);

  // Searched whole, the node gives the same value and nodes on the copy as on the parent.
  child->move_bounds[ply] = child->move_buffer;
  parent->move_bounds[ply] = parent->move_buffer;
  child->owner_thread = 0;
  ClearHashTables();
  parent->node_count = 0;
  const int on_parent = AlphaBetaSearch(parent, -30000, 30000, side, 4, ply, 1);
  const uint64_t parent_nodes = parent->node_count.load();
  ClearHashTables();
  const int on_child = AlphaBetaSearch(child, -30000, 30000, side, 4, ply, 1);
  EXPECT_EQ(on_child, on_parent);
  EXPECT_EQ(child->node_count.load(), parent_nodes);
  EXPECT_GT(parent_nodes, 1000u);
  AcquireSpinLock(split_lock);
  MergeHelperResult(parent, child, -1000);
  ReleaseSpinLock(split_lock);
  for (int p = ply - 1; p >= 1; p--) {
    side ^= 1;
    UnmakeMove(parent, p, parent->ply_moves[p], side);
  }
  parent->split_ply = 1;
  thread_limit = 0;
}

// A root move whose search a stop of the split cut short is handed back: found by its move
// wherever the list holds it, it loses the taken flag and is searched again.
TEST_F(ParallelSearch, RootMoveCutShortByAStopIsSearchedAgain) {
  QuietSearchSettings settings(1);
  ASSERT_TRUE(SetRoot("r1bq1rk1/pp2bppp/2n2n2/3p4/3P4/2NBPN2/PP3PPP/R2QBRK1 w - -"));
  BuildRootMoveList(side_to_move);
  ASSERT_GT(root_list_size, 3);
  iteration_depth = 2;
  time_abort_count = 0;
  root_list[0].flags |= 256;  // the first move is searched
  const packed_move second = root_list[1].move;
  HandBlocks hand;
  search_block* block = hand.Add();
  search_block* root = search_blocks[0];
  root->split_ply = 1;
  block->position = root->position;
  block->ply_states[1] = root->ply_states[1];
  block->move_bounds[2] = block->move_buffer;
  block->split_parent = root;
  block->stop_flag = 1;  // stopped while it searches its first move
  root_value = 0;
  root_alpha = -32769;
  SearchAtSplitPoint(block, -32769, 32769, -32769, side_to_move, 3, 1);
  EXPECT_EQ(block->ply_moves[1], second);
  for (int i = 0; i < root_list_size; i++) {
    SCOPED_TRACE(i);
    EXPECT_EQ((root_list[i].flags & 256) != 0, i == 0);
  }
  root_list_size = 0;
  root_value = 0;
  root_alpha = 0;
  iteration_depth = 1;
}

// NUMA discovery from a node directory, with the main thread on one processor c: one node is an
// SMP machine; several are listed with their processors, the node of the main thread becomes
// node 0, and a node without processors leaves NUMA off.
TEST_F(ParallelSearch, NumaDiscoveryFromTheNodeDirectory) {
  const uint64_t affinity = CurrentThreadAffinity();
  const int c = __builtin_ctzll(affinity);
  if (affinity == 0 || c > 62 || SetCurrentThreadAffinity(uint64_t{1} << c) != 0)
    GTEST_SKIP() << "the thread cannot be bound to one processor";
  const std::string here = std::to_string(c), next = std::to_string(c + 1);
  const struct {
    std::vector<std::pair<int, std::string>> nodes;
    std::string shown;
    int numa;
    uint64_t node0;
  } cases[] = {
      {{{0, "0-" + next}}, "System is SMP, not NUMA.\n", 0, 0},
      {{{0, here}, {1, next}},
       "System is NUMA. 2 nodes reported by Windows\nNode 0 CPUs: " + here + " \nNode 1 CPUs: " +
           next + " \nCurrent ideal CPU is " + here + "\n",
       1, uint64_t{1} << c},
      {{{0, next}, {1, here}},
       "System is NUMA. 2 nodes reported by Windows\nNode 0 CPUs: " + next + " \nNode 1 CPUs: " +
           here + " \nCurrent ideal CPU is " + here + "\nExchanging nodes 0 and 1\n",
       1, uint64_t{1} << c},
      {{{0, here}, {1, ""}},
       "System is NUMA. 2 nodes reported by Windows\nNode 0 CPUs: " + here +
           " \nNode 1 CPUs: \nCurrent ideal CPU is " + here + "\n",
       0, uint64_t{1} << c},
  };
  for (const auto& k : cases) {
    std::vector<std::pair<int, const char*>> nodes;
    for (const auto& node : k.nodes) nodes.push_back({node.first, node.second.c_str()});
    const NumaTree tree(nodes);
    testing::internal::CaptureStdout();
    DiscoverNumaNodes(tree.root.c_str());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), k.shown);
    EXPECT_EQ(numa_on, k.numa);
    EXPECT_TRUE(!k.node0 || numa_node_masks[0] == k.node0);
  }
  // This machine's layout again, and the thread's processors as they were.
  numa_on = 0, numa_highest_node = 0, numa_next_node = 0;
  SetCurrentThreadAffinity(affinity);
}

// ---- The end of the program with threads ----------------------------------------------------

namespace {

// Reports on standard error, as the process ends, how many helper threads are left.
void ReportHelpersAtExit() {
  fprintf(stderr, "helpers at exit: %d\n", LiveHelperThreads());
}

// The moment at which thread 0 ends the program in the middle of a search: at its first look at
// the clock in iteration 5, or while it searches a block of a split point that another thread
// owns (that thread waits for the block, which thread 0 never finishes).
enum ExitMoment { kIterationFive, kHelpingAnotherThread };
ExitMoment exit_moment;

int ThreadZeroHelpsAnotherThread() {
  const search_block* work = thread_work[0].load();
  return work && work != ThreadEndMark() && work->split_parent &&
         work->split_parent->owner_thread != 0;
}

int32_t ExitDuringSearchClock() {
  static const uint64_t start = MonotonicMilliseconds();
  if (search_thread_number == 0 &&
      (exit_moment == kIterationFive ? iteration_depth >= 5 : ThreadZeroHelpsAnotherThread()))
    ExitProgram(9);
  return static_cast<int32_t>((MonotonicMilliseconds() - start) / 10);
}

}  // namespace

// ExitProgram ends the helper threads that pondering keeps, and waits for them, before the
// process ends with its code.
TEST(ProgramExit, EndsTheKeptThreadsFirst) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        atexit(ReportHelpersAtExit);
        QuietSearchSettings settings(6);
        ponder_enabled = 1;
        thread_limit = 4;
        SetRoot("r1bq1rk1/pp2bppp/2n2n2/3p4/3P4/2NBPN2/PP3PPP/R2QBRK1 w - -");
        SearchRoot();
        fprintf(stderr, "helpers after the search: %d\n", LiveHelperThreads());
        ExitProgram(7);
      },
      testing::ExitedWithCode(7), "helpers after the search: 3\nhelpers at exit: 0\n");
}

// ExitProgram called on thread 0 in the middle of a four-thread search ends the process: the
// search is stopped and the helpers end, none hangs, also those that wait at a split point for
// a block that thread 0 was searching.
TEST(ProgramExit, DuringASearchEndsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (ExitMoment moment : {kIterationFive, kHelpingAnotherThread}) {
    exit_moment = moment;
    EXPECT_EXIT(
        {
          atexit(ReportHelpersAtExit);
          QuietSearchSettings settings(30);
          thread_limit = 4;
          SetRoot("r1bq1rk1/pp2bppp/2n2n2/3p4/3P4/2NBPN2/PP3PPP/R2QBRK1 w - -");
          clock_override = ExitDuringSearchClock;
          SearchRoot();
          fprintf(stderr, "the search returned\n");
          exit(1);
        },
        testing::ExitedWithCode(9), "helpers at exit: 0\n")
        << moment;
  }
}
