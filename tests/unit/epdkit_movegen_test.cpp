// EPD Kit move generation: leaf counts against published figures and against the engine, the
// flags that SAN needs, castling, promotions, playing and taking back moves.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/support/engine_setup.h"
#include "tests/support/epdkit_setup.h"

using kit_support::FrameMove;
using kit_support::FreshKit;
using kit_support::San;
using kit_support::SetKit;
using kit_support::Square;

namespace {

// Checks the kit's move generator in two ways: whole trees of moves are counted and compared with
// fixed figures and with the engine's own count, and single positions are examined move by move.
// The board, environment, current frame and stacks are globals shared by every test, so each test,
// or each table row, begins with FreshKit and then loads its position with SetKit. Playing a move
// changes those globals, and taking it back must restore them exactly. Squares are numbered from
// a1 = 0 along the ranks, so e1 is 4, e4 is 28 and e8 is 60.
constexpr const char* kStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";
constexpr const char* kKiwipete = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -";
constexpr const char* kRookEndgame = "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -";

// Resets the kit before loading the position, so one row's stacks and clocks cannot reach the
// next. A position that fails to load is reported, but the count still runs on whatever board the
// kit then holds.
uint64_t KitLeaves(const char* epd, int depth) {
  FreshKit();
  EXPECT_TRUE(SetKit(epd)) << epd;
  return EPDEnumerate(static_cast<int16_t>(depth));
}

// The engine's counterpart to KitLeaves. CountPerft starts at ply 1 and adds into the global
// perft_total, so the ply's move list must first point at the start of the buffer and the total
// must be zeroed; otherwise a second call would include the first one's leaves.
uint64_t EngineLeaves(const char* fen, int depth) {
  search_block* tree = testing_support::SetFen(fen);
  tree->move_bounds[1] = tree->move_buffer;
  perft_total = 0;
  CountPerft(tree, 1, depth, side_to_move);
  return perft_total;
}

// Depth 0 counts the position itself as one leaf; depth 1 gives the number of legal moves, 20 from
// the initial position.
TEST(KitEnumerate, MatchesPublishedCounts) {
  const struct {
    const char* epd;
    int depth;
    uint64_t leaves;
  } cases[] = {
      {kStart, 0, 1},          {kStart, 1, 20},          {kStart, 2, 400},
      {kStart, 3, 8902},       {kStart, 4, 197281},      {kKiwipete, 1, 48},
      {kKiwipete, 2, 2039},    {kKiwipete, 3, 97862},    {kRookEndgame, 1, 14},
      {kRookEndgame, 2, 191},  {kRookEndgame, 3, 2812},  {kRookEndgame, 4, 43238},
  };
  for (const auto& c : cases) EXPECT_EQ(KitLeaves(c.epd, c.depth), c.leaves) << c.epd << " " << c.depth;
  // Enumeration plays and takes back every move it counts, so the last run must end at the root.
  EXPECT_EQ(kit_ply, 0);
}

// The kit and the engine count the same leaves, also where castling through check, en passant
// exposing the king, promotions and pins decide.
TEST(KitEnumerate, AgreesWithTheEngine) {
  // In the row with c6 as target, b5xc6 takes both pawns off the fifth rank and opens it from the
  // rook on h5 to the king on a5. The capture is therefore illegal, although neither pawn is
  // pinned on its own.
  const struct {
    const char* epd;
    int depth;
  } cases[] = {
      {kStart, 3},
      {kKiwipete, 3},
      {kRookEndgame, 4},
      {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -", 3},
      {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ -", 3},
      {"r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - -", 3},
      {"n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - -", 3},
      {"8/8/8/KPp4r/8/8/8/4k3 w - c6", 4},
      {"4k3/8/8/2KPp2r/8/8/8/8 w - e6", 4},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", 3},
      {"8/8/1k6/8/2pP4/8/8/4K2Q b - d3", 4},
  };
  for (const auto& c : cases)
    EXPECT_EQ(KitLeaves(c.epd, c.depth), EngineLeaves(c.epd, c.depth)) << c.epd;
}

TEST(KitStartup, InitialPositionAndItsMoves) {
  FreshKit();
  EXPECT_EQ(kit_environment.active_colour, kKitWhite);
  EXPECT_EQ(kit_environment.castling, 15);
  EXPECT_EQ(kit_environment.ep_target, -1);
  EXPECT_EQ(kit_environment.halfmove_clock, 0);
  EXPECT_EQ(kit_environment.fullmove_number, 1);
  EXPECT_EQ(kit_environment.white_king_square, 4);
  EXPECT_EQ(kit_environment.black_king_square, 60);
  EXPECT_EQ(kit_ply, 0);
  ASSERT_EQ(EPDLegalMoveCount(), 20);
  // Exact equality: no first move gives check, and no two men of a kind reach the same square, so
  // nothing but the played flag may be set.
  for (int i = 0; i < 20; i++) EXPECT_EQ(EPDLegalMoveAt(i)->flags, kKitPlayed);
  EXPECT_EQ(EPDLegalMoveAt(20), nullptr);
  // Codes: the empty square has no side and kind 6; every board cell is inside the frame.
  EXPECT_EQ(colour_of_code[kKitEmpty], kKitNoColour);
  EXPECT_EQ(kind_of_code[kKitEmpty], 6);
  for (int square = 0; square < 64; square++) EXPECT_EQ(edge_board[EdgeIndex(square)], kKitEmpty);
  // The 64 squares lie inside a larger array of 256 cells. The remaining 192 must all carry the
  // off-board code, so that a step over the edge is recognised by the cell it lands on.
  int off = 0;
  for (int16_t cell : edge_board) off += cell == kKitOffBoard;
  EXPECT_EQ(off, 256 - 64);
}

TEST(KitExecute, DoubleStepSetsTheEnPassantSquareAndRetractRestores) {
  FreshKit();
  int16_t board[64];
  memcpy(board, kit_board, sizeof board);
  const EPDEnvironment before = kit_environment;
  // A copy, not the pointer: the frame is replaced by the next EPDGenerate, while this move is
  // still needed for the comparison at the end.
  EPDMove e4 = *FrameMove("e2", "e4");
  EPDExecuteUpdate(&e4);
  EXPECT_EQ(kit_environment.ep_target, 20);  // e3, although no black pawn can take
  EXPECT_EQ(kit_environment.active_colour, kKitBlack);
  EXPECT_EQ(kit_environment.halfmove_clock, 0);
  // The move number rises only after Black's move, so it is still 1 here and becomes 2 after Nf6.
  EXPECT_EQ(kit_environment.fullmove_number, 1);
  EXPECT_EQ(kit_ply, 1);
  EXPECT_EQ(current_frame.move_count, 20);  // still the parent's frame
  // EPDExecuteUpdate plays the move without generating replies. Until this call the frame holds
  // White's moves, and g8-f6 could not be found in it.
  EPDGenerate();
  EPDMove nf6 = *FrameMove("g8", "f6");
  EPDExecuteUpdate(&nf6);
  EXPECT_EQ(kit_environment.fullmove_number, 2);
  EXPECT_EQ(kit_environment.halfmove_clock, 1);
  EPDRetractAll();
  EXPECT_EQ(kit_ply, 0);
  EXPECT_EQ(memcmp(board, kit_board, sizeof board), 0);
  EXPECT_EQ(memcmp(&before, &kit_environment, sizeof before), 0);
  EXPECT_EQ(current_frame.move_count, 20);
  // Retraction brings back the parent's frame together with the move that was played from it, not
  // just its move list.
  EXPECT_TRUE(EPDSameMove(current_frame.current_move, &e4));
}

// Every move of a position played and taken back leaves board and environment as they were;
// castling moves king and rook, en passant removes the pawn passed by.
TEST(KitExecute, SpecialMovesAndTheirRetraction) {
  // The expected texts also check the castling rights. Ra1xa8 costs White the queen side because
  // the rook left a1 and Black the queen side because the a8 rook is gone, leaving Kk; the
  // promotion on h1 takes away White's K.
  const struct {
    const char* epd;
    const char* from;
    const char* to;
    const char* after;
  } cases[] = {
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "e1", "g1", "r3k2r/8/8/8/8/8/8/R4RK1 b kq -"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "e1", "c1", "r3k2r/8/8/8/8/8/8/2KR3R b kq -"},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", "e8", "g8", "r4rk1/8/8/8/8/8/8/R3K2R w KQ -"},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", "e8", "c8", "2kr3r/8/8/8/8/8/8/R3K2R w KQ -"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "a1", "a8", "R3k2r/8/8/8/8/8/8/4K2R b Kk -"},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6", "e5", "d6", "4k3/8/3P4/8/8/8/8/4K3 b - -"},
      {"4k3/8/8/8/3Pp3/8/8/4K3 b - d3", "e4", "d3", "4k3/8/8/8/8/3p4/8/4K3 w - -"},
      {"4k3/8/8/8/8/8/6p1/4K2R b K -", "g2", "h1", "4k3/8/8/8/8/8/8/4K2q w - -"},
  };
  for (const auto& c : cases) {
    FreshKit();
    ASSERT_TRUE(SetKit(c.epd)) << c.epd;
    int16_t board[64];
    memcpy(board, kit_board, sizeof board);
    const EPDEnvironment before = kit_environment;
    // With -1 the search is not tied to one kind of move, so the same call finds castling, en
    // passant and ordinary moves. For g2-h1 it finds a promotion, and the queen is then asked for
    // by kind.
    EPDMove* move = FrameMove(c.from, c.to, -1);
    // The queen promotion is the last of the four.
    if (move && move->special >= kKitPromoteKnight) move = FrameMove(c.from, c.to, kKitPromoteQueen);
    ASSERT_NE(move, nullptr) << c.epd << " " << c.from << c.to;
    // EPDExecute leaves recording the move in the frame to its caller, unlike EPDExecuteUpdate.
    // EPDRetractCurrent takes no argument, so the move to undo has to come from the kit's own
    // state.
    current_frame.current_move = move;
    EPDExecute(move);
    char* text = EPDKitPositionText();
    EXPECT_STREQ(text, c.after) << c.epd;
    EPDMemoryRelease(text);
    EPDRetractCurrent();
    EXPECT_EQ(memcmp(board, kit_board, sizeof board), 0) << c.epd;
    EXPECT_EQ(memcmp(&before, &kit_environment, sizeof before), 0) << c.epd;
  }
}

TEST(KitGenerate, CastlingNeedsSafeAndEmptySquares) {
  // The generator looks at the rights, the squares between and the attacks, not at the rooks. The
  // last row therefore still yields both castling moves; a right without its rook is refused by
  // EPDIsLegalPosition instead.
  const struct {
    const char* epd;
    bool king_side, queen_side;
  } cases[] = {
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", true, true},
      {"4k3/8/8/8/8/8/5r2/R3K2R w KQ -", false, true},    // f1 attacked
      {"4k3/8/8/8/8/8/6r1/R3K2R w KQ -", false, true},    // g1 attacked
      {"4k3/8/8/8/8/8/4r3/R3K2R w KQ -", false, false},   // in check
      {"4k3/8/8/8/8/8/3r4/R3K2R w KQ -", true, false},    // d1 attacked
      {"4k3/8/8/8/8/8/1r6/R3K2R w KQ -", true, true},     // b1 attacked: the king does not cross it
      {"4k3/8/8/8/8/8/8/RN2K1NR w KQ -", false, false},   // b1 and g1 occupied
      {"4k3/8/8/8/8/8/8/4K3 w KQ -", true, true},         // the rights stand for the rooks
  };
  for (const auto& c : cases) {
    FreshKit();
    ASSERT_TRUE(SetKit(c.epd));
    EXPECT_EQ(FrameMove("e1", "g1", kKitCastleKingSide) != nullptr, c.king_side) << c.epd;
    EXPECT_EQ(FrameMove("e1", "c1", kKitCastleQueenSide) != nullptr, c.queen_side) << c.epd;
  }
}

TEST(KitGenerate, PromotionsInKindOrder) {
  FreshKit();
  ASSERT_TRUE(SetKit("3r3k/4P3/8/8/8/8/8/K7 w - -"));
  EPDGeneratePL();
  std::string order;
  for (int i = 0; i < current_frame.move_count; i++) {
    const EPDMove& m = current_frame.first_move[i];
    if (m.moving_piece == kKitWhitePawn)
      order += std::to_string(m.to_square) + ":" + std::to_string(m.special) + " ";
  }
  // The step to e8 (60) comes before the capture on d8 (59), and for each target the kinds rise
  // from 4 to 7, with the queen last.
  EXPECT_EQ(order, "60:4 60:5 60:6 60:7 59:4 59:5 59:6 59:7 ");
}

// A white pawn on a8 and a black pawn on h1 have no rank ahead of them. They must yield no moves
// rather than step off the board, which leaves only king moves for either side.
TEST(KitGenerate, PawnOnItsLastRankAndMissingKings) {
  FreshKit();
  ASSERT_TRUE(SetKit("P3k3/8/8/8/8/8/8/4K2p w - -"));
  for (int i = 0; i < current_frame.move_count; i++)
    EXPECT_EQ(current_frame.first_move[i].moving_piece, kKitWhiteKing);
  ASSERT_TRUE(SetKit("P3k3/8/8/8/8/8/8/4K2p b - -"));
  for (int i = 0; i < current_frame.move_count; i++)
    EXPECT_EQ(current_frame.first_move[i].moving_piece, kKitBlackKing);
  // Without a king the side is never in check and none of its moves is illegal.
  ASSERT_TRUE(SetKit("4k3/8/8/8/8/8/8/R7 w - -"));
  EXPECT_EQ(kit_environment.white_king_square, -1);
  EXPECT_EQ(EPDSideToMoveInCheck(), 0);
  // The rook on a1 has seven squares along the rank and seven up the file.
  EXPECT_EQ(EPDLegalMoveCount(), 14);
  // A missing king has square -1, which must count as not attacked; it must not be used as a board
  // index.
  EXPECT_EQ(EPDSquareAttacked(kKitBlack, -1), 0);
}

// The SAN flags of a legal frame: played, check, mate, stalemate, and the from-square parts.
TEST(KitGenerate, SanFlags) {
  // With knights on b1, b3 and f3 all reaching d2, b3 shares its file with b1 and its rank with f3
  // and needs both parts. The b1 knight shares only its file, so the rank is enough; f3 stands
  // alone on its file, so the file is enough.
  const struct {
    const char* epd;
    const char* from;
    const char* to;
    int flags;
  } cases[] = {
      {"6k1/5ppp/8/8/8/8/8/R5K1 w - -", "a1", "a8", kKitPlayed | kKitCheck | kKitMate},
      {"6k1/5ppp/8/8/8/8/8/R5K1 w - -", "a1", "a7", kKitPlayed},
      {"4k3/8/8/8/8/8/8/R3K3 w - -", "a1", "a8", kKitPlayed | kKitCheck},
      {"k7/8/8/1Q6/8/8/8/7K w - -", "b5", "b6", kKitPlayed | kKitStalemate | kKitStalemateMark},
      {"4k3/8/8/8/8/5N2/8/1N2K3 w - -", "b1", "d2", kKitPlayed | kKitNeedsFile},
      {"4k3/8/8/8/8/5N2/8/1N2K3 w - -", "f3", "d2", kKitPlayed | kKitNeedsFile},
      {"4k3/8/8/8/8/R7/8/R3K3 w - -", "a1", "a2", kKitPlayed | kKitNeedsRank},
      {"4k3/8/8/8/8/R7/8/R3K3 w - -", "a3", "a2", kKitPlayed | kKitNeedsRank},
      {"4k3/8/8/8/8/2N3N1/8/4K3 w - -", "c3", "e2", kKitPlayed | kKitNeedsFile},
      {"4k3/8/8/8/8/2N3N1/8/4K3 w - -", "g3", "e2", kKitPlayed | kKitNeedsFile},
      {"4k3/8/8/8/8/1N3N2/8/1N2K3 w - -", "b3", "d2", kKitPlayed | kKitNeedsFile | kKitNeedsRank},
      {"4k3/8/8/8/8/1N3N2/8/1N2K3 w - -", "b1", "d2", kKitPlayed | kKitNeedsRank},
      {"4k3/8/8/8/8/1N3N2/8/1N2K3 w - -", "f3", "d2", kKitPlayed | kKitNeedsFile},
  };
  for (const auto& c : cases) {
    FreshKit();
    ASSERT_TRUE(SetKit(c.epd));
    const EPDMove* move = FrameMove(c.from, c.to);
    ASSERT_NE(move, nullptr) << c.epd << " " << c.from << c.to;
    // The whole flag word is compared, so a needless file or rank mark fails as surely as a
    // missing one.
    EXPECT_EQ(move->flags, c.flags) << c.epd << " " << c.from << c.to;
  }
}

// A pinned man's moves and king steps into attack are dropped; the legal moves keep their
// order except where a later move was swapped forward.
TEST(KitGenerate, DropsIllegalMoves) {
  FreshKit();
  // The bishop on e2 shields its king from the rook on e7, and every diagonal step would leave the
  // e-file.
  ASSERT_TRUE(SetKit("4k3/4r3/8/8/8/8/4B3/4K3 w - -"));
  for (int i = 0; i < current_frame.move_count; i++) {
    const EPDMove& m = current_frame.first_move[i];
    EXPECT_NE(m.moving_piece, kKitWhiteBishop);
    EXPECT_FALSE(m.flags & kKitIllegal);
  }
  EXPECT_EQ(EPDLegalMoveCount(), 4);  // d1, f1, d2, f2
}

TEST(KitHistory, ClearAndReset) {
  FreshKit();
  EPDMove e4 = *FrameMove("e2", "e4");
  EPDExecuteUpdate(&e4);
  // Forgets the way to the position but keeps the position itself, so e4 can no longer be taken
  // back.
  EPDClearHistory();
  EXPECT_EQ(kit_ply, 0);
  EXPECT_EQ(frame_stack_top, frame_stack);
  EXPECT_EQ(kit_board[28], kKitWhitePawn);  // the position after the move is the new root
  EPDGenerate();
  // The next frame starts at the beginning of the move tree again. Clearing after each move is
  // what lets a long game be played without filling the tree or the stacks.
  EXPECT_EQ(current_frame.first_move, move_tree);
  EXPECT_EQ(EPDLegalMoveCount(), 20);
  EPDResetToInitial();
  EXPECT_EQ(kit_board[12], kKitWhitePawn);
  EXPECT_EQ(kit_board[28], kKitEmpty);
  EXPECT_EQ(kit_environment.active_colour, kKitWhite);
}

TEST(KitMoves, FindAndCopyFlags) {
  FreshKit();
  ASSERT_TRUE(SetKit("6k1/5ppp/8/8/8/8/8/R5K1 w - -"));
  // The probe starts with no flags and still matches the frame's move, so flags take no part in
  // the comparison.
  EPDMove probe = {0, static_cast<int16_t>(Square("a1")), static_cast<int16_t>(Square("a8")),
                   kKitWhiteRook, kKitEmpty, kKitOrdinary};
  EPDCopyMoveFlags(&probe);
  EXPECT_EQ(probe.flags, kKitPlayed | kKitCheck | kKitMate);
  // The captured piece does take part: a8 is empty, so the same rook move described as a capture
  // matches nothing.
  probe.captured_piece = kKitBlackRook;
  EXPECT_EQ(EPDFindMove(&probe), nullptr);
  EXPECT_EQ(San(FrameMove("a1", "a8")), "Ra8#");
}

}  // namespace
