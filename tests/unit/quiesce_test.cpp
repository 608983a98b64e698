#include <gtest/gtest.h>

#include "engine/engine.h"
#include "tests/support/engine_setup.h"

using testing_support::BlockPtr;
using testing_support::NewBlock;
using testing_support::SetFen;

namespace {

constexpr int kWide = 30000;

// A block at the position as the node at ply, searched for the side to move.
BlockPtr NodeAt(const char* fen, int ply, int fifty = 0) {
  testing_support::PrepareEngine();
  BlockPtr block = NewBlock();
  EXPECT_TRUE(SetFen(block.get(), fen)) << fen;
  block->ply_states[0].fifty_move_count = static_cast<uint8_t>(fifty);
  for (int p = 1; p <= ply; p++) block->ply_states[p] = block->ply_states[0];
  block->move_bounds[ply] = block->move_buffer;
  block->check_flags[ply] = static_cast<int8_t>(InCheck(block.get(), side_to_move));
  side_draw_score[kWhite] = side_draw_score[kBlack] = 0;
  for (node_countdown& countdown : nodes_until_check) countdown.left = 1 << 30;
  egtb_search_pieces = 0;
  iteration_depth = ply;
  ClearHashTables();
  return block;
}

}  // namespace

TEST(Quiescence, KingCaptureReturnsBetaBeforeAnyMove) {
  // White's bishop leaves the e-file and exposes its king: Black's capture list holds Rxe1.
  BlockPtr block = NodeAt("4r1k1/8/8/8/8/8/4B3/4K3 w - -", 1);
  const packed_move exposing = PackMove(12, 19, kBishop, 0, 0);  // Be2-d3
  MakeMove(block.get(), 1, exposing, kWhite);
  block->move_bounds[2] = block->move_buffer;
  EXPECT_EQ(QuiesceCaptures(block.get(), -kWide, kWide, kBlack, 2), kWide);
  EXPECT_EQ(block->node_count.load(), 1u);
  EXPECT_EQ(QuiesceWithChecks(block.get(), -kWide, kWide, kBlack, 2), kWide);
  EXPECT_EQ(block->node_count.load(), 2u);
}

TEST(Quiescence, LosingCapturesAreDroppedUnlessTheyTakeTheLastPiece) {
  const struct {
    const char* fen;
    bool searched;
  } cases[] = {
      {"4k3/8/2p5/3p4/8/8/8/3RK3 w - -", false},   // RxP defended by a pawn
      {"4k3/8/2p5/3n4/8/8/8/3RK3 w - -", true},    // RxN defended, but Black's last piece
      {"4k2n/8/2p5/3n4/8/8/8/3RK3 w - -", false},  // RxN defended, another knight left
      {"4k3/8/8/3p4/8/8/8/3RK3 w - -", true},      // RxP undefended
  };
  for (const auto& c : cases) {
    BlockPtr block = NodeAt(c.fen, 2);
    QuiesceCaptures(block.get(), -kWide, kWide, kWhite, 2);
    EXPECT_EQ(block->node_count.load() > 1, c.searched) << c.fen;
  }
}

TEST(Quiescence, QuietChecksThatLoseTheMoverAreNotSearched) {
  const struct {
    const char* fen;
    int checks;
  } cases[] = {
      {"4k3/4p3/8/8/8/8/8/K6R w - -", 1},   // Rh8+ safe
      {"4k3/4pn2/8/8/8/8/8/K6R w - -", 0},  // Rh8+ taken by the knight: exchange -500
  };
  for (const auto& c : cases) {
    BlockPtr block = NodeAt(c.fen, 2);
    QuiesceWithChecks(block.get(), -kWide, kWide, kWhite, 2);
    EXPECT_EQ(block->qsearch_checks, c.checks) << c.fen;
    EXPECT_EQ(block->node_count.load() > 1, c.checks > 0) << c.fen;
  }
}

TEST(Quiescence, MatedSideScoresPlyLessMate) {
  BlockPtr block = NodeAt("R5k1/5ppp/8/8/8/8/8/6K1 b - -", 5);
  EXPECT_EQ(QuiesceEvasions(block.get(), -32768, 32768, kBlack, 5), 5 - 32768);
  EXPECT_EQ(block->variations[4].pathl, 4);  // the line ends at the mated node
}

