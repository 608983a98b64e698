// The course of a search: the iterations and their windows, the root without moves or with one
// move, the stored line of the last search, the printed lines, and pondering.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "game/game.h"
#include "tests/support/search_setup.h"

using namespace testing_support;

namespace {

const char kMiddleGame[] = "r1bq1rk1/pp2bppp/2n2n2/3p4/3P4/2NBPN2/PP3PPP/R2QBRK1 w - -";

// Runs a search with the display mask given and returns what it printed.
std::string Printed(int mask, SearchOutcome* outcome) {
  display_mask = mask;
  testing::internal::CaptureStdout();
  *outcome = SearchRoot();
  display_mask = 0;
  return testing::internal::GetCapturedStdout();
}

size_t Count(const std::string& text, const std::string& piece) {
  size_t n = 0;
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) n++;
  return n;
}

// One row of the root move table printed after each iteration (kDisplayNodes): the move, its
// nodes, whether it failed high, and whether it was searched as a late move.
struct RootRow {
  std::string move;
  uint64_t nodes;
  int fail_high;
  int late;
};

std::vector<std::vector<RootRow>> RootTables(const std::string& out) {
  const std::string header = "       move       nodes      hi/low   reduce\n";
  std::vector<std::vector<RootRow>> tables;
  for (size_t at = out.find(header); at != std::string::npos; at = out.find(header, at + 1)) {
    std::vector<RootRow> rows;
    for (size_t line = at + header.size(); line < out.size();) {
      const size_t end = out.find('\n', line);
      const std::string text = out.substr(line, end - line);
      char move[16];
      unsigned long long nodes;
      int high, low, late;
      if (sscanf(text.c_str(), " %15s %llu %d %d %d", move, &nodes, &high, &low, &late) != 5) break;
      rows.push_back({move, nodes, high, late});
      line = end + 1;
    }
    tables.push_back(rows);
  }
  return tables;
}

}  // namespace

TEST(IterativeDeepening, RootWithoutMoves) {
  const struct {
    const char* fen;
    int value;
  } cases[] = {
      {"R5k1/5ppp/8/8/8/8/8/6K1 b - -", -32767},  // mated
      {"7k/5Q2/6K1/8/8/8/8/8 b - -", 1},         // stalemated: the draw score
  };
  for (const auto& c : cases) {
    QuietSearchSettings settings(5);
    ASSERT_TRUE(SetRoot(c.fen));
    SearchOutcome outcome;
    const std::string out = Printed(6, &outcome);
    EXPECT_EQ(outcome.value, c.value) << c.fen;
    EXPECT_EQ(out,
              "              depth   time  score   variation\n"
              "                                    (no moves)\n")
        << c.fen;
    EXPECT_TRUE(outcome.line.empty());
    EXPECT_EQ(root_result, c.value);
  }
}

TEST(IterativeDeepening, SingleRootMoveEndsAfterIterationFour) {
  // The king must take the queen: the one legal move.
  QuietSearchSettings settings(30);
  ASSERT_TRUE(SetRoot("7k/8/8/8/8/8/6q1/7K w - -"));
  const SearchOutcome outcome = SearchRoot();
  EXPECT_EQ(root_list_size, 1);
  EXPECT_EQ(outcome.depth, 5);  // iteration 5 is refused before its first move
  ASSERT_EQ(outcome.line.size() >= 1, true);
  EXPECT_EQ(LineTexts(outcome.line)[0], "Kxg2");
}

TEST(IterativeDeepening, MateWithinTheDepthEndsTheSearchFromIterationFour) {
  QuietSearchSettings settings(30);
  ASSERT_TRUE(SetRoot("6k1/5ppp/8/8/8/8/8/R5K1 w - -"));
  const SearchOutcome outcome = SearchRoot();
  EXPECT_EQ(outcome.value, 32766);
  EXPECT_EQ(outcome.depth, 4);
  // A mate no better than the last one found goes on to the depth limit.
  search_depth_limit = 6;
  ASSERT_TRUE(SetRoot("6k1/5ppp/8/8/8/8/8/R5K1 w - -"));
  last_mate_score = 32766;
  EXPECT_EQ(SearchRoot().depth, 6);
  last_mate_score = 0;
}

