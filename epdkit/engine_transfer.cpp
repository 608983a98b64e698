// The bridge between the kit board and the engine's root position, moves, scores and search.
#include "epdkit/engine_transfer.h"

#include <cstring>
#include <ctime>

#include "engine/engine.h"
#include "epdkit/epd_record.h"
#include "epdkit/kit_movegen.h"
#include "epdkit/legality.h"

namespace {

// The kit numbers White's men 0 to 5 and Black's 6 to 11 in the same pawn-to-king order, so a
// black rook, -4 here, becomes 4 - 1 + 6 = 9. Code 0 is a white pawn there, which is why an empty
// square needs its own test first.
int16_t KitCodeOfEngine(int value) {
  if (value == 0) return kKitEmpty;
  if (value >= 1 && value <= 6) return static_cast<int16_t>(value - 1);
  if (value >= -6 && value <= -1) return static_cast<int16_t>(-value - 1 + 6);
  return 0;
}

// Inverse of KitCodeOfEngine: 9 gives -(9 - 6) - 1 = -4. A code outside 0 to 11 becomes 0, the
// engine's empty square.
int8_t EngineValueOfKit(int code) {
  if (code >= 0 && code <= 5) return static_cast<int8_t>(code + 1);
  if (code >= 6 && code <= 11) return static_cast<int8_t>(-(code - 6) - 1);
  return 0;
}

// The engine keeps an en-passant square only where a pawn of the side to move can take on it:
// 1 when a pawn of side stands beside the pawn that has just passed the square.
int EnPassantCapturePossible(const int8_t* board, int ep, int side) {
  // With White to move and ep 44 (e6), the passed pawn stands on 36 (e5) and the possible takers
  // on 35 and 37.
  const int pawn_square = side == kWhite ? ep - 8 : ep + 8;
  if (pawn_square < 0 || pawn_square > 63) return 0;
  const int8_t own_pawn = side == kWhite ? kPawn : -kPawn;
  const int file = FileOf(pawn_square);
  // The file tests stop the neighbour from wrapping to another rank: beside h5 (39), square 40
  // would be a6.
  return (file > 0 && board[pawn_square - 1] == own_pawn) ||
         (file < 7 && board[pawn_square + 1] == own_pawn);
}

int16_t snapshot[64];

}  // namespace

void EPDSetBoard(const int16_t* codes, int colour, int castling, int ep_target, int halfmove_clock,
                 int fullmove_number) {
  EPDClearHistory();
  memcpy(kit_board, codes, sizeof kit_board);
  kit_environment.active_colour = static_cast<int16_t>(colour);
  kit_environment.castling = static_cast<int16_t>(castling);
  kit_environment.ep_target = static_cast<int16_t>(ep_target);
  // Both counts are clamped while still int, before the casts to int16_t below could wrap them.
  if (halfmove_clock < 0) halfmove_clock = 0;
  if (halfmove_clock > kKitMaxHalfmoveClock) halfmove_clock = kKitMaxHalfmoveClock;
  if (fullmove_number < 1) fullmove_number = 1;
  if (fullmove_number > kKitMaxFullmoveNumber) fullmove_number = kKitMaxFullmoveNumber;
  kit_environment.halfmove_clock = static_cast<int16_t>(halfmove_clock);
  kit_environment.fullmove_number = static_cast<int16_t>(fullmove_number);
  EPDLocateKings();
}

void EGPositionToKit(const search_block* block, int side) {
  int16_t codes[64];
  for (int square = 0; square < 64; square++)
    codes[square] = KitCodeOfEngine(block->position.board[square]);
  const ply_state& state = block->ply_states[0];
  int castling = 0;
  const int white = state.castle_rights[kWhite], black = state.castle_rights[kBlack];
  // White's rights take bits 0-1 and Black's bits 2-3: white 3 with black 1 gives 3 | 4 = 7. A
  // value outside 1 to 3 adds no right.
  if (white >= 1 && white <= 3) castling |= white;
  if (black >= 1 && black <= 3) castling |= black << 2;
  // The engine marks "no en-passant square" with 0, which is a1 and can't be one; the kit uses -1.
  const int ep = state.ep_square ? state.ep_square : -1;
  EPDSetBoard(codes, side == kWhite ? kKitWhite : kKitBlack, castling, ep, state.fifty_move_count,
              game_move_number);
}

// Copies from the engine to the kit; EGKitToPosition goes the other way.
void EGRootToKit() { EGPositionToKit(search_blocks[0], side_to_move); }

