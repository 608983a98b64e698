// The bridge between the kit and the engine: positions both ways, moves, scores, the search of
// the kit position; and the glue dispatcher's token handling.
#include <gtest/gtest.h>

#include <string>

#include "epdkit/epdkit.h"
#include "tests/support/epdkit_setup.h"
#include "tests/support/search_setup.h"

using kit_support::SetKit;
using kit_support::Square;
using testing_support::PrepareEngine;
using testing_support::QuietSearchSettings;
using testing_support::SetRoot;

namespace {

// The kit hands out an allocated text that its caller must release, so this copies it into a
// string and releases the original; the tests can then compare it without owning anything.
std::string KitText() {
  char* text = EPDKitPositionText();
  std::string copy = text;
  EPDMemoryRelease(text);
  return copy;
}

// The engine's tables and block 0, and a fresh kit.
struct EngineTransfer : ::testing::Test {
  // Board, side to move and scores live in globals shared by all tests, so both halves are set up
  // again before each test of the fixture.
  void SetUp() override {
    PrepareEngine();
    EPDKitStartup();
  }
};

}  // namespace

TEST_F(EngineTransfer, InitialPositionRoundTrips) {
  PrepareEngine();
  EPDKitStartup();
  ASSERT_TRUE(SetRoot("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"));
  game_move_number = 1;
  EGRootToKit();
  // 15 is all four castling rights in one mask, and -1 is the kit's "no en-passant target".
  EXPECT_EQ(EPDCastling(), 15);
  EXPECT_EQ(EPDEpTarget(), -1);
  EXPECT_EQ(EPDActiveColour(), kKitWhite);
  // Squares count from a1 = 0 along the ranks: 4 is e1, 59 is d8 and 27 is d4.
  EXPECT_EQ(EPDPieceAt(4), kKitWhiteKing);
  EXPECT_EQ(EPDPieceAt(59), kKitBlackQueen);
  EXPECT_EQ(EPDPieceAt(27), kKitEmpty);
  EXPECT_EQ(KitText(), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");

  search_block* tree = search_blocks[0];
  const uint64_t key = tree->position.hash_key;
  // The side to move and White's rights are spoiled on purpose, so the checks below pass only if
  // the transfer really writes them. The key saved above belongs to the unspoiled position and
  // must come out again.
  side_to_move = kBlack;
  tree->ply_states[0].castle_rights[kWhite] = 0;
  EGKitToPosition();
  EXPECT_EQ(tree->ply_states[0].castle_rights[kWhite], 3);
  EXPECT_EQ(tree->ply_states[0].castle_rights[kBlack], 3);
  // The engine marks "no en-passant square" with 0, unlike the kit's -1. Square 0 is a1, which can
  // never be a target.
  EXPECT_EQ(tree->ply_states[0].ep_square, 0);
  EXPECT_EQ(side_to_move, kWhite);
  EXPECT_EQ(tree->position.hash_key, key);
}

// The engine keeps an en-passant square only where the side to move can take: the key of the
// position the kit hands over then equals the key of the same position reached by play.
TEST_F(EngineTransfer, EnPassantSquareFollowsTheEngineRule) {
  PrepareEngine();
  const struct {
    const char* before;  // the engine plays the double step from here
    const char* from;
    const char* to;
    const char* epd;     // the same position as the kit gets it from a record
    int engine_ep;       // the square the engine keeps
  } cases[] = {
      {"4k3/8/8/8/3p4/8/4P3/4K3 w - -", "e2", "e4", "4k3/8/8/8/3pP3/8/8/4K3 b - e3", 20},
      {"4k3/8/8/8/8/8/4P3/4K3 w - -", "e2", "e4", "4k3/8/8/8/4P3/8/8/4K3 b - e3", 0},
      {"4k3/3p4/8/4P3/8/8/8/4K3 b - -", "d7", "d5", "4k3/8/8/3pP3/8/8/8/4K3 w - d6", 43},
      {"4k3/3p4/8/8/8/8/8/4K3 b - -", "d7", "d5", "4k3/8/8/3p4/8/8/8/4K3 w - d6", 0},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(SetRoot(c.before)) << c.before;
    search_block* tree = search_blocks[0];
    const int from = Square(c.from), to = Square(c.to);
    const packed_move move = PackMove(from, to, kPawn, 0, 0);
    MakeGameMove(tree, move, side_to_move);
    // The key and square are saved now because EGKitToPosition below overwrites the same block 0.
    const uint64_t played_key = tree->position.hash_key;
    const int played_ep = tree->ply_states[0].ep_square;
    EXPECT_EQ(played_ep, c.engine_ep) << c.epd;

    ASSERT_TRUE(SetKit(c.epd));
    // The target is the square passed over, midway between the two ends: e2 = 12 and e4 = 28 give
    // 20 (e3), d7 = 51 and d5 = 35 give 43 (d6). The kit keeps it from the record even when no
    // pawn can take there.
    EXPECT_EQ(EPDEpTarget(), (to + from) / 2) << c.epd;
    EGKitToPosition();
    EXPECT_EQ(tree->ply_states[0].ep_square, c.engine_ep) << c.epd;
    EXPECT_EQ(tree->position.hash_key, played_key) << c.epd;
    // The way back is checked only where the engine kept a square; once it has stored 0, the kit's
    // target cannot be recovered from it.
    if (c.engine_ep) {
      EGRootToKit();
      EXPECT_EQ(EPDEpTarget(), c.engine_ep) << c.epd;
    }
  }
}

TEST_F(EngineTransfer, ClocksAndGameStateCrossOver) {
  PrepareEngine();
  ASSERT_TRUE(SetKit("r3k2r/8/8/8/8/8/8/R3K2R b Kq - hmvc 31; fmvn 17;"));
  search_block* tree = search_blocks[0];
  // Leftovers of an earlier game and search are planted here and below. Taking over a new position
  // must clear each of them, or old killers, repetitions, a pondered move or a finished-game mark
  // would leak into it.
  tree->killer_moves[5][1] = 123;
  tree->repetition_counts[kWhite] = 9;
  ponder_move = 77;
  previous_variation.pathl = 4;
  previous_variation.path_depth = 6;
  game_finished = 1;
  last_mate_score = 30000;
  moves_out_of_book = 3;
  EGKitToPosition();
  EXPECT_EQ(side_to_move, kBlack);
  // The engine holds rights for each side separately, 1 for king side and 2 for queen side, so
  // "Kq" becomes 1 for White and 2 for Black.
  EXPECT_EQ(tree->ply_states[0].castle_rights[kWhite], 1);
  EXPECT_EQ(tree->ply_states[0].castle_rights[kBlack], 2);
  EXPECT_EQ(tree->ply_states[0].fifty_move_count, 31);
  EXPECT_EQ(game_move_number, 17);
  EXPECT_EQ(tree->killer_moves[5][1], 0);
  EXPECT_EQ(tree->repetition_counts[kWhite], 0);
  EXPECT_EQ(ponder_move, 0);
  EXPECT_EQ(previous_variation.pathl, 0);
  EXPECT_EQ(previous_variation.path_depth, 0);
  EXPECT_EQ(game_finished, 0);
  EXPECT_EQ(last_mate_score, 0);
  EXPECT_EQ(moves_out_of_book, 0);
  EXPECT_EQ(tree->position.board[Square("h1")], kRook);
  // Black's pieces are stored as negative values on the engine's board.
  EXPECT_EQ(tree->position.board[Square("e8")], -kKing);

  EGRootToKit();
  // The position text has only four fields, so the clocks have to be read separately.
  EXPECT_EQ(KitText(), "r3k2r/8/8/8/8/8/8/R3K2R b Kq -");
  EXPECT_EQ(EPDHalfmoveClock(), 31);
  EXPECT_EQ(EPDFullmoveNumber(), 17);

  // A half-move clock beyond the engine's byte is held at the engine's cap, not wrapped.
  ASSERT_TRUE(SetKit("4k3/8/8/8/8/8/8/4K3 w - - hmvc 300;"));
  // Kept in a byte without the cap, 300 would wrap to 44 and look like a recent capture or pawn
  // move.
  EGKitToPosition();
  EXPECT_EQ(tree->ply_states[0].fifty_move_count, kFiftyMoveCountCap);
}

TEST_F(EngineTransfer, EngineMovesBecomeKitMoves) {
  PrepareEngine();
  const struct {
    const char* epd;
    packed_move move;
    int special;
    int captured;
  } cases[] = {
      {"4k3/8/8/8/8/8/8/4K2R w K -", PackMove(4, 6, kKing, 0, 0), kKitCastleKingSide, kKitEmpty},
      {"r3k3/8/8/8/8/8/8/4K3 b q -", PackMove(60, 58, kKing, 0, 0), kKitCastleQueenSide,
       kKitEmpty},
      {"8/4P3/8/8/8/8/k7/4K3 w - -", PackMove(52, 60, kPawn, 0, kKnight), kKitPromoteKnight,
       kKitEmpty},
      {"3r4/4P3/8/8/8/8/k7/4K3 w - -", PackMove(52, 59, kPawn, kRook, kQueen), kKitPromoteQueen,
       kKitBlackRook},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6", PackMove(36, 43, kPawn, kPawn, 0), kKitEnPassant,
       kKitEmpty},
      {"4k3/8/8/8/8/8/8/4K1N1 w - -", PackMove(6, 21, kKnight, 0, 0), kKitOrdinary, kKitEmpty},
  };
  // The en-passant case is the one where the two forms differ on the capture: the engine's move
  // names the pawn taken, while the kit leaves captured_piece empty and tells it by the special
  // code alone. Finding each converted move in the kit shows that it matches a move legal there.
  for (const auto& c : cases) {
    ASSERT_TRUE(SetKit(c.epd)) << c.epd;
    EPDMove move = EGMoveToKit(c.move);
    EXPECT_EQ(move.flags, 0) << c.epd;
    EXPECT_EQ(move.special, c.special) << c.epd;
    EXPECT_EQ(move.captured_piece, c.captured) << c.epd;
    EXPECT_EQ(move.from_square, MoveFrom(c.move)) << c.epd;
    EXPECT_EQ(move.to_square, MoveTo(c.move)) << c.epd;
    EXPECT_NE(EPDFindMove(&move), nullptr) << c.epd;
  }
}

