/*
 * Plays moves through MakeMove, UnmakeMove and MakeGameMove and checks that the fields they update
 * step by step still agree with the board. ExpectMatchesRebuild is the common check: the
 * hand-written cases pair it with exact values for single rules, and the random playouts add a
 * separate reference mover as judge of the board itself. A search move at ply n starts from the
 * state at n and leaves its result at n + 1, so a check after a make looks one ply higher, while a
 * check after an unmake looks at the move's own ply. Game moves keep their state at ply 0.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "tests/support/engine_setup.h"
#include "tests/support/reference_mover.h"

using testing_support::Legal;
using testing_support::Move;
using testing_support::SetFen;
using testing_support::Sq;

namespace {

// Every field of the position derived afresh from the board and the ply state, by the test's own
// loops; only the key table is shared with the engine.
void ExpectMatchesRebuild(const search_block* tree, int ply, const std::string& where) {
  const position_record& p = tree->position;
  // Both tables are indexed by piece kind, 1 for a pawn up to 6 for a king. The values must equal
  // the engine's own, so a change of piece values there has to be repeated here.
  static const int kValues[7] = {0, 100, 325, 325, 500, 970, 40000};
  static const int kUnits[7] = {0, 0, 3, 3, 5, 9, 0};
  bitboard sets[2][7] = {};
  int counts[2][7] = {}, material = 0, total = 0;
  uint64_t key = 0, pawn_key = 0;
  for (int sq = 0; sq < 64; sq++) {
    const int code = p.board[sq];
    if (!code) continue;
    // Board codes are signed, positive for White and negative for Black: -4 gives c = 0 and kind =
    // 4, a black rook.
    const int c = code > 0, kind = code > 0 ? code : -code;
    sets[c][kind] |= 1ULL << sq;
    // Slot 0 of each side gathers all its pieces, as in side_bitboards.
    sets[c][0] |= 1ULL << sq;
    counts[c][kind]++;
    material += c ? kValues[kind] : -kValues[kind];
    total++;
    key ^= zobrist_keys[c][kind][sq];
    if (kind == kPawn) pawn_key ^= zobrist_keys[c][kind][sq];
  }
  const ply_state& state = tree->ply_states[ply];
  // Square 0 means that no en passant capture is possible. The value is free for this because a
  // real target square lies on the third or sixth rank, never on a1.
  if (state.ep_square) key ^= enpassant_keys[state.ep_square];
  for (int c = 0; c < 2; c++) {
    // A negative value marks a side that has castled and counts as no rights. A castle key is
    // mixed in when its right is missing, not when it is held, so a position with all four rights
    // contains no castle key.
    const int rights = state.castle_rights[c] > 0 ? state.castle_rights[c] : 0;
    if (!(rights & 1)) key ^= castle_keys[c][0];
    if (!(rights & 2)) key ^= castle_keys[c][1];
  }
  for (int c = 0; c < 2; c++) {
    for (int kind = 0; kind < 7; kind++) ASSERT_EQ(p.side_bitboards[c][kind], sets[c][kind]) << where;
    for (int kind = 1; kind < 7; kind++) ASSERT_EQ(p.piece_counts[c][kind], counts[c][kind]) << where;
    int units = 0;
    // Pawns and kings are left out of this weighted count. A full starting set gives 2*3 + 2*3 +
    // 2*5 + 9 = 31.
    for (int kind = 2; kind < 6; kind++) units += kUnits[kind] * counts[c][kind];
    ASSERT_EQ(p.piece_counts[c][0], units) << where;
    // A queen counts as two majors, so the starting set has 2 + 2 = 4.
    ASSERT_EQ(p.major_count[c], counts[c][kRook] + 2 * counts[c][kQueen]) << where;
    ASSERT_EQ(p.minor_count[c], counts[c][kKnight] + counts[c][kBishop]) << where;
    // __builtin_ctzll is undefined for zero, so both sides need a king in any position given to
    // this check.
    ASSERT_EQ(p.king_squares[c], __builtin_ctzll(sets[c][kKing])) << where;
  }
  // These two sets mix both colours, and a queen belongs to each of them.
  ASSERT_EQ(p.rooks_queens, sets[0][4] | sets[0][5] | sets[1][4] | sets[1][5]) << where;
  ASSERT_EQ(p.bishops_queens, sets[0][3] | sets[0][5] | sets[1][3] | sets[1][5]) << where;
  ASSERT_EQ(p.material_evaluation, material) << where;
  ASSERT_EQ(p.TotalAllPieces, total) << where;
  ASSERT_EQ(p.hash_key, key) << where;
  ASSERT_EQ(p.pawn_hash_key, pawn_key) << where;
}

void ExpectSameBoard(const search_block* tree, const reference::Position& ref, const std::string& where) {
  // Both boards use the same signed codes and square numbering, so they compare without
  // translation.
  for (int sq = 0; sq < 64; sq++) ASSERT_EQ(tree->position.board[sq], ref.board[sq]) << where << " square " << sq;
}

// The reference mover gets only the squares and the promotion piece; the moving and captured
// pieces stored in the packed move are not passed on.
reference::Move ToReference(packed_move m) { return {MoveFrom(m), MoveTo(m), MovePromote(m)}; }

// Random games from several positions, descending to ply 40 and coming back: after every make
// and unmake the fields equal a rebuild, the board equals the reference mover's board, and the
// way back restores every state exactly.
TEST(MakeMove, RandomPlayoutsMatchARebuildAfterEveryStep) {
  const char* const starts[] = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
      "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -",
      "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - -",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
  };
  // A fixed seed gives the same games on each run, so a failure can be reproduced.
  std::mt19937 random(20240601);
  for (const char* fen : starts) {
    for (int game = 0; game < 40; game++) {
      search_block* tree = SetFen(fen);
      reference::Position ref;
      ASSERT_TRUE(reference::FromFen(fen, &ref));
      std::vector<packed_move> line;
      int wtm = side_to_move;
      for (int ply = 1; ply < 40; ply++) {
        const std::vector<packed_move> moves = Legal(tree, ply, wtm);
        // The counts are compared before the test for an empty list, so both generators must also
        // agree on mate and stalemate.
        ASSERT_EQ(moves.size(), reference::LegalMoves(ref).size()) << fen << " ply " << ply;
        if (moves.empty()) break;
        const packed_move m = moves[random() % moves.size()];
        position_record saved = tree->position;
        MakeMove(tree, ply, m, wtm);
        line.push_back(m);
        ref = reference::Play(ref, ToReference(m));
        const std::string where = std::string(fen) + " ply " + std::to_string(ply) + " move " +
                                  std::to_string(MoveFrom(m)) + "-" + std::to_string(MoveTo(m));
        ExpectMatchesRebuild(tree, ply + 1, where);
        ExpectSameBoard(tree, ref, where);
        // Taking the move back at once tests a single unmake byte for byte. The move is then made
        // again to go on, and the checks after later moves and on the way back cover this second
        // make.
        UnmakeMove(tree, ply, m, wtm);
        ASSERT_EQ(memcmp(&saved, &tree->position, sizeof saved), 0) << where;
        MakeMove(tree, ply, m, wtm);
        wtm ^= 1;
      }
      for (int ply = static_cast<int>(line.size()); ply >= 1; ply--) {
        // The side flips before the unmake because UnmakeMove wants the side that made the move.
        // Plies start at 1 and the vector at 0, so ply 1 takes back line[0].
        wtm ^= 1;
        UnmakeMove(tree, ply, line[ply - 1], wtm);
        ExpectMatchesRebuild(tree, ply, std::string(fen) + " unmaking ply " + std::to_string(ply));
      }
      // Search moves leave the game's repetition lists alone; only the game moves tested further
      // down add to them.
      EXPECT_EQ(tree->repetition_counts[0] + tree->repetition_counts[1], 0);
    }
  }
}

TEST(MakeMove, EnPassantSquareOnlyWithAnEnemyPawnBeside) {
  search_block* tree = SetFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
  const uint64_t before = tree->position.hash_key;
  const packed_move e4 = Move(Sq("e2"), Sq("e4"), kPawn);
  MakeMove(tree, 1, e4, kWhite);
  // No black pawn stands on d4 or f4, so the double step sets no target and the key changes by the
  // two pawn squares alone.
  EXPECT_EQ(tree->ply_states[2].ep_square, 0);
  EXPECT_EQ(tree->position.hash_key,
            before ^ zobrist_keys[kWhite][kPawn][Sq("e2")] ^ zobrist_keys[kWhite][kPawn][Sq("e4")]);
  UnmakeMove(tree, 1, e4, kWhite);

  tree = SetFen("4k3/8/8/8/3p4/8/4P3/4K3 w - -");
  MakeMove(tree, 1, e4, kWhite);
  // With a black pawn on d4 the same move does set the target behind the pawn, and its key enters
  // the hash.
  EXPECT_EQ(tree->ply_states[2].ep_square, Sq("e3"));
  ExpectMatchesRebuild(tree, 2, "e4 beside d4");
  // The captured piece is given as a pawn although e3 is empty; the pawn that disappears is the
  // one on e4.
  const packed_move take = Move(Sq("d4"), Sq("e3"), kPawn, kPawn);
  MakeMove(tree, 2, take, kBlack);
  EXPECT_EQ(tree->position.board[Sq("e4")], 0);
  EXPECT_EQ(tree->ply_states[3].ep_square, 0);
  ExpectMatchesRebuild(tree, 3, "dxe3 en passant");
  UnmakeMove(tree, 2, take, kBlack);
  ExpectMatchesRebuild(tree, 2, "dxe3 taken back");
}

TEST(MakeMove, CastlingRightsAndKeys) {
  search_block* tree = SetFen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq -");
  const uint64_t start = tree->position.hash_key;
  // The move is made at ply 3, so that ply needs the root's state before MakeMove can build ply 4
  // from it.
  tree->ply_states[3] = tree->ply_states[0];
  const packed_move castle = Move(Sq("e1"), Sq("g1"), kKing);
  MakeMove(tree, 3, castle, kWhite);
  EXPECT_EQ(tree->ply_states[4].castle_rights[kWhite], -3);
  EXPECT_EQ(tree->position.board[Sq("f1")], kRook);
  EXPECT_EQ(tree->position.board[Sq("h1")], 0);
  ExpectMatchesRebuild(tree, 4, "O-O at ply 3");
  // King and rook each leave one square and enter another, and both lost rights add their keys:
  // six changes in all.
  EXPECT_EQ(tree->position.hash_key,
            start ^ zobrist_keys[kWhite][kKing][Sq("e1")] ^ zobrist_keys[kWhite][kKing][Sq("g1")] ^
                zobrist_keys[kWhite][kRook][Sq("h1")] ^ zobrist_keys[kWhite][kRook][Sq("f1")] ^
                castle_keys[kWhite][0] ^ castle_keys[kWhite][1]);
  UnmakeMove(tree, 3, castle, kWhite);

  // A game move turns the castled side's rights into 0.
  MakeGameMove(tree, castle, kWhite);
  EXPECT_EQ(tree->ply_states[0].castle_rights[kWhite], 0);
  EXPECT_EQ(tree->ply_states[0].castle_rights[kBlack], 3);
  ExpectMatchesRebuild(tree, 0, "O-O as a game move");

  // Taking a rook on its corner removes that right of the opponent and adds its key.
  tree = SetFen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq -");
  const uint64_t key = tree->position.hash_key;
  const packed_move take = Move(Sq("h1"), Sq("h8"), kRook, kRook);
  MakeMove(tree, 1, take, kWhite);
  // Rights are bits, 1 for the h-file rook and 2 for the a-file rook. Black loses a rook on h8 and
  // White's own rook leaves h1, so both sides go from 3 to 2.
  EXPECT_EQ(tree->ply_states[2].castle_rights[kBlack], 2);
  EXPECT_EQ(tree->ply_states[2].castle_rights[kWhite], 2);
  EXPECT_EQ(tree->position.hash_key,
            key ^ zobrist_keys[kWhite][kRook][Sq("h1")] ^ zobrist_keys[kWhite][kRook][Sq("h8")] ^
                zobrist_keys[kBlack][kRook][Sq("h8")] ^ castle_keys[kBlack][0] ^ castle_keys[kWhite][0]);
  // Back to the starting position, so that key is again the right base for the king step.
  UnmakeMove(tree, 1, take, kWhite);

  // A king move drops both rights and adds both keys.
  const packed_move step = Move(Sq("e1"), Sq("e2"), kKing);
  MakeMove(tree, 1, step, kWhite);
  EXPECT_EQ(tree->ply_states[2].castle_rights[kWhite], 0);
  EXPECT_EQ(tree->position.hash_key,
            key ^ zobrist_keys[kWhite][kKing][Sq("e1")] ^ zobrist_keys[kWhite][kKing][Sq("e2")] ^
                castle_keys[kWhite][0] ^ castle_keys[kWhite][1]);
  UnmakeMove(tree, 1, step, kWhite);
}

TEST(MakeMove, PromotionByCapture) {
  search_block* tree = SetFen("1r2k3/P7/8/8/8/8/8/4K3 w - -");
  const packed_move promote = Move(Sq("a7"), Sq("b8"), kPawn, kRook, kKnight);
  MakeMove(tree, 1, promote, kWhite);
  // The pawn turns into a minor piece and Black's only rook goes, so the four pieces on the board
  // become three.
  EXPECT_EQ(tree->position.minor_count[kWhite], 1);
  EXPECT_EQ(tree->position.major_count[kBlack], 0);
  EXPECT_EQ(tree->position.TotalAllPieces, 3);
  EXPECT_EQ(tree->position.board[Sq("b8")], kKnight);
  ExpectMatchesRebuild(tree, 2, "axb8=N");
  UnmakeMove(tree, 1, promote, kWhite);
  ExpectMatchesRebuild(tree, 1, "axb8=N taken back");

  tree = SetFen("1r2k3/P7/8/8/8/8/8/4K3 w - -");
  const packed_move queen = Move(Sq("a7"), Sq("b8"), kPawn, kRook, kQueen);
  MakeMove(tree, 1, queen, kWhite);
  // A new queen must appear in both slider sets and count as two majors, which the knight case
  // does not reach.
  ExpectMatchesRebuild(tree, 2, "axb8=Q");
  UnmakeMove(tree, 1, queen, kWhite);
  ExpectMatchesRebuild(tree, 1, "axb8=Q taken back");
}

TEST(MakeGameMove, RepetitionLists) {
  search_block* tree = SetFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
  MakeGameMove(tree, Move(Sq("g1"), Sq("f3"), kKnight), kWhite);
  MakeGameMove(tree, Move(Sq("g8"), Sq("f6"), kKnight), kBlack);
  // Each game move adds one key to the list of the side that moved.
  EXPECT_EQ(tree->repetition_counts[kWhite], 1);
  EXPECT_EQ(tree->repetition_counts[kBlack], 1);
  MakeGameMove(tree, Move(Sq("e2"), Sq("e4"), kPawn), kWhite);
  // A pawn move cannot be undone by later play, so no earlier position can return and both lists
  // are emptied.
  EXPECT_EQ(tree->repetition_counts[kWhite] + tree->repetition_counts[kBlack], 0);

  // A long reversible stretch keeps only the newest keys, so the lists never overflow.
  tree = SetFen("4k3/8/8/8/8/8/8/4K2N w - -");
  // The arrays are indexed by side, Black at 0 and White at 1. Four moves, two out and two back,
  // restore the starting position.
  const packed_move there[2] = {Move(Sq("e8"), Sq("d8"), kKing), Move(Sq("h1"), Sq("g3"), kKnight)};
  const packed_move back[2] = {Move(Sq("d8"), Sq("e8"), kKing), Move(Sq("g3"), Sq("h1"), kKnight)};
  uint64_t newest = 0;
  for (int i = 0; i < 300; i++) {
    const packed_move* moves = (i % 4 < 2) ? there : back;
    const int wtm = i % 2 == 0 ? kWhite : kBlack;
    // The stored key is the one before White's move, so it is read before the move is made.
    if (wtm == kWhite) newest = tree->position.hash_key;
    MakeGameMove(tree, moves[wtm], wtm);
    ASSERT_LE(tree->repetition_counts[wtm], kGameRepetitionKeep);
  }
  EXPECT_EQ(tree->repetition_counts[kWhite], kGameRepetitionKeep);
  // Older keys drop out at the front, which leaves the latest in the last slot.
  EXPECT_EQ(tree->repetition_keys[kWhite][kGameRepetitionKeep - 1], newest);
  // After 300 reversible moves the counter stands at its cap instead of growing on.
  EXPECT_EQ(tree->ply_states[0].fifty_move_count, kFiftyMoveCountCap);
  ExpectMatchesRebuild(tree, 0, "after the reversible stretch");
}

}  // namespace
