/*
 * Checks the translation between packed moves and move text in both directions. The round trip
 * writes legal moves with MoveToText and reads them back with TextToMove, which shows that the two
 * agree but not that the text is the customary one; the tables of fixed cases after it pin down
 * the exact spelling, the accepted variants and the messages for refused input.
 * ParseCoordinateMove and the debug printers are tested directly. The global output_long chooses
 * between short and long text, so a test that sets it puts it back to 0 for the next one.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/support/engine_setup.h"

using testing_support::Legal;
using testing_support::Move;
using testing_support::SetFen;
using testing_support::Sq;

namespace {

// Reads a text at ply 0 for the side that the last loaded position has to move. TextToMove takes a
// writable buffer, so the literal is copied first.
packed_move Read(search_block* tree, const char* text, int silent = 1) {
  char buffer[64];
  strncpy(buffer, text, sizeof buffer - 1);
  // strncpy writes no terminator when the text fills the space, so the last byte is set by hand.
  buffer[sizeof buffer - 1] = 0;
  return TextToMove(tree, buffer, 0, side_to_move, silent);
}

// Every legal move of many positions (and of their children) reads back from its own text,
// in short and in long form, and the position is left untouched.
TEST(MoveText, RoundTripsForEveryLegalMove) {
  // The positions are chosen for what makes text hard: castling, en passant, promotion with and
  // without capture, and several equal pieces that reach one square.
  const char* const fens[] = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
      "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -",
      "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - -",
      "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ -",
      "8/8/8/KPp4r/8/8/8/4k3 w - c6",
      "4k3/8/8/8/8/1N3N2/8/1N2K2N w - -",  // four knights that reach d2 and other squares
      "1k6/8/8/8/R6R/8/8/R3K2R w KQ -",  // four rooks with castling
      "7k/1Q1Q1Q2/8/1Q3Q2/8/1Q1Q1Q2/8/4K3 w - -",  // eight queens: three-way ambiguities
  };
  int checked = 0;
  for (const char* fen : fens) {
    search_block* tree = testing_support::Block();
    ASSERT_EQ(SetPositionFromFen(tree, fen), 1) << fen;  // a refused position would test nothing
    tree->ply_states[1] = tree->ply_states[0];
    const int wtm = side_to_move;
    std::vector<packed_move> moves = Legal(tree, 0, wtm);
    for (packed_move first : moves) {
      // The first pass tests the move itself at ply 0; the second makes it and tests all the
      // replies at ply 1 with the other side to move.
      for (int child = 0; child < 2; child++) {
        int ply = 0, mover = wtm;
        if (child) {
          MakeMove(tree, 0, first, wtm);
          ply = 1;
          mover = wtm ^ 1;
        }
        // Taken after the move is made, so it is the position in which the texts are written and
        // read.
        const position_record before = tree->position;
        std::vector<packed_move> targets(1, first);
        if (child) targets = Legal(tree, 1, mover);
        for (packed_move m : targets) {
          for (int long_form = 0; long_form < 2; long_form++) {
            output_long = long_form;
            char text[32];
            strcpy(text, MoveToText(tree, m, ply, mover));
            char copy[32];
            // The reader gets its own copy, so a failure message shows the text as it was written.
            strcpy(copy, text);
            // Equality covers the whole packed move, including the captured and promotion pieces,
            // which the reader has to fill in from the board.
            ASSERT_EQ(TextToMove(tree, copy, ply, mover, 1), m) << fen << " " << text;
            checked++;
          }
        }
        output_long = 0;
        ASSERT_EQ(memcmp(&before, &tree->position, sizeof before), 0) << fen;
        // Only the second pass made a move, and it must be taken back before the next first move
        // is tried.
        if (child) UnmakeMove(tree, 0, first, wtm);
      }
    }
  }
  // Guards against a loop that passes because it had hardly anything to check.
  EXPECT_GT(checked, 10000);
}

TEST(MoveText, ShortestForms) {
  // A piece move names its origin only when another piece of the kind reaches the square: by file
  // if that is enough (Nbd2, knights on b1 and f1), otherwise by rank (N1d2, knights on b1 and
  // b3). A pawn capture names its file in any case. The two Rh8 cases differ only in White's king:
  // on b6 it covers the escape squares and gives "#", on a1 it does not and gives "+".
  const struct {
    const char* fen;
    packed_move move;
    const char* text;
  } cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", Move(Sq("e2"), Sq("e4"), kPawn), "e4"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", Move(Sq("g1"), Sq("f3"), kKnight), "Nf3"},
      {"4k3/8/8/3p4/4P3/8/8/4K3 w - -", Move(Sq("e4"), Sq("d5"), kPawn, kPawn), "exd5"},
      {"4k3/8/8/8/8/8/8/1N2KN2 w - -", Move(Sq("b1"), Sq("d2"), kKnight), "Nbd2"},
      {"4k3/8/8/8/8/1N6/8/1N2K3 w - -", Move(Sq("b1"), Sq("d2"), kKnight), "N1d2"},
      {"4k3/8/8/8/8/8/3P4/4K3 w - -", Move(Sq("d2"), Sq("d3"), kPawn), "d3"},
      {"4k3/8/8/8/8/4p3/3P4/4K3 w - -", Move(Sq("d2"), Sq("e3"), kPawn, kPawn), "dxe3"},
      {"3rk3/4P3/8/8/8/8/8/4K3 w - -", Move(Sq("e7"), Sq("d8"), kPawn, kRook, kQueen), "exd8=Q+"},
      {"4k3/P7/8/8/8/8/8/4K3 w - -", Move(Sq("a7"), Sq("a8"), kPawn, 0, kKnight), "a8=N"},
      {"4k3/8/8/8/8/8/8/R3K2R w KQ -", Move(Sq("e1"), Sq("g1"), kKing), "O-O"},
      {"4k3/8/8/8/8/8/8/R3K2R w KQ -", Move(Sq("e1"), Sq("c1"), kKing), "O-O-O"},
      {"5k2/8/8/8/8/8/8/4K2R w K -", Move(Sq("e1"), Sq("g1"), kKing), "O-O+"},
      {"k7/8/1K6/8/8/8/8/7R w - -", Move(Sq("h1"), Sq("h8"), kRook), "Rh8#"},
      {"k7/8/8/8/8/8/8/K6R w - -", Move(Sq("h1"), Sq("h8"), kRook), "Rh8+"},
      {"4k3/8/8/8/8/8/3P4/4K3 w - -", Move(Sq("d2"), Sq("d4"), kPawn), "d4"},
      {"8/8/8/8/4k3/8/3P4/4K3 w - -", Move(Sq("d2"), Sq("d3"), kPawn), "d3+"},
  };
  for (const auto& c : cases) {
    search_block* tree = SetFen(c.fen);
    EXPECT_STREQ(MoveToText(tree, c.move, 0, side_to_move), c.text) << c.fen;
  }
  search_block* tree = SetFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
  // Move 0 is no move and has a text of its own.
  EXPECT_STREQ(MoveToText(tree, 0, 0, kWhite), "null");
  output_long = 1;
  // Long form gives both squares without a hyphen, and a pawn still has no letter.
  EXPECT_STREQ(MoveToText(tree, Move(Sq("g1"), Sq("f3"), kKnight), 0, kWhite), "Ng1f3");
  EXPECT_STREQ(MoveToText(tree, Move(Sq("e2"), Sq("e4"), kPawn), 0, kWhite), "e2e4");
  output_long = 0;
}

TEST(MoveText, ReadingTexts) {
  const char* const kStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";
  // A trailing "+" is a claim that is tested: Nf3+ is refused since it gives no check, while "#"
  // and "!?" are passed over. Castling does not hold the mark against the move, as O-O-O+ shows. A
  // promotion without a piece fits four moves in short form, so "e8" is ambiguous. In lower case
  // "bb5" finds the bishop because no pawn can make the move, and "bxb5" fails with pawns on a4
  // and c4 only.
  const struct {
    const char* fen;
    const char* text;
    packed_move move;
    const char* message;  // printed when reading fails
  } cases[] = {
      {kStart, "e4", Move(Sq("e2"), Sq("e4"), kPawn), ""},
      {kStart, "e2-e4", Move(Sq("e2"), Sq("e4"), kPawn), ""},
      {kStart, "e2e4", Move(Sq("e2"), Sq("e4"), kPawn), ""},
      {kStart, "Ng1-f3", Move(Sq("g1"), Sq("f3"), kKnight), ""},
      {kStart, "nf3", Move(Sq("g1"), Sq("f3"), kKnight), ""},
      {kStart, "Nf3!?", Move(Sq("g1"), Sq("f3"), kKnight), ""},
      {kStart, "Nf3+", 0, "Illegal move: Nf3+\n"},
      {kStart, "Nf3#", Move(Sq("g1"), Sq("f3"), kKnight), ""},
      {kStart, "e2e4+", 0, "Illegal move: e2e4+\n"},
      {kStart, "e2e5", 0, "Illegal move: e2e5\n"},
      {kStart, "Ke2", 0, "Illegal move: Ke2\n"},
      {kStart, "hello", 0, "Illegal move (unrecognizable): hello\n"},
      {kStart, "Nz3", 0, "Illegal move (unrecognizable): Nz3\n"},
      {kStart, "", 0, ""},
      {"4k3/8/8/8/8/8/8/1N2KN2 w - -", "Nd2", 0, "Illegal move (ambiguous): Nd2\n"},
      {"4k3/8/8/8/8/8/8/1N2KN2 w - -", "Nbd2", Move(Sq("b1"), Sq("d2"), kKnight), ""},
      {"4k3/8/8/8/8/8/8/1N2KN2 w - -", "Nfd2", Move(Sq("f1"), Sq("d2"), kKnight), ""},
      {"4k3/4P3/8/8/8/8/8/4K3 w - -", "e7e8", 0, "Illegal move: e7e8\n"},
      {"2k5/4P3/8/8/8/8/8/4K3 w - -", "e7e8q", Move(Sq("e7"), Sq("e8"), kPawn, 0, kQueen), ""},
      {"2k5/4P3/8/8/8/8/8/4K3 w - -", "e7e8=N", Move(Sq("e7"), Sq("e8"), kPawn, 0, kKnight), ""},
      {"2k5/4P3/8/8/8/8/8/4K3 w - -", "e8=Q+", Move(Sq("e7"), Sq("e8"), kPawn, 0, kQueen), ""},
      {"2k5/4P3/8/8/8/8/8/4K3 w - -", "e8N", Move(Sq("e7"), Sq("e8"), kPawn, 0, kKnight), ""},
      {"2k5/4P3/8/8/8/8/8/4K3 w - -", "e8", 0, "Illegal move (ambiguous): e8\n"},
      {"4k3/8/8/3p4/4P3/8/8/4K3 w - -", "exd5", Move(Sq("e4"), Sq("d5"), kPawn, kPawn), ""},
      {"4k3/8/8/3p4/4P3/8/8/4K3 w - -", "exd5!?", Move(Sq("e4"), Sq("d5"), kPawn, kPawn), ""},
      {"4k3/8/8/3p4/4P3/8/8/4K3 w - -", "ed", Move(Sq("e4"), Sq("d5"), kPawn, kPawn), ""},
      {"4k3/8/8/8/8/8/8/R3K2R w KQ -", "O-O", Move(Sq("e1"), Sq("g1"), kKing), ""},
      {"4k3/8/8/8/8/8/8/R3K2R w KQ -", "0-0", Move(Sq("e1"), Sq("g1"), kKing), ""},
      {"4k3/8/8/8/8/8/8/R3K2R w KQ -", "o-o", Move(Sq("e1"), Sq("g1"), kKing), ""},
      {"4k3/8/8/8/8/8/8/R3K2R w KQ -", "O-O-O+", Move(Sq("e1"), Sq("c1"), kKing), ""},
      {"r3k3/8/8/8/8/8/8/4K3 b q -", "O-O-O", Move(Sq("e8"), Sq("c8"), kKing), ""},
      {"4k3/8/8/8/8/8/8/4K3 w - -", "O-O", 0, "Illegal move: O-O\n"},
      {"4k3/8/8/1p6/8/8/8/4KB2 w - -", "bb5", Move(Sq("f1"), Sq("b5"), kBishop, kPawn), ""},
      {"4k3/8/8/1p6/P1P5/8/8/4K3 w - -", "bxb5", 0, "Illegal move: bxb5\n"},
      {"4k3/8/8/1p6/P1P5/8/8/4K3 w - -", "axb5", Move(Sq("a4"), Sq("b5"), kPawn, kPawn), ""},
  };
  for (const auto& c : cases) {
    search_block* tree = SetFen(c.fen);
    // The capture is opened and closed around each single reading, so the output belongs to that
    // case alone. Silent is 0 here to let the messages through; a successful reading and an empty
    // text must print nothing.
    testing::internal::CaptureStdout();
    const packed_move got = Read(tree, c.text, 0);
    const std::string out = testing::internal::GetCapturedStdout();
    // EXPECT lets the loop go on, so one run reports all the failing rows.
    EXPECT_EQ(got, c.move) << c.fen << " " << c.text;
    EXPECT_EQ(out, c.message) << c.fen << " " << c.text;
  }
}

TEST(MoveText, CoordinateForms) {
  search_block* tree = SetFen("2k5/4P3/8/8/8/8/8/4K3 w - -");
  // The promotion letter may be upper or lower case, with or without "=".
  EXPECT_EQ(ParseCoordinateMove(tree, "e7e8Q", 0, kWhite, 1), Move(Sq("e7"), Sq("e8"), kPawn, 0, kQueen));
  // A character behind the squares that names no promotion piece, here a blank, refuses the whole
  // move instead of being skipped.
  EXPECT_EQ(ParseCoordinateMove(tree, "e7e8 ", 0, kWhite, 1), 0);
  EXPECT_EQ(ParseCoordinateMove(tree, "e7e8=r", 0, kWhite, 1), Move(Sq("e7"), Sq("e8"), kPawn, 0, kRook));
  EXPECT_EQ(ParseCoordinateMove(tree, "e7e8X", 0, kWhite, 1), 0);
  EXPECT_EQ(ParseCoordinateMove(tree, "", 0, kWhite, 1), 0);
  EXPECT_EQ(ParseCoordinateMove(tree, "e1d1", 0, kWhite, 1), Move(Sq("e1"), Sq("d1"), kKing));
  EXPECT_EQ(ParseCoordinateMove(tree, "e1d2", 0, kWhite, 1), Move(Sq("e1"), Sq("d2"), kKing));
  EXPECT_EQ(ParseCoordinateMove(tree, "e1e2", 0, kWhite, 1), Move(Sq("e1"), Sq("e2"), kKing));
  EXPECT_EQ(ParseCoordinateMove(tree, "e1f2", 0, kWhite, 1), Move(Sq("e1"), Sq("f2"), kKing));
  // Check marks behind the squares: "+" asks for a check, "#" is ignored.
  EXPECT_EQ(ParseCoordinateMove(tree, "e7e8=Q+", 0, kWhite, 1), Move(Sq("e7"), Sq("e8"), kPawn, 0, kQueen));
  // A knight on e8 does not attack c8, so the claimed check is false and the result is 0; the
  // queen along the eighth rank does give it.
  EXPECT_EQ(ParseCoordinateMove(tree, "e7e8=N+", 0, kWhite, 1), 0);
  // The rook gives check but no mate, as the king can step to the seventh rank, and the move is
  // still accepted.
  EXPECT_EQ(ParseCoordinateMove(tree, "e7e8r#", 0, kWhite, 1), Move(Sq("e7"), Sq("e8"), kPawn, 0, kRook));
  tree = SetFen("4k3/8/8/8/8/8/3P4/4K3 w - -");
  EXPECT_EQ(ParseCoordinateMove(tree, "d2d4+", 0, kWhite, 1), 0);
  tree = SetFen("8/8/8/8/4k3/8/3P4/4K3 w - -");
  // From d3 the pawn attacks the king on e4, so the same kind of claim that failed for d2d4 holds
  // here.
  EXPECT_EQ(ParseCoordinateMove(tree, "d2d3+", 0, kWhite, 1), Move(Sq("d2"), Sq("d3"), kPawn));
}

TEST(MoveText, DebugPrinters) {
  testing::internal::CaptureStdout();
  // Squares count from a1 = 0 along the ranks: e7 is 6*8 + 4 = 52 and d8 is 7*8 + 3 = 59.
  DisplayMoveFields("move=", Move(Sq("e7"), Sq("d8"), kPawn, kRook, kQueen));
  DisplayTwoBitboards(1ULL << Sq("h8"), 1ULL << Sq("a1"));
  const std::string out = testing::internal::GetCapturedStdout();
  std::string expect = "move=  piece=1, from=52, to=59, captured=4, promote=5\n";
  // The boards are printed side by side with the eighth rank on top and the h-file at the left, so
  // h8 comes first and a1 last. Each row ends in a blank, which the comparison includes.
  expect += "X - - - - - - -     - - - - - - - - \n";
  for (int i = 0; i < 6; i++) expect += "- - - - - - - -     - - - - - - - - \n";
  expect += "- - - - - - - -     - - - - - - - X \n";
  EXPECT_EQ(out, expect);
}

}  // namespace