TEST(Quiescence, NothingToCaptureReturnsTheEvaluationEvenBelowAlpha) {
  BlockPtr block = NodeAt("4k3/pppp4/8/8/8/8/PPPP4/4K3 w - -", 2);
  const int evaluation = EvaluatePosition(block.get(), 2, kWhite, -kWide, kWide);
  ASSERT_LT(evaluation, 20000);
  EXPECT_EQ(QuiesceCaptures(block.get(), 20000, 20001, kWhite, 2), evaluation);
}

TEST(Quiescence, PlyLimitReturnsBeta) {
  BlockPtr block = NodeAt("4k3/8/8/3p4/8/8/8/3RK3 w - -", 64);
  EXPECT_EQ(QuiesceWithChecks(block.get(), -5, 7, kWhite, 64), 7);
  EXPECT_EQ(QuiesceCaptures(block.get(), -5, 7, kWhite, 64), 7);
  EXPECT_EQ(QuiesceEvasions(block.get(), -5, 7, kWhite, 64), 7);
  EXPECT_EQ(AlphaBetaSearch(block.get(), -5, 7, kWhite, 3, 64, 1), 7);
}

TEST(RecursiveSearch, NodesWithoutMovesAndTheFiftyMoveRule) {
  const struct {
    const char* fen;
    int fifty, ply, value;
  } cases[] = {
      {"R5k1/5ppp/8/8/8/8/8/6K1 b - -", 0, 3, 3 - 32768},  // mated
      {"7k/5Q2/6K1/8/8/8/8/8 b - -", 0, 4, 0},             // stalemated: the draw score
      {"R5k1/5ppp/8/8/8/8/8/6K1 b - -", 100, 3, 0},        // fifty moves beat the mate
      {"R5k1/5ppp/8/8/8/8/8/6K1 b - -", 99, 3, 3 - 32768},
  };
  for (const auto& c : cases) {
    BlockPtr block = NodeAt(c.fen, c.ply, c.fifty);
    EXPECT_EQ(AlphaBetaSearch(block.get(), -kWide - 2000, kWide + 2000, side_to_move, 2, c.ply, 0),
              c.value)
        << c.fen << " fifty " << c.fifty;
  }
}

TEST(RecursiveSearch, DrawTestOfBookSelectionSeesTheWholeList) {
  BlockPtr block = NodeAt("4k3/8/8/8/8/8/8/R3K3 w - -", 1);
  const uint64_t key = block->position.hash_key;
  block->repetition_keys[kWhite][0] = key;  // the oldest entry, far outside the fifty-move reach
  for (int i = 1; i < 10; i++) block->repetition_keys[kWhite][i] = key + static_cast<uint64_t>(i);
  block->repetition_counts[kWhite] = 10;
  EXPECT_EQ(IsDrawByRuleOrRepetition(block.get(), 1, kWhite), 1);
  EXPECT_EQ(IsDrawByRuleOrRepetition(block.get(), 1, kBlack), 0);
  block->repetition_keys[kWhite][0] = key + 99;
  EXPECT_EQ(IsDrawByRuleOrRepetition(block.get(), 1, kWhite), 0);
  block->ply_states[1].fifty_move_count = 100;
  EXPECT_EQ(IsDrawByRuleOrRepetition(block.get(), 1, kWhite), 1);
}

TEST(RecursiveSearch, TablebaseProbeRefusesMoreMenThanTheSlotsOfAKind) {
  // Four white knights: more than the three slots of the square list. Nothing is written past
  // the list and no table is looked up.
  BlockPtr block = NodeAt("4k3/8/8/8/8/8/8/NNNNK3 w - -", 1);
  int score = 12345;
  EXPECT_EQ(ProbeTablebase(block.get(), 1, kWhite, &score), 0);
  EXPECT_EQ(score, 12345);
  // Within the slots but with no table registered: not found either.
  BlockPtr small = NodeAt("4k3/8/8/8/8/8/8/NN2K3 w - -", 1);
  EXPECT_EQ(ProbeTablebase(small.get(), 1, kWhite, &score), 0);
}