void EGKitToPosition() {
  search_block* tree = search_blocks[0];
  const int16_t* codes = EPDBoardSnapshot();
  const int colour = EPDActiveColour(), castling = EPDCastling(), ep = EPDEpTarget();
  const int halfmove = EPDHalfmoveClock(), fullmove = EPDFullmoveNumber();

  position_record& p = tree->position;
  for (int square = 0; square < 64; square++) p.board[square] = EngineValueOfKit(codes[square]);
  side_to_move = colour == kKitWhite ? kWhite : kBlack;
  ply_state& state = tree->ply_states[0];
  state.castle_rights[kWhite] = static_cast<int8_t>(castling & 3);
  state.castle_rights[kBlack] = static_cast<int8_t>((castling >> 2) & 3);
  state.ep_square = 0;
  // The test reads the new board and side_to_move, so both must be set before it. A target that no
  // pawn can use is dropped, and a later EGRootToKit then gives the kit -1.
  if (ep >= 0 && ep < 64 && EnPassantCapturePossible(p.board, ep, side_to_move))
    state.ep_square = static_cast<uint8_t>(ep);
  // Any count above 99 already means the draw by rule; the byte must not wrap.
  state.fifty_move_count =
      static_cast<uint8_t>(halfmove < 0 ? 0 : halfmove > kFiftyMoveCountCap ? kFiftyMoveCountCap
                                                                             : halfmove);
  game_move_number = fullmove < 1 ? 1 : fullmove;
  RebuildPositionState(tree);

  tree->repetition_counts[kBlack] = tree->repetition_counts[kWhite] = 0;
  // At 0, AllocateMoveTime treats the next search as one just out of book, which can lengthen its
  // time.
  moves_out_of_book = 0;
  last_mate_score = 0;
  memset(tree->killer_moves, 0, sizeof tree->killer_moves);
  ponder_move = 0;
  previous_variation.path_depth = 0;
  previous_variation.pathl = 0;
  game_finished = 0;
}

// The kit position is held in a record owned here while the engine searches, then restored and
// released. Moves are generated again because setting the board leaves that to the caller.
// AnalyzeRecord follows with EGRootToKit, which puts the engine's move counts back into the kit.
int EGSearchCurrent(int side) {
  EPDGenerate();
  EPDRecord* saved = EPDRecordFromKit();
  search_block* tree = search_blocks[0];
  const int value = IterativeDeepening(side, 1, 0);
  EPDSetBoardFromRecord(saved);
  EPDReleaseRecord(saved);
  EPDGenerate();
  previous_variation = tree->variations[0];
  previous_value = value;
  return value;
}

// Pieces are read from kit_board, so the kit must stand at the position before the move.
// VariationOperation therefore plays each move before converting the next.
EPDMove EGMoveToKit(int32_t move) {
  EPDMove kit_move;
  kit_move.flags = 0;
  kit_move.from_square = static_cast<int16_t>(MoveFrom(move));
  kit_move.to_square = static_cast<int16_t>(MoveTo(move));
  const int from = kit_move.from_square, to = kit_move.to_square;
  kit_move.moving_piece = kit_board[from];
  kit_move.captured_piece = kit_board[to];
  const int piece = kit_move.moving_piece;
  int16_t special = kKitOrdinary;
  // A king gets from e1 (4) to g1 (6), or from e8 (60) to g8 (62), in one move only by castling,
  // so the squares alone decide.
  if ((piece == kKitWhiteKing && from == 4 && to == 6) ||
      (piece == kKitBlackKing && from == 60 && to == 62)) {
    special = kKitCastleKingSide;
  } else if ((piece == kKitWhiteKing && from == 4 && to == 2) ||
             (piece == kKitBlackKing && from == 60 && to == 58)) {
    special = kKitCastleQueenSide;
  } else if ((piece == kKitWhitePawn || piece == kKitBlackPawn) &&
             to == kit_environment.ep_target) {
    // The pawn that just passed stands directly in front of any pawn that could push here, so only
    // a capture arrives on this square.
    special = kKitEnPassant;
  } else {
    switch (MovePromote(move)) {
      case kKnight: special = kKitPromoteKnight; break;
      case kBishop: special = kKitPromoteBishop; break;
      case kRook: special = kKitPromoteRook; break;
      case kQueen: special = kKitPromoteQueen; break;
      default: break;
    }
  }
  kit_move.special = special;
  return kit_move;
}

int16_t EGScoreToCentipawns(int value) {
  // The engine's scores lie from being mated at the root to mating with the reply.
  if (value < 1 - kMateValue) value = 1 - kMateValue;
  if (value > kMateValue - 2) value = kMateValue - 2;
  // Rounds the distance to mate down to even: 32765 is 3 away, becomes 2 and gives 32766. On the
  // losing side, setting the low bit makes the score odd: -32766 becomes -32765.
  if (value >= 32703) value = kMateValue - ((kMateValue - value) & ~1);
  else if (value <= -32703) value |= 1;
  // The clamps above keep the value within -32767 to 32766, so the cast loses nothing.
  return static_cast<int16_t>(value);
}

int16_t EPDPieceAt(int square) {
  return square >= 0 && square < 64 ? kit_board[square] : kKitEmpty;
}

// Each call overwrites the same static buffer, so a caller that needs two positions must copy the
// first.
const int16_t* EPDBoardSnapshot() {
  memcpy(snapshot, kit_board, sizeof snapshot);
  return snapshot;
}

int16_t EPDActiveColour() { return kit_environment.active_colour; }
int16_t EPDCastling() { return kit_environment.castling; }
int16_t EPDEpTarget() { return kit_environment.ep_target; }
int16_t EPDHalfmoveClock() { return kit_environment.halfmove_clock; }
int16_t EPDFullmoveNumber() { return kit_environment.fullmove_number; }

// Callers subtract two readings, and the result can be 0 for a short run or negative if the system
// clock is set back, so they test for seconds > 0.
int64_t EPDTime() { return static_cast<int64_t>(time(nullptr)); }
