/*
 * Counts the leaves of the move tree from known positions and compares them with published totals,
 * then checks the perft command's output and how counting stops near the end of the move buffer.
 * The count gathers in the global perft_total, which has to be zeroed before a CountPerft call.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/support/engine_setup.h"
#include "tests/support/published_perft.h"

using testing_support::SetFen;

namespace {

uint64_t Perft(const char* fen, int depth) {
  search_block* tree = SetFen(fen);
  tree->move_bounds[1] = tree->move_buffer;
  perft_total = 0;
  CountPerft(tree, 1, depth, side_to_move);
  return perft_total;
}

// Published leaf counts, and the start position at shallow depths.
TEST(Perft, PublishedCounts) {
  for (const auto& c : testing_support::kPublishedPerft)
    EXPECT_EQ(Perft(c.fen, c.depth), c.leaves) << c.fen << " depth " << c.depth;
  const char* const start = testing_support::kPublishedPerft[0].fen;
  EXPECT_EQ(Perft(start, 1), 20u);
  EXPECT_EQ(Perft(start, 3), 8902u);
}

TEST(Perft, CommandLineAndLimits) {
  SetFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
  testing::internal::CaptureStdout();
  RunPerft(2);
  // Twenty replies to each of 20 first moves give 400; the time varies, so only the text before it
  // is compared.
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
  // The 20 opening moves would fit in 100 slots, yet nothing is counted: the room demanded is
  // larger than this list needs.
  tree->move_bounds[1] = tree->move_buffer + kMoveBufferSize - 100;
  perft_total = 0;
  CountPerft(tree, 1, 2, kWhite);
  EXPECT_EQ(perft_total, 0u);
  for (int key : tree->sort_keys) ASSERT_EQ(key, 12345);
}

}  // namespace