// A mate found long before the noise level still prints its line at the end of the iteration.
TEST(IterativeDeepening, QuickMatePrintsItsLineBeforeTheNoiseLevel) {
  QuietSearchSettings settings(2);
  noise_level = 100000000;
  ASSERT_TRUE(SetRoot("6k1/5ppp/8/8/8/8/8/R5K1 w - -"));
  SearchOutcome outcome;
  const std::string out = Printed(4, &outcome);
  EXPECT_EQ(outcome.value, 32766);
  EXPECT_NE(out.find(" 2->"), std::string::npos) << out;
  EXPECT_NE(out.find("Ra8#"), std::string::npos) << out;
}

// A window far from the value fails high (or low) three times, widening by 100, 200 and then to
// the full range; each step prints its mark for White to move.
TEST(IterativeDeepening, AspirationWindowWidensInThreeSteps) {
  const struct {
    int previous;
    const char* marks[3];
  } cases[] = {
      {-2000, {"+1", "+3", "+M"}},
      {+2000, {"-1", "-3", "-M"}},
  };
  for (const auto& c : cases) {
    QuietSearchSettings settings(4);
    ASSERT_TRUE(SetRoot(kMiddleGame));
    noise_level = 0;
    previous_value = c.previous;
    previous_variation.path_depth = 3;  // the search starts at iteration 4 around previous_value
    SearchOutcome outcome;
    const std::string out = Printed(2 | 4, &outcome);
    size_t at = 0;
    for (const char* mark : c.marks) {
      const std::string line = std::string("     ") + mark + "   ";
      at = out.find(line, at);
      EXPECT_NE(at, std::string::npos) << mark << "\n" << out;
      if (at == std::string::npos) break;
    }
    EXPECT_LT(outcome.value, 500);
    EXPECT_GT(outcome.value, -500);
    EXPECT_EQ(outcome.depth, 4);
  }
}

TEST(IterativeDeepening, StoredLineSetsTheFirstIteration) {
  QuietSearchSettings settings(4);
  ASSERT_TRUE(SetRoot(kMiddleGame));
  const SearchOutcome first = SearchRoot();
  previous_variation = search_blocks[0]->variations[0];
  previous_value = first.value;
  ASSERT_EQ(previous_variation.path_depth, 4);
  noise_level = 0;
  search_depth_limit = 6;
  SearchOutcome second;
  const std::string out = Printed(4, &second);
  EXPECT_EQ(out.find("              depth   time  score   variation (5)\n"), 0u) << out;
  EXPECT_EQ(Count(out, "->"), 2u) << out;  // iterations 5 and 6 only
  EXPECT_EQ(second.depth, 6);
}

TEST(IterativeDeepening, BogusStoredLineIsNotInstalled) {
  QuietSearchSettings settings(2);
  ASSERT_TRUE(SetRoot(kMiddleGame));
  previous_variation.pathl = 1;
  previous_variation.path_depth = 1;
  previous_variation.path[1] = PackMove(0, 63, kRook, 0, 0);  // a1-h8: not a move here
  SearchOutcome outcome;
  const std::string out = Printed(4095, &outcome);
  EXPECT_NE(out.find("ERROR, not installing bogus pv info at ply=1\n"
                     "not installing from=0  to=63  piece=4\n"
                     "pathlen=1\n"),
            std::string::npos)
      << out;
  EXPECT_FALSE(outcome.line.empty());
}