TEST_F(EngineTransfer, ScoresBecomeCentipawnsWithTheirMateParity) {
  const struct {
    int value;
    int ce;
  } cases[] = {
      {150, 150},       {-150, -150},     {32702, 32702},   {-32702, -32702}, {32703, 32704},
      {32764, 32764},   {32765, 32766},   {32766, 32766},   {-32766, -32765}, {-32767, -32767},
      {-32765, -32765}, {32767, 32766},   {32769, 32766},   {99999, 32766},   {-32768, -32767},
      {-99999, -32767},
  };
  // Ordinary scores pass unchanged. From 32703 up, a mate score for the side must be even, so
  // 32703 becomes 32704; a score of being mated must be odd, so -32766 becomes -32765. Values
  // outside the range are held at 32766 and -32767.
  for (const auto& c : cases) EXPECT_EQ(EGScoreToCentipawns(c.value), c.ce) << c.value;
}

TEST_F(EngineTransfer, SearchKeepsTheKitPositionButItsClocks) {
  QuietSearchSettings quiet(3);
  ASSERT_TRUE(SetKit("6k1/5ppp/8/8/8/8/8/3R2K1 w - - hmvc 5; fmvn 40;"));
  EGKitToPosition();
  // The search starts at ply 1, so the root's state is copied there first; its line likewise
  // begins at path[1].
  search_blocks[0]->ply_states[1] = search_blocks[0]->ply_states[0];
  const int value = EGSearchCurrent(side_to_move);
  // Rd8 is mate at once, as Black's own pawns shut the king in; mate in one scores two below
  // kMateValue.
  EXPECT_EQ(value, kMateValue - 2);
  EXPECT_EQ(previous_value, value);
  ASSERT_GE(previous_variation.pathl, 1);
  EXPECT_EQ(previous_variation.path[1], PackMove(Square("d1"), Square("d8"), kRook, 0, 0));
  EXPECT_EQ(KitText(), "6k1/5ppp/8/8/8/8/8/3R2K1 w - -");
  // The search leaves the kit's clocks at their starting values, 0 and 1. The engine still has the
  // real ones, and EGRootToKit brings back 5 and 40.
  EXPECT_EQ(EPDHalfmoveClock(), 0);
  EXPECT_EQ(EPDFullmoveNumber(), 1);
  EXPECT_GT(EPDLegalMoveCount(), 0);
  EGRootToKit();
  EXPECT_EQ(EPDHalfmoveClock(), 5);
  EXPECT_EQ(EPDFullmoveNumber(), 40);
}

