/*
 * Tests how a position is set up from FEN text and what the resulting record holds.
 * SetPositionFromFen fills the first search block and the global side to move, clears what the
 * previous game left behind, and on bad text prints a message and sets the standard array instead.
 * The other tests build on that set-up: they recompute the hash keys from the board, corrupt a
 * field to trigger the consistency check, and compare the printed diagram. Block, position and
 * start text are shared between tests, so each one sets its own position first.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "tests/support/engine_setup.h"

using testing_support::Block;
using testing_support::SetFen;
using testing_support::Sq;

namespace {

// The placement field alone; the tests append the side to move and castling fields.
const char kStart[] = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR";

// Builds the text that follows the specific message when a position is refused. The argument is
// whatever the set-up echoes between the quotes.
std::string Refused(const std::string& placement) {
  return "bad string = \"" + placement + "\"\nIllegal position, using normal initial chess position\n";
}

// Runs good and bad FEN texts through the set-up and compares the whole printed output, so an
// extra message fails as well as a missing one. Among the piece limits, three knights beside eight
// pawns are refused because the third would need a promoted pawn, and two extra queens, seven
// pawns and the eight back-rank pieces make 17 men. A castling field that starts with "-" is
// accepted whatever follows the dash.
TEST(SetPositionFromFen, MessagesAndFallback) {
  const struct {
    const char* fen;
    const char* messages;  // what the set-up prints before any fallback text
    bool refused;
  } cases[] = {
      {"8/8/8/8/8/8/8/8 w", "illegal position, no white king\nillegal position, no black king\n", true},
      {"4k3/8/8/8/8/8/8/4K3 w", "", false},
      {"4k3/8/8/8/8/8/8/4K3 x", "side to move is bad\n", true},
      {"4k3/8/8/8/8/8/8/4K3", "side to move is bad\n", true},
      {"4k3/8/8/8/8/8/8/4K3 w X -", "castling status is bad.\n", true},
      {"4k3/8/8/8/8/8/8/4K3 w -X -", "", false},
      {"4k3/8/8/8/8/8/8/4K3 w - z9", "enpassant status is bad.\n", true},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d5", "enpassant status is bad (must be on 3rd/6th rank only.\n", true},
      {"4k3/8/8/4P3/8/8/8/4K3 w - d6", "enpassant status is bad (must be on 3rd/6th rank only.\n", true},
      {"4k3/8/8/8/8/8/8/4K3 b - a1", "enpassant status is bad (must be on 3rd/6th rank only.\n", true},
      {"r3k2r/8/8/8/8/8/8/R3K3 w KQkq -", "ERROR-- castling status does not match board position\n", true},
      {"r3k2r/8/8/8/8/8/8/R4K1R w KQ -", "ERROR-- castling status does not match board position\n", true},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "", false},
      {"4k3/8/8/8/8/8/PPPPPPPP/1NN1K1N1 w - -", "illegal position, too many white knights\n", true},
      {"4k3/8/8/8/8/QQ6/PPPPPPP1/RNBQKBNR w - -", "illegal position, too many white pieces\n", true},
      {"4k3/8/8/8/8/8/8/3KK3 w - -", "illegal position, too many white kings\n", true},
      {"3kk3/8/8/8/8/8/8/4K3 w - -", "illegal position, too many black kings\n", true},
      {"4k3/8/8/8/8/8/8/P3K3 w - -", "illegal position, white pawns on first/eighth rank(s)\n", true},
      {"4k3/8/8/8/8/8/8/p3K3 w - -", "illegal position, black pawns on first/eighth rank(s)\n", true},
      {"4k2R/8/8/8/8/8/8/4K3 w - -", "ERROR side not on move is in check!\n", true},
      {"4k3/8/8/8/8/8/8/4K3P w", "more than 8 squares on one rank\n", true},
      {"44k3/8/8/8/8/8/8/4K3 w", "more than 8 squares on one rank\n", true},
      {"4k3/8/8/8/8/8/8/4K3/8 w", "", false},  // an eighth "/" ends the field
      {"4k3/8/8/8/8/8/8/4K3x w", "", false},   // so does any other character
      {"4k3/8/8/8/8/8/8/3*K3 w", "", false},
  };
  for (const auto& c : cases) {
    search_block* tree = Block();
    testing::internal::CaptureStdout();
    const int taken = SetPositionFromFen(tree, c.fen);
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string fen = c.fen;
    std::string expect = c.messages;
    // Only the placement is echoed, not the later fields. Where the text has no blank, find
    // returns npos and substr yields the whole string.
    if (c.refused) expect += Refused(fen.substr(0, fen.find(' ')));
    EXPECT_EQ(out, expect) << c.fen;
    EXPECT_EQ(taken, c.refused ? 0 : 1) << c.fen;
    // After a refusal the standard array must be in place: White to move, Black's pieces as
    // negative codes, and castling rights 3, which is both sides (1 + 2).
    if (c.refused) {
      EXPECT_EQ(side_to_move, kWhite) << c.fen;
      EXPECT_EQ(tree->position.board[Sq("e1")], kKing) << c.fen;
      EXPECT_EQ(tree->position.board[Sq("d8")], -kQueen) << c.fen;
      EXPECT_EQ(tree->ply_states[0].castle_rights[kWhite], 3) << c.fen;
    }
  }
}

// Checks the optional fields and when an en-passant square is kept. It survives only if the rank
// suits the side to move and an enemy pawn stands ready to capture; otherwise the text is still
// accepted and the square is stored as 0.
TEST(SetPositionFromFen, FieldsAndEnPassantRules) {
  search_block* tree = SetFen("4k3/8/8/8/8/8/8/4K3 w");
  EXPECT_EQ(tree->ply_states[0].castle_rights[kWhite], 0);
  EXPECT_EQ(tree->ply_states[0].castle_rights[kBlack], 0);
  EXPECT_EQ(tree->ply_states[0].ep_square, 0);

  tree = SetFen("4k3/8/8/3pP3/8/8/8/4K3 w - d6");
  EXPECT_EQ(tree->ply_states[0].ep_square, Sq("d6"));
  const uint64_t with_ep = tree->position.hash_key;
  tree = SetFen("4k3/8/8/3pP3/8/8/8/4K3 w - -");
  // The en-passant key is XORed into the hash, so removing it must give the key of the same
  // position without the square.
  EXPECT_EQ(with_ep, tree->position.hash_key ^ enpassant_keys[Sq("d6")]);
  tree = SetFen("4k3/8/8/P2p4/8/8/8/4K3 w - d6");  // no White pawn beside d5
  EXPECT_EQ(tree->ply_states[0].ep_square, 0);
  tree = SetFen("4k3/8/8/3pP3/8/8/8/4K3 b - d6");  // rank 6 only with White to move
  EXPECT_EQ(tree->ply_states[0].ep_square, 0);
  EXPECT_EQ(side_to_move, kBlack);
  tree = SetFen("4k3/8/8/8/3pP3/8/8/4K3 w - e3");  // rank 3 only with Black to move
  EXPECT_EQ(tree->ply_states[0].ep_square, 0);
  tree = SetFen("4k3/8/8/8/3pP3/8/8/4K3 b - e3");
  EXPECT_EQ(tree->ply_states[0].ep_square, Sq("e3"));

  // No Black pawn stands beside e4, so e3 is dropped. The key must then equal that of the "-" text
  // below, or one position would be hashed under two keys.
  tree = SetFen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3");
  EXPECT_EQ(tree->ply_states[0].ep_square, 0);
  const uint64_t dropped = tree->position.hash_key;
  tree = SetFen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -");
  EXPECT_EQ(dropped, tree->position.hash_key);

  tree = SetFen("r3k2r/8/8/8/8/8/8/R3K2R b Kq - 12 40");
  EXPECT_EQ(side_to_move, kBlack);
  // Bit 1 is the king's side and bit 2 the queen's side, so "Kq" gives White 1 and Black 2.
  EXPECT_EQ(tree->ply_states[0].castle_rights[kWhite], 1);
  EXPECT_EQ(tree->ply_states[0].castle_rights[kBlack], 2);
  // The "12" in the text is not taken over; the fifty-move count starts at 0.
  EXPECT_EQ(tree->ply_states[0].fifty_move_count, 0);
}

// The text is split into its fields as the setboard line is: at blanks, tabs, ";" and "=".
TEST(SetPositionFromFen, FieldsSplitAsTheSetboardLine) {
  // The three texts describe one position. The second has leading blanks and mixed separators; the
  // third carries further operations after the en-passant field, which must be ignored.
  search_block* tree = Block();
  for (const char* fen : {"r3k2r/8/8/8/3pP3/8/8/R3K2R b Kq e3", "  r3k2r/8/8/8/3pP3/8/8/R3K2R\tb;Kq=e3;",
                          "r3k2r/8/8/8/3pP3/8/8/R3K2R b Kq e3 bm Qd1; id \"x\";"}) {
    ASSERT_EQ(SetPositionFromFen(tree, fen), 1) << fen;
    EXPECT_EQ(side_to_move, kBlack) << fen;
    EXPECT_EQ(tree->ply_states[0].castle_rights[kWhite], 1) << fen;
    EXPECT_EQ(tree->ply_states[0].castle_rights[kBlack], 2) << fen;
    EXPECT_EQ(tree->ply_states[0].ep_square, Sq("e3")) << fen;
  }
}

TEST(SetPositionFromFen, ClearsGameState) {
  search_block* tree = Block();
  // Each field is given a nonzero value first, so that a zero afterwards proves the set-up cleared
  // it.
  last_mate_score = 32000;
  moves_out_of_book = 4;
  previous_variation.pathl = 5;
  previous_variation.path_depth = 7;
  tree->variations[0].pathl = 3;
  tree->killer_moves[10][0] = 1234;
  tree->repetition_keys[1][3] = 99;
  SetFen("4k3/8/8/8/8/8/8/4K3 w - -");
  EXPECT_EQ(last_mate_score, 0);
  EXPECT_EQ(moves_out_of_book, 0);
  EXPECT_EQ(previous_variation.pathl, 0);
  EXPECT_EQ(previous_variation.path_depth, 0);
  EXPECT_EQ(tree->variations[0].pathl, 0);
  EXPECT_EQ(tree->killer_moves[10][0], 0);
  EXPECT_EQ(tree->repetition_keys[1][3], 0u);
  EXPECT_EQ(tree->repetition_counts[0] + tree->repetition_counts[1], 0);
}

// A stored start text that is refused falls back to the standard array without recursing.
TEST(SetupStartPosition, RefusedStoredTextFallsBackOnce) {
  // Starts from two bare kings, so the 32 men found later can only come from the fallback.
  search_block* tree = SetFen("4k3/8/8/8/8/8/8/4K3 w - -");
  // The fallback must not read this stored text again: it would be refused again and the set-up
  // would call itself without end.
  strcpy(start_position_text, "8/8/8/8/8/8/8/8 w");
  testing::internal::CaptureStdout();
  SetupStartPosition(tree);
  const std::string out = testing::internal::GetCapturedStdout();
  // The text is global. Left in place, it would replace the standard array in later tests.
  start_position_text[0] = 0;
  // Here the whole stored text is echoed, side to move included, unlike the refusals of
  // SetPositionFromFen.
  EXPECT_EQ(out, "illegal position, no white king\nillegal position, no black king\n" +
                     Refused("8/8/8/8/8/8/8/8 w"));
  EXPECT_EQ(tree->position.board[Sq("e8")], -kKing);
  EXPECT_EQ(tree->position.TotalAllPieces, 32);

  // A valid stored text is used as the start position, with three men and Black to move.
  strcpy(start_position_text, "4k3/8/8/8/8/8/8/R3K3 b Q -");
  SetupStartPosition(tree);
  start_position_text[0] = 0;
  EXPECT_EQ(side_to_move, kBlack);
  EXPECT_EQ(tree->position.TotalAllPieces, 3);
  EXPECT_EQ(tree->mobility_sets[3][17], ~0ULL);
}

TEST(PositionRecord, StartPositionFields) {
  search_block* tree = SetFen(std::string(kStart) + " w KQkq -");
  const position_record& p = tree->position;
  EXPECT_EQ(p.material_evaluation, 0);
  EXPECT_EQ(p.TotalAllPieces, 32);
  EXPECT_EQ(p.king_squares[kWhite], Sq("e1"));
  EXPECT_EQ(p.king_squares[kBlack], Sq("e8"));
  for (int c = 0; c < 2; c++) {
    // Slot 0 is not a number of men: 31 matches two knights and two bishops at 3, two rooks at 5
    // and a queen at 9, with pawns and king left out.
    EXPECT_EQ(p.piece_counts[c][0], 31);
    EXPECT_EQ(p.piece_counts[c][kPawn], 8);
    EXPECT_EQ(p.piece_counts[c][kKing], 1);
    // Two rooks and one queen give 4 because the queen counts twice; the minor count of 4 is two
    // knights and two bishops.
    EXPECT_EQ(p.major_count[c], 4);
    EXPECT_EQ(p.minor_count[c], 4);
  }
  // Both colours share one set. The byte 0x89 has bits 0, 3 and 7, the files a, d and h; 0x2C
  // below has bits 2, 3 and 5, the files c, d and f.
  EXPECT_EQ(p.rooks_queens, 0x8900000000000089ULL);
  EXPECT_EQ(p.bishops_queens, 0x2C0000000000002CULL);
  // Rebuilds both keys from the board alone, so a key that has drifted from the pieces is noticed.
  uint64_t key = 0, pawn_key = 0;
  for (int sq = 0; sq < 64; sq++) {
    const int code = p.board[sq];
    if (!code) continue;
    // The first index is the colour, 1 for White, taken from the sign of the piece code; the
    // second is the code without its sign.
    key ^= zobrist_keys[code > 0][code > 0 ? code : -code][sq];
    if (code == kPawn || code == -kPawn) pawn_key ^= zobrist_keys[code > 0][kPawn][sq];
  }
  EXPECT_EQ(p.hash_key, key);  // no castling or en-passant key in the start position
  EXPECT_EQ(p.pawn_hash_key, pawn_key);
}

// Pins sample keys to fixed numbers, then checks the tables as a whole: zeros only where a key has
// no use, no duplicates, and a balanced top bit. A repeated key would let different positions
// cancel to the same hash.
TEST(ZobristKeys, FixedRowsAndZeroRows) {
  EXPECT_EQ(zobrist_keys[kWhite][kPawn][Sq("e2")], 0x6E3060C4BBED7FEEULL);
  EXPECT_EQ(zobrist_keys[kWhite][kKing][Sq("e1")], 0xECB6D461DD6C8568ULL);
  EXPECT_EQ(zobrist_keys[kBlack][kKing][Sq("e8")], 0x9B7A5005D064DD92ULL);
  EXPECT_EQ(enpassant_keys[Sq("e3")], 0x0BB57340632EC140ULL);
  EXPECT_EQ(castle_keys[kBlack][0], 0x557723689550B69BULL);
  EXPECT_EQ(castle_keys[kBlack][1], 0xC7BEDAB779D5361BULL);
  EXPECT_EQ(castle_keys[kWhite][0], 0xA92C541EFA336C6CULL);
  EXPECT_EQ(castle_keys[kWhite][1], 0x3BB70E80435E60B7ULL);
  std::set<uint64_t> seen;
  for (int c = 0; c < 2; c++)
    for (int kind = 0; kind < 7; kind++)
      for (int sq = 0; sq < 64; sq++) {
        const uint64_t k = zobrist_keys[c][kind][sq];
        // Kind 0 is the empty square, and pawns cannot stand on the first or last rank, so these
        // entries stay 0.
        const bool zero = kind == 0 || (kind == kPawn && (sq < 8 || sq >= 56));
        EXPECT_EQ(k == 0, zero) << c << " " << kind << " " << sq;
        if (k) {
          EXPECT_TRUE(seen.insert(k).second);
        }
      }
  // Runs to 64 inclusive: the table has an entry beyond the board, and it must be 0.
  for (int sq = 0; sq <= 64; sq++) {
    // Ranks count from 0 here, so 2 and 5 are the third and sixth ranks, where an en-passant
    // square can lie.
    const bool used = sq < 64 && (RankOf(sq) == 2 || RankOf(sq) == 5);
    EXPECT_EQ(enpassant_keys[sq] != 0, used) << sq;
    if (enpassant_keys[sq]) {
      EXPECT_TRUE(seen.insert(enpassant_keys[sq]).second);
    }
  }
  // The set holds 736 piece keys and 16 en-passant keys, 752 in all, so between 301 and 450 of
  // them must have the top bit set.
  int high_bits = 0;
  for (uint64_t k : seen) high_bits += static_cast<int>(k >> 63);
  EXPECT_GT(high_bits, static_cast<int>(seen.size()) * 4 / 10);
  EXPECT_LT(high_bits, static_cast<int>(seen.size()) * 6 / 10);
}

// A right still held adds nothing to the key; each lost one XORs its own in. Index 0 is the king's
// side and index 1 the queen's side, as the text "Kkq" lacks only White's queen's side.
TEST(ZobristKeys, LostRightsEnterTheKey) {
  search_block* tree = SetFen(std::string(kStart) + " w KQkq -");
  const uint64_t start_key = tree->position.hash_key;
  tree = SetFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w kq -");
  EXPECT_EQ(tree->position.hash_key, start_key ^ castle_keys[kWhite][0] ^ castle_keys[kWhite][1]);
  tree = SetFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w Kkq -");
  EXPECT_EQ(tree->position.hash_key, start_key ^ castle_keys[kWhite][1]);
}

TEST(CheckPositionConsistency, PassesAndReportsACorruptField) {
  search_block* tree = SetFen(std::string(kStart) + " w KQkq -");
  CheckPositionConsistency(tree, 0, 0, "test");  // returns
  // EXPECT_EXIT runs its block in a child process, so the damage does not reach this process and
  // the next block starts from a sound position. The empty pattern accepts whatever is written to
  // stderr.
  EXPECT_EXIT(
      {
        tree->position.material_evaluation = 7;
        CheckPositionConsistency(tree, 0, 0, "Main(1)");
      },
      testing::ExitedWithCode(1), "");
  EXPECT_EXIT(
      {
        tree->position.hash_key ^= 1;
        CheckPositionConsistency(tree, 0, 0, "Main(1)");
      },
      testing::ExitedWithCode(1), "");
}

TEST(PrintBoard, StartDiagram) {
  search_block* tree = SetFen(std::string(kStart) + " w KQkq -");
  char* text = nullptr;
  size_t size = 0;
  FILE* stream = open_memstream(&text, &size);
  PrintBoard(stream, tree->position);
  // Closing the stream brings text and size up to date; they must not be read before it. The
  // buffer then belongs to the test, which frees it at the end.
  fclose(stream);
  const std::string rule = "       +---+---+---+---+---+---+---+---+\n";
  std::string expect = "\n" + rule;
  expect += "    8  |<R>|<N>|<B>|<Q>|<K>|<B>|<N>|<R>|\n" + rule;
  expect += "    7  |<P>|<P>|<P>|<P>|<P>|<P>|<P>|<P>|\n" + rule;
  for (int rank = 6; rank >= 3; rank--) {
    expect += "    " + std::to_string(rank) + "  ";
    // Dots mark the dark squares, where rank and file counted from 0 are both even or both odd: b6
    // is file 1, rank 5, so it gets a dot.
    for (int file = 0; file < 8; file++) expect += (rank - 1) % 2 == file % 2 ? "| . " : "|   ";
    expect += "|\n" + rule;
  }
  expect += "    2  |-P-|-P-|-P-|-P-|-P-|-P-|-P-|-P-|\n" + rule;
  expect += "    1  |-R-|-N-|-B-|-Q-|-K-|-B-|-N-|-R-|\n" + rule;
  expect += "         a   b   c   d   e   f   g   h\n\n";
  EXPECT_EQ(std::string(text, size), expect);
  free(text);
}

}  // namespace