// Which root moves may be reduced is decided anew at the end of every iteration, from the order
// of that iteration's node counts: every entry beyond the first quarter of the list, and none
// after an iteration whose best move took 1000 nodes or fewer.
TEST(IterativeDeepening, LateRootMovesAreThoseBeyondTheFirstQuarter) {
  QuietSearchSettings settings(7);
  ASSERT_TRUE(SetRoot(kMiddleGame));
  SearchOutcome outcome;
  const std::string out = Printed(kDisplayGeneral | kDisplayNodes, &outcome);
  const std::vector<std::vector<RootRow>> tables = RootTables(out);
  ASSERT_EQ(tables.size(), 7u) << out;
  const int n = root_list_size;
  ASSERT_GT(n, 8);

  // After the search: the flags the last iteration left, on the list in its printed order.
  const std::vector<RootRow>& last = tables.back();
  ASSERT_EQ(static_cast<int>(last.size()), n);
  ASSERT_GT(last[0].nodes, 1000u);
  for (int i = 0; i < n; i++) {
    EXPECT_EQ(MoveToText(search_blocks[0], root_list[i].move, 1, side_to_move), last[i].move);
    EXPECT_EQ((root_list[i].flags & kRootLate) != 0, i > n / 4) << i << " " << last[i].move;
    EXPECT_EQ(root_list[i].flags & ~(kRootHeavy | kRootLate), 0) << i;
  }

  // Each iteration searched as late the moves beyond the first quarter of the iteration before.
  // Its best move is left aside, and so is a move that failed high: the first move of each
  // root search loses the flag, so that it is never reduced.
  int unordered = 0;
  for (size_t k = 1; k < tables.size(); k++) {
    const std::vector<RootRow>& before = tables[k - 1];
    const std::vector<RootRow>& now = tables[k];
    ASSERT_EQ(now.size(), before.size());
    const bool ordered = before[0].nodes > 1000;
    unordered += !ordered;
    for (size_t i = 1; i < now.size(); i++) {
      if (now[i].fail_high) continue;
      size_t j = 0;
      while (j < before.size() && before[j].move != now[i].move) j++;
      ASSERT_LT(j, before.size()) << now[i].move;
      EXPECT_EQ(now[i].late, ordered && static_cast<int>(j) > n / 4 ? 1 : 0)
          << "iteration " << k + 1 << " " << now[i].move << "\n" << out;
    }
  }
  EXPECT_GT(unordered, 0);  // the first iterations are too small: nothing is late after them
}

TEST(IterativeDeepening, PrintedLinesAndStatistics) {
  QuietSearchSettings settings(5);
  ASSERT_TRUE(SetRoot(kMiddleGame));
  noise_level = 0;
  SearchOutcome outcome;
  const std::string out = Printed(2 | 4 | 8 | 128, &outcome);
  EXPECT_NE(out.find("              depth   time  score   variation (1)\n"), std::string::npos);
  for (int depth = 1; depth <= 5; depth++) {
    char mark[32];
    snprintf(mark, sizeof mark, "\n               %2d-> ", depth);
    EXPECT_NE(out.find(mark), std::string::npos) << depth << "\n" << out;
  }
  EXPECT_NE(out.find("              time="), std::string::npos);
  char nodes[48];
  snprintf(nodes, sizeof nodes, "  n=%llu  fh=", static_cast<unsigned long long>(outcome.nodes));
  EXPECT_NE(out.find(nodes), std::string::npos) << out;
}

// The cutoff share is that of the counters as the search left them, each counted one higher
// once before the block is printed. Shallow searches have few cutoffs, where a second count would
// show.
TEST(IterativeDeepening, CutoffShareOfTheStatistics) {
  for (int depth = 1; depth <= 4; depth++) {
    QuietSearchSettings settings(depth);
    ASSERT_TRUE(SetRoot(kMiddleGame));
    SearchOutcome outcome;
    const std::string out = Printed(8, &outcome);
    const search_block* tree = search_blocks[0];
    ASSERT_GT(tree->fail_highs, 0);
    char share[48];
    snprintf(share, sizeof share, "  fh=%d%%  nps=",
             100 * tree->first_move_fail_highs / tree->fail_highs);
    EXPECT_NE(out.find(share), std::string::npos) << depth << ": " << share << "\n" << out;
  }
}

