/*
 * Fixed positions pin down what the move generators and the single-move checks answer, with
 * expected moves written out by square, piece, captured piece and promotion. The small wrappers
 * turn a generator's output array into a vector, which the tests then search, count or compare by
 * index. SetFen loads each position into a search block that is passed on to the functions under
 * test at ply 0, so it has to run before them. Since the side is an argument, one position can be
 * queried for either colour.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/support/engine_setup.h"

using testing_support::Legal;
using testing_support::Move;
using testing_support::Pseudo;
using testing_support::SetFen;
using testing_support::Sq;

namespace {

// The generator returns a pointer one past its last move, which serves as the end of the range.
// The moves are copied into the vector before the local array goes away; an empty list gives an
// empty vector.
std::vector<packed_move> Captures(search_block* tree, int wtm) {
  packed_move list[kMaxMovesPerPosition];
  return std::vector<packed_move>(list, GenerateCaptures(tree, 0, wtm, list));
}
std::vector<packed_move> Quiets(search_block* tree, int wtm) {
  packed_move list[kMaxMovesPerPosition];
  return std::vector<packed_move>(list, GenerateQuietMoves(tree, 0, wtm, list));
}
std::vector<packed_move> Evasions(search_block* tree, int wtm) {
  packed_move list[kMaxMovesPerPosition];
  return std::vector<packed_move>(list, GenerateEvasions(tree, 0, wtm, list));
}
// Compares whole packed moves, so a move with the right squares but another captured piece or
// promotion is not found.
bool Has(const std::vector<packed_move>& list, packed_move m) {
  return std::find(list.begin(), list.end(), m) != list.end();
}

// The order of the list is part of the contract here, not just its content. The 20 quiet moves are
// 16 pawn moves and 4 knight moves.
TEST(Generators, StartPositionOrder) {
  search_block* tree = SetFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
  EXPECT_TRUE(Captures(tree, kWhite).empty());
  const std::vector<packed_move> quiet = Quiets(tree, kWhite);
  ASSERT_EQ(quiet.size(), 20u);
  EXPECT_EQ(quiet[0], Move(Sq("g1"), Sq("h3"), kKnight));
  EXPECT_EQ(quiet[1], Move(Sq("g1"), Sq("f3"), kKnight));
  // Black's moves come from the same position although White is to move, because the generator
  // follows its argument.
  const std::vector<packed_move> black = Quiets(tree, kBlack);
  ASSERT_EQ(black.size(), 20u);
  EXPECT_EQ(black[0], Move(Sq("b8"), Sq("a6"), kKnight));  // Black scans from a1 upward
}

// Queen promotions belong to the capture list even when nothing is taken, and the three lesser
// promotions belong to the quiet list even when a rook is taken. The pawn on b7 has two targets,
// b8 and a8, which gives 2 captures and 2 x 3 = 6 promotions among the quiet moves.
TEST(Generators, PromotionsSplitBetweenCapturesAndQuietMoves) {
  search_block* tree = SetFen("r3k3/1P6/8/8/8/8/8/4K3 w - -");
  const std::vector<packed_move> captures = Captures(tree, kWhite);
  ASSERT_EQ(captures.size(), 2u);
  EXPECT_EQ(captures[0], Move(Sq("b7"), Sq("b8"), kPawn, 0, kQueen));
  EXPECT_EQ(captures[1], Move(Sq("b7"), Sq("a8"), kPawn, kRook, kQueen));
  std::vector<packed_move> promotions;
  // Drops the king's moves, which the quiet list also holds; the promotions keep their order.
  for (packed_move m : Quiets(tree, kWhite))
    if (MovePromote(m)) promotions.push_back(m);
  const std::vector<packed_move> expect = {
      Move(Sq("b7"), Sq("b8"), kPawn, 0, kRook),      Move(Sq("b7"), Sq("b8"), kPawn, 0, kBishop),
      Move(Sq("b7"), Sq("b8"), kPawn, 0, kKnight),    Move(Sq("b7"), Sq("a8"), kPawn, kRook, kRook),
      Move(Sq("b7"), Sq("a8"), kPawn, kRook, kBishop), Move(Sq("b7"), Sq("a8"), kPawn, kRook, kKnight)};
  // Compared as a sequence: first the push, then the capture, each as rook, bishop, knight.
  EXPECT_EQ(promotions, expect);
}

TEST(Generators, CastlingThroughAttackedSquares) {
  // Castling is packed as a plain king move of two squares; the rook does not appear in it.
  const packed_move short_castle = Move(Sq("e1"), Sq("g1"), kKing);
  const packed_move long_castle = Move(Sq("e1"), Sq("c1"), kKing);
  const struct {
    const char* fen;
    bool short_ok, long_ok;
  } cases[] = {
      {"4k3/8/8/8/8/8/8/R3K2R w KQ -", true, true},
      {"4k3/8/8/8/8/8/5b2/R3K2R w KQ -", false, false},  // bishop f2 gives check
      {"4k3/8/8/8/8/5b2/8/R3K2R w KQ -", true, false},   // bishop f3 attacks d1
      {"4k3/8/8/8/8/8/2b5/R3K2R w KQ -", true, false},   // bishop c2 attacks d1 (and b1)
      {"4k3/8/8/8/8/8/b7/R3K2R w KQ -", true, true},     // bishop a2 attacks b1 only
      {"4k3/8/8/8/8/8/8/RN2K1NR w KQ -", false, false},  // paths blocked
      {"4k3/8/8/8/8/8/8/R3K2R w - -", false, false},     // no rights
  };
  // An attack matters on the squares the king starts from, crosses or lands on, while b1, which
  // only the rook crosses, may be attacked.
  for (const auto& c : cases) {
    search_block* tree = SetFen(c.fen);
    const std::vector<packed_move> quiet = Quiets(tree, kWhite);
    const bool in_check = InCheck(tree, kWhite);
    EXPECT_EQ(Has(quiet, short_castle), c.short_ok && !in_check) << c.fen;
    EXPECT_EQ(Has(quiet, long_castle), c.long_ok && !in_check) << c.fen;
  }
}

// Each block loads one position with its own way of answering check, and looks for moves that must
// or must not be in the evasion list.
TEST(Generators, Evasions) {
  // Double check: king moves only, though the knight could take the rook.
  search_block* tree = SetFen("4k3/8/8/8/8/5n2/2N5/r3K3 w - -");
  // The knight on f3 and the rook on a1 both attack e1, and no single capture or block answers two
  // checkers.
  for (packed_move m : Evasions(tree, kWhite)) EXPECT_EQ(MovePiece(m), kKing);
  // A rook check on the a-file: the king may not step along the file.
  tree = SetFen("r3k3/8/8/8/8/8/8/K7 w - -");
  const std::vector<packed_move> away = Evasions(tree, kWhite);
  // a2 is still on the rook's file once the king has stepped off a1, so the attack has to be seen
  // through the king's old square.
  EXPECT_FALSE(Has(away, Move(Sq("a1"), Sq("a2"), kKing)));
  EXPECT_TRUE(Has(away, Move(Sq("a1"), Sq("b1"), kKing)));
  EXPECT_TRUE(Has(away, Move(Sq("a1"), Sq("b2"), kKing)));
  // En passant answers the check of the pawn that just made its double step.
  tree = SetFen("8/8/8/4k3/3Pp3/8/8/4K3 b - d3");
  // The pawn lands on d3 but removes the checking pawn on d4, so the target square is not the
  // checker's square.
  EXPECT_TRUE(Has(Evasions(tree, kBlack), Move(Sq("e4"), Sq("d3"), kPawn, kPawn)));
  // ...but not when taking both pawns off the rank uncovers the rook.
  tree = SetFen("8/8/8/8/R2Ppk2/8/8/4K3 b - d3");
  // The capture would empty d4 and e4 together and open the fourth rank from a4 to f4.
  EXPECT_FALSE(Has(Evasions(tree, kBlack), Move(Sq("e4"), Sq("d3"), kPawn, kPawn)));
  // Blocking and capturing by men that are not pinned.
  tree = SetFen("4k3/8/8/8/8/8/3B4/r3K3 w - -");
  const std::vector<packed_move> block = Evasions(tree, kWhite);
  EXPECT_TRUE(Has(block, Move(Sq("d2"), Sq("c1"), kBishop)));
  // Equal counts mean that the evasion list holds no surplus illegal moves in this position.
  EXPECT_EQ(block.size(), Legal(tree, 0, kWhite).size());
}

// Asks whether a given packed move fits the board as it stands, without generating a list. The
// mover, the path, the recorded captured piece, castling rights and the en passant square each
// have a case that passes and one that fails.
TEST(IsPseudoLegal, StoredMoves) {
  search_block* tree = SetFen("4k3/8/8/8/8/2P5/8/B3K2R w K -");
  // The own pawn on c3 closes the diagonal after b2, so e5 is out of reach while b2 is not.
  EXPECT_FALSE(IsPseudoLegal(tree, 0, kWhite, Move(Sq("a1"), Sq("e5"), kBishop)));  // path blocked
  EXPECT_TRUE(IsPseudoLegal(tree, 0, kWhite, Move(Sq("a1"), Sq("b2"), kBishop)));
  EXPECT_TRUE(IsPseudoLegal(tree, 0, kWhite, Move(Sq("e1"), Sq("g1"), kKing)));
  EXPECT_FALSE(IsPseudoLegal(tree, 0, kBlack, Move(Sq("a1"), Sq("b2"), kBishop)));  // wrong side
  EXPECT_TRUE(IsPseudoLegal(tree, 0, kWhite, Move(Sq("c3"), Sq("c4"), kPawn)));
  // A pawn's diagonal step needs something to take, and b4 is empty.
  EXPECT_FALSE(IsPseudoLegal(tree, 0, kWhite, Move(Sq("c3"), Sq("b4"), kPawn)));
  EXPECT_FALSE(IsPseudoLegal(tree, 0, kWhite, 0));
  tree = SetFen("4k3/8/8/8/8/8/8/B3K2R w - -");  // the rook has moved: rights gone
  EXPECT_FALSE(IsPseudoLegal(tree, 0, kWhite, Move(Sq("e1"), Sq("g1"), kKing)));
  tree = SetFen("8/8/8/8/8/5k2/8/B3K3 w - -");
  // f6 is empty here, so a move recorded as taking a king there does not fit the board.
  EXPECT_FALSE(IsPseudoLegal(tree, 0, kWhite, Move(Sq("a1"), Sq("f6"), kBishop, kKing)));
  tree = SetFen("4k3/8/5n2/8/8/8/8/B3K3 w - -");
  EXPECT_TRUE(IsPseudoLegal(tree, 0, kWhite, Move(Sq("a1"), Sq("f6"), kBishop, kKnight)));
  // The recorded victim must match in both directions: a knight on f6 may not be left out of the
  // move, and further down one may not be claimed on an empty f6.
  EXPECT_FALSE(IsPseudoLegal(tree, 0, kWhite, Move(Sq("a1"), Sq("f6"), kBishop)));
  tree = SetFen("4k3/8/8/8/8/8/8/B3K3 w - -");
  EXPECT_TRUE(IsPseudoLegal(tree, 0, kWhite, Move(Sq("a1"), Sq("f6"), kBishop)));
  EXPECT_FALSE(IsPseudoLegal(tree, 0, kWhite, Move(Sq("a1"), Sq("f6"), kBishop, kKnight)));
  tree = SetFen("4k3/8/8/3pP3/8/8/8/4K3 w - d6");
  EXPECT_TRUE(IsPseudoLegal(tree, 0, kWhite, Move(Sq("e5"), Sq("d6"), kPawn, kPawn)));
  tree = SetFen("4k3/8/8/3pP3/8/8/8/4K3 w - -");
  // The men stand as in the case before, but without d6 as en passant square the capture is
  // refused.
  EXPECT_FALSE(IsPseudoLegal(tree, 0, kWhite, Move(Sq("e5"), Sq("d6"), kPawn, kPawn)));
}

// The rook on e2 is unprotected, so the king may take it. It commands the second rank, which rules
// out d2 and f2, while d1 lies off both of its lines. The empty move 0 is answered with 0.
TEST(IsLegalMove, OnlyMovesThatKeepTheKingSafe) {
  search_block* tree = SetFen("4k3/8/8/8/8/8/4r3/4K3 w - -");
  EXPECT_EQ(IsLegalMove(tree, 0, kWhite, 0), 0);
  EXPECT_EQ(IsLegalMove(tree, 0, kWhite, Move(Sq("e1"), Sq("e2"), kKing, kRook)), 1);
  EXPECT_EQ(IsLegalMove(tree, 0, kWhite, Move(Sq("e1"), Sq("d2"), kKing)), 0);
  EXPECT_EQ(IsLegalMove(tree, 0, kWhite, Move(Sq("e1"), Sq("f2"), kKing)), 0);
  EXPECT_EQ(IsLegalMove(tree, 0, kWhite, Move(Sq("e1"), Sq("d1"), kKing)), 1);
  tree = SetFen("4k3/8/8/8/8/8/8/4K3 w - -");
  EXPECT_EQ(IsLegalMove(tree, 0, kWhite, Move(Sq("e1"), Sq("d1"), kKing)), 1);
}

// IsPinnedToKing agrees with the set of pinned men.
TEST(IsPinnedToKing, MatchesPinnedMen) {
  search_block* tree = SetFen("4k3/4r3/8/1b6/2N5/4R3/1b3P2/q1B1K2r w - -");
  const bitboard pinned = PinnedMen(tree->position, kWhite);
  // The rook on e3 shields the king from e7, and the bishop on c1 shields it from the queen on a1.
  // The knight on c4 and the pawn on f2 stand on no line between an enemy slider and the king.
  EXPECT_EQ(pinned, (1ULL << Sq("e3")) | (1ULL << Sq("c1")));
  // Visits White's men only, the king included, whose bit in the set is clear and who must
  // therefore count as not pinned.
  for (int sq = 0; sq < 64; sq++)
    if (tree->position.board[sq] > 0) {
      EXPECT_EQ(IsPinnedToKing(tree, sq, kWhite), static_cast<int>((pinned >> sq) & 1)) << sq;
    }
}

}  // namespace
