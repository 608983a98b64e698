#include <gtest/gtest.h>

#include <string>

#include "tests/support/engine_setup.h"

using testing_support::SetFen;

namespace {

uint64_t Perft(const char* fen, int depth) {
  search_block* tree = SetFen(fen);
  tree->move_bounds[1] = tree->move_buffer;
  perft_total = 0;
  CountPerft(tree, 1, depth, side_to_move);
  return perft_total;
}

// Published leaf counts.
TEST(Perft, PublishedCounts) {
  const struct {
    const char* fen;
    int depth;
    uint64_t leaves;
  } cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 1, 20},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 3, 8902},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 5, 4865609},
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 4, 4085603},
      {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", 5, 674624},
      {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -", 4, 422333},
      {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ -", 3, 62379},
  };
  for (const auto& c : cases) EXPECT_EQ(Perft(c.fen, c.depth), c.leaves) << c.fen << " depth " << c.depth;
}

TEST(Perft, CommandLineAndLimits) {
  SetFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
  testing::internal::CaptureStdout();
  RunPerft(2);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out.rfind("total moves=400  time=", 0), 0u) << out;
  EXPECT_EQ(out.back(), '\n');
  for (int depth : {0, 64}) {
    testing::internal::CaptureStdout();
    RunPerft(depth);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "usage:  perft <maxply>\n");
  }
}

// A list that would not fit in the rest of the move buffer is never generated.
TEST(Perft, NeverWritesPastTheMoveBuffer) {
  search_block* tree = SetFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
  for (int& key : tree->sort_keys) key = 12345;
  tree->move_bounds[1] = tree->move_buffer + kMoveBufferSize - 100;
  perft_total = 0;
  CountPerft(tree, 1, 2, kWhite);
  EXPECT_EQ(perft_total, 0u);
  for (int key : tree->sort_keys) ASSERT_EQ(key, 12345);
}

}  // namespace