TEST(IterativeDeepening, SixtyIterationsAtMost) {
  // Bare kings: without a depth limit the search runs through every iteration quickly.
  QuietSearchSettings settings(0);
  ASSERT_TRUE(SetRoot("k7/8/8/8/8/8/8/7K w - -"));
  noise_level = 0;
  SearchOutcome outcome;
  const std::string out = Printed(4, &outcome);
  EXPECT_EQ(outcome.depth, 60);
  EXPECT_NE(out.find("\n               60-> "), std::string::npos) << out;
  EXPECT_EQ(out.find("61-> "), std::string::npos) << out;
}

TEST(IterativeDeepening, StopsAtTheNodeLimit) {
  QuietSearchSettings settings(30);
  search_node_limit = 20000;
  ASSERT_TRUE(SetRoot(kMiddleGame));
  const SearchOutcome outcome = SearchRoot();
  EXPECT_GE(outcome.nodes, 20000u);
  EXPECT_LT(outcome.nodes, 40000u);
  EXPECT_FALSE(outcome.line.empty());
}

TEST(Pondering, SearchesTheExpectedReplyAndRestoresThePosition) {
  QuietSearchSettings settings(4);
  ASSERT_TRUE(SetRoot(kMiddleGame));
  ponder_enabled = 1;
  search_block* tree = search_blocks[0];
  const uint64_t key = tree->position.hash_key;
  const int move_number = game_move_number;
  char text[] = "Rc1";
  ponder_move = TextToMove(tree, text, 0, side_to_move, 1);
  ASSERT_NE(ponder_move, 0);
  testing::internal::CaptureStdout();
  display_mask = 128;
  const int result = PonderOnOpponentTime(side_to_move);
  display_mask = 0;
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(result, 2);  // the ponder search ended by itself (its depth limit)
  EXPECT_NE(out.find("White(" + std::to_string(move_number) + "): Rc1 [pondering]\n"), std::string::npos)
      << out;
  EXPECT_STREQ(hint_text, "Rc1");
  EXPECT_EQ(tree->position.hash_key, key);
  EXPECT_EQ(game_move_number, move_number);
  EXPECT_EQ(searching_ponder, 0);
  EXPECT_EQ(search_side, kBlack);  // the reply was searched for Black
  int legal = 0;
  for (int i = 0; i < ponder_reply_count; i++) legal += ponder_replies[i] != 0;
  reference::Position position;
  ASSERT_TRUE(reference::FromFen(kMiddleGame, &position));
  EXPECT_EQ(legal, static_cast<int>(reference::LegalMoves(position).size()));
  ponder_move = 0;
}

TEST(Pondering, PicksAMoveToPonderWhenNoneIsKnown) {
  QuietSearchSettings settings(3);
  ASSERT_TRUE(SetRoot(kMiddleGame));
  ponder_enabled = 1;
  ponder_move = 0;
  const int result = PonderOnOpponentTime(side_to_move);
  EXPECT_EQ(result, 2);
  EXPECT_NE(ponder_move, 0);
  EXPECT_TRUE(IsLegalMove(search_blocks[0], 0, side_to_move, ponder_move));
  ponder_move = 0;
}

TEST(Pondering, NotWhenDisabledOrInForceMode) {
  QuietSearchSettings settings(3);
  ASSERT_TRUE(SetRoot(kMiddleGame));
  ponder_enabled = 0;
  EXPECT_EQ(PonderOnOpponentTime(side_to_move), 0);
  ponder_enabled = 1;
  force_mode = 1;
  EXPECT_EQ(PonderOnOpponentTime(side_to_move), 0);
  force_mode = 0;
}

TEST(Pondering, IllegalPonderMoveIsDropped) {
  QuietSearchSettings settings(3);
  ASSERT_TRUE(SetRoot(kMiddleGame));
  ponder_enabled = 1;
  ponder_move = PackMove(0, 63, kRook, 0, 0);
  testing::internal::CaptureStdout();
  display_mask = 4095;
  PonderOnOpponentTime(side_to_move);
  display_mask = 0;
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("ERROR.  ponder_move is illegal (1).\n"), std::string::npos) << out;
  EXPECT_NE(ponder_move, PackMove(0, 63, kRook, 0, 0));
  ponder_move = 0;
}