TEST(GlueFrontEnd, TokensSplitAtWhiteSpaceOnly) {
  EGTokenizeLine("  epdstpv\tEvent  a;b=c/d \r\n");
  ASSERT_EQ(EGTokenCount(), 3);
  EXPECT_STREQ(EGTokenAt(0), "epdstpv");
  EXPECT_STREQ(EGTokenAt(1), "Event");
  EXPECT_STREQ(EGTokenAt(2), "a;b=c/d");
  EXPECT_EQ(EGTokenAt(3), nullptr);
  EXPECT_TRUE(EGIsGlueCommand("epdhelp"));
  EXPECT_FALSE(EGIsGlueCommand("EPDHELP"));
  EXPECT_FALSE(EGIsGlueCommand("epdhel"));
  EXPECT_FALSE(EGIsGlueCommand("   "));
  // EGIsGlueCommand splits its argument into the same shared token list, so asking about a blank
  // line has emptied it.
  EXPECT_EQ(EGTokenCount(), 0);
  EXPECT_EQ(EGCommandIndex("epdapgn"), 0);
  EXPECT_EQ(EGCommandIndex("epdtest"), 25);
}

// A handler whose line is replaced meanwhile (as a line typed during its search replaces the
// token list) still has its own parameters, and the fault line names its command.
TEST(GlueFrontEnd, DispatcherWorksOnCopiesOfTheTokens) {
  EPDKitStartup();
  glue_game = EPDNewGame();
  testing::internal::CaptureStdout();
  // epdmore itself is known but its parameter is not, so the handler prints the first line and
  // fails; the dispatcher then adds the fault line and returns 0.
  const int result = EGCommandDispatch("epdmore epdnothing");
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(result, 0);
  EXPECT_EQ(out,
            "Unknown command: epdnothing\n"
            "EG fault: a problem occurred during epdmore processing\n");

  EGArguments arguments;
  char* texts[3] = {EPDStringGrab("epdstpv"), EPDStringGrab("Site"), EPDStringGrab("Home_Club")};
  arguments.count = 3;
  arguments.text = texts;
  // This replaces the shared token list while the handler's arguments stay as they were. A handler
  // reading the shared list would find only "epdshow" and no tag to set.
  EGTokenizeLine("epdshow");
  EXPECT_EQ(EGCmdSetTag(&arguments), 1);
  // Tokens cannot hold spaces, so an underscore in the value stands for one. Tag 1 is Site.
  EXPECT_STREQ(EPDGameTag(glue_game, 1), "Home Club");
  // The handler does not take over the argument texts; the caller releases them.
  for (char* text : texts) EPDMemoryRelease(text);
}
