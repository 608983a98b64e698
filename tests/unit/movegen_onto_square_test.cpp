// The moves onto one square, which the move readers use instead of generating every move, are
// exactly the generators' moves of that piece kind onto that square, in every position of small
// trees below positions with castling, en passant, promotions and pins.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/support/engine_setup.h"

using testing_support::SetFen;

namespace {

// Counts comparisons, one for each piece kind and target square of a position that CompareAt
// visits, so the test can prove at its end that the trees were not trivially small.
int compared = 0;

// Builds the expected list by filtering the full move list, then compares it with the direct
// generator for each piece kind from kPawn to kQueen and each of the 64 squares.
void CompareAt(search_block* tree, int ply, int wtm) {
  packed_move all[kMaxMovesPerPosition];
  packed_move* end = GenerateCaptures(tree, ply, wtm, all);
  // Quiet moves are appended where the captures ended, so all..end is one unbroken list of both.
  end = GenerateQuietMoves(tree, ply, wtm, end);
  for (int piece = kPawn; piece <= kQueen; piece++) {
    for (int to = 0; to < 64; to++) {
      std::vector<packed_move> want;
      for (const packed_move* m = all; m < end; m++)
        if (MovePiece(*m) == piece && MoveTo(*m) == to) want.push_back(*m);
      packed_move got[64];
      std::vector<packed_move> found(got, GenerateMovesOntoSquare(tree, ply, wtm, piece, to, got));
      // Sorting takes the order of generation out of the comparison, while a missing or doubled
      // move still fails it.
      std::sort(want.begin(), want.end());
      std::sort(found.begin(), found.end());
      ASSERT_EQ(found, want) << "piece " << piece << " to " << to;
      compared++;
    }
  }
  // A king gets no moves from this function: the returned end equals the start of the list.
  EXPECT_EQ(GenerateMovesOntoSquare(tree, ply, wtm, kKing, 6, all), all);
}

void Walk(search_block* tree, int ply, int wtm, int depth) {
  CompareAt(tree, ply, wtm);
  // A fatal assertion leaves only CompareAt, so the walk has to ask for the failure itself.
  if (::testing::Test::HasFatalFailure() || depth == 0) return;
  packed_move moves[kMaxMovesPerPosition];
  packed_move* end = GenerateCaptures(tree, ply, wtm, moves);
  end = GenerateQuietMoves(tree, ply, wtm, end);
  for (const packed_move* m = moves; m < end; m++) {
    MakeMove(tree, ply, *m, wtm);
    // The generators may leave the own king in check; such moves are taken back without being
    // compared.
    if (!InCheck(tree, wtm)) Walk(tree, ply + 1, wtm ^ 1, depth - 1);
    UnmakeMove(tree, ply, *m, wtm);
    if (::testing::Test::HasFatalFailure()) return;
  }
}

}  // namespace

TEST(MovesOntoSquare, TheGeneratorsMovesOfOnePieceOntoOneSquare) {
  const char* const fens[] = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
      "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -",
      "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - -",
      "8/8/8/KPp4r/8/8/8/4k3 w - c6",
      "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ -",
  };
  for (const char* fen : fens) {
    search_block* tree = SetFen(fen);
    Walk(tree, 1, side_to_move, 2);
    ASSERT_FALSE(::testing::Test::HasFatalFailure()) << fen;
  }
  EXPECT_GT(compared, 1000000);
}
