#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/support/engine_setup.h"
#include "tests/support/reference_mover.h"

using testing_support::Move;
using testing_support::SetFen;
using testing_support::Sq;

namespace {

TEST(StaticExchange, Vectors) {
  const struct {
    const char* fen;
    const char* from;
    const char* to;
    int value;
  } cases[] = {
      {"4k3/8/8/3n4/4P3/8/8/4K3 w - -", "e4", "d5", 300},        // pawn takes a free knight
      {"4k3/8/2p5/3p4/8/8/8/3QK3 w - -", "d1", "d5", -800},      // queen takes a defended pawn
      {"4k3/3r4/8/3p4/8/8/3R4/3RK3 w - -", "d2", "d5", 100},     // rook battery: the rear rook counts
      {"3rk3/3r4/8/3p4/8/8/3R4/3RK3 w - -", "d2", "d5", -400},   // two rooks on each side
      {"4k3/8/8/3p4/8/4n3/8/3RK3 w - -", "d1", "d5", -400},      // the knight retakes
      {"4k3/8/4p3/8/8/8/8/4K1N1 w - -", "g1", "f3", 0},          // quiet move: start from 0
      {"4k3/8/8/8/8/4p3/8/3N3K w - -", "d1", "f2", -300},        // to a square a pawn attacks
      {"4k3/8/8/8/8/4p3/8/3NK3 w - -", "d1", "f2", -200},        // ...that the king retakes
      {"4k3/8/8/3p4/2B5/8/8/Q3K3 w - -", "c4", "d5", 100},       // queen x-rays behind the bishop
      {"4k3/2b5/8/3p4/2B5/8/8/4K3 w - -", "c4", "d5", 100},      // ...the defender cannot retake
      {"4k3/8/4q3/3p4/2B5/8/8/4K3 w - -", "c4", "d5", 100 - 300},  // queen retakes the bishop
  };
  for (const auto& c : cases) {
    search_block* tree = SetFen(c.fen);
    EXPECT_EQ(StaticExchange(tree, Sq(c.from), Sq(c.to), side_to_move), c.value) << c.fen;
  }
}

TEST(GenerateQuietChecks, Vectors) {
  // Direct knight checks, scanned from h8 down for White.
  search_block* tree = SetFen("4k3/8/8/7N/8/8/8/4K3 w - -");
  std::vector<packed_move> checks;
  packed_move list[kMaxMovesPerPosition];
  checks.assign(list, GenerateQuietChecks(tree, kWhite, list));
  ASSERT_GE(checks.size(), 2u);
  EXPECT_EQ(checks[0], Move(Sq("h5"), Sq("g7"), kKnight));
  EXPECT_EQ(checks[1], Move(Sq("h5"), Sq("f6"), kKnight));
  EXPECT_EQ(checks.size(), 2u);

  // A bishop between its own queen and the enemy king discovers nothing.
  tree = SetFen("7k/8/8/8/3B4/8/1Q6/4K3 w - -");
  checks.assign(list, GenerateQuietChecks(tree, kWhite, list));
  for (packed_move m : checks) EXPECT_NE(MoveFrom(m), Sq("d4")) << MoveToText(tree, m, 0, kWhite);

  // A knight in front of a rook discovers check from every square it can reach.
  tree = SetFen("4k3/8/8/8/4N3/8/8/K3R3 w - -");
  checks.assign(list, GenerateQuietChecks(tree, kWhite, list));
  int discovered = 0;
  for (packed_move m : checks) discovered += MoveFrom(m) == Sq("e4");
  EXPECT_EQ(discovered, 8);  // d6 and f6 also check directly, but come once

  // A pawn step off the king's rank uncovers the rook; a step onto the last rank is a queen.
  tree = SetFen("8/R2P2k1/8/8/8/8/8/4K3 w - -");
  checks.assign(list, GenerateQuietChecks(tree, kWhite, list));
  EXPECT_TRUE(std::find(checks.begin(), checks.end(), Move(Sq("d7"), Sq("d8"), kPawn, 0, kQueen)) !=
              checks.end());
}

// Every emitted move is a non-capture that gives check (by the reference mover), and the direct
// checks of knights, bishops, rooks and queens are all emitted.
TEST(GenerateQuietChecks, BruteCheck) {
  const char* const fens[] = {
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b KQkq -",
      "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -",
      "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ -",
      "3k4/8/8/2N1B3/8/2Q5/1R6/4K3 w - -",
      "6k1/5p2/8/3B4/8/1Q6/5R2/2N1K3 w - -",
      "8/8/8/8/R1N2k2/8/8/4K3 w - -",
  };
  for (const char* fen : fens) {
    search_block* tree = SetFen(fen);
    const int wtm = side_to_move;
    reference::Position ref;
    ASSERT_TRUE(reference::FromFen(fen, &ref));
    packed_move list[kMaxMovesPerPosition];
    packed_move* end = GenerateQuietChecks(tree, wtm, list);
    std::vector<packed_move> checks(list, end);
    for (packed_move m : checks) {
      EXPECT_EQ(MoveCaptured(m), 0) << fen;
      EXPECT_NE(MovePiece(m), kKing) << fen;
      EXPECT_TRUE(IsPseudoLegal(tree, 0, wtm, m)) << fen;
      const reference::Position after = reference::Play(ref, {MoveFrom(m), MoveTo(m), MovePromote(m)});
      EXPECT_TRUE(reference::InCheck(after, !wtm)) << fen << " " << MoveFrom(m) << "-" << MoveTo(m);
    }
    packed_move* quiet_end = GenerateQuietMoves(tree, 0, wtm, list);
    for (packed_move* m = list; m < quiet_end; m++) {
      const int piece = MovePiece(*m);
      if (piece < kKnight || piece > kQueen) continue;
      const reference::Position after = reference::Play(ref, {MoveFrom(*m), MoveTo(*m), 0});
      // The moved man alone: the side's other men become blockers that attack nothing.
      reference::Position only = after;
      for (int sq = 0; sq < 64; sq++)
        if (sq != MoveTo(*m) && only.board[sq] * (wtm ? 1 : -1) > 0) only.board[sq] = wtm ? -1 : 1;
      const bool direct = reference::Attacked(only, reference::KingSquare(after, !wtm), wtm);
      if (direct) {
        EXPECT_TRUE(std::find(checks.begin(), checks.end(), *m) != checks.end())
            << fen << " " << MoveToText(tree, *m, 0, wtm);
      }
    }
  }
}

}  // namespace
