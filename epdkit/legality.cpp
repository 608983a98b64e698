// EPD records on the kit board: packing positions, the legality test and the repair of the
// move operands of a record.
#include "epdkit/legality.h"

#include <cstdlib>
#include <cstring>

#include "epdkit/epd_text.h"
#include "epdkit/kit_memory.h"
#include "epdkit/kit_movegen.h"
#include "epdkit/san.h"

// Moves positions between EPD records and the kit board, tests whether the position on the board
// is legal and rewrites a record's move operands as canonical SAN. EPDRepairRecord runs the whole
// path: it sets the record on the board, tests it, generates its moves and then works through the
// move operations. The position lives in the shared kit_board and kit_environment, so setting a
// record replaces whatever stood there. Move operands are decoded against the current frame, which
// must have been generated first.
int16_t men_count[2][6];
int16_t men_total[2];

namespace {

// The number at the start of the first operand of an operation, within [low, high]; fallback
// when the record lacks the operation or its operand.
int16_t OperandNumber(const EPDRecord* record, int opcode_index, int fallback, int low, int high) {
  const EPDOperation* operation = EPDLocateOpcode(record, opcode_index);
  if (!operation || !operation->operand_head || !operation->operand_head->operand_text)
    return static_cast<int16_t>(fallback);
  // A text without digits reads as 0 and is then raised to low, so an unreadable fmvn gives 1.
  // Clamping comes before the cast, so a huge number ends at high instead of wrapping in 16 bits.
  long value = strtol(operation->operand_head->operand_text, nullptr, 10);
  if (value < low) value = low;
  if (value > high) value = high;
  return static_cast<int16_t>(value);
}

// Rewrites an operand as the canonical SAN of the legal move it names; returns that move (in the
// current frame) or null when it names none.
EPDMove* RepairOperand(EPDOperand* operand) {
  EPDMove* move = EPDSANDecode(operand->operand_text, 0);
  if (!move) return nullptr;
  const EPDMove copy = *move;
  char text[kSANSize];
  EPDSANEncode(&copy, text);
  // An operand that is already canonical keeps its string.
  if (!operand->operand_text || strcmp(text, operand->operand_text))
    EPDSetOperandText(operand, text);
  return move;
}

// 1 when one more move can be played from the kit position and the position after it generated
// in full (its frame, and the reply frames that the check and mate marks need) without reaching
// the limits of the move tree and the stacks.
int RoomForOneMoreMove() {
  if (kit_ply + 1 > kKitLastPly) return 0;
  const EPDMove* next_frame = current_frame.first_move + current_frame.move_count;
  // The next frame would start right behind the current one. Its size is unknown until it is
  // generated, so room for a full kKitMaxFrameMoves is demanded.
  return (next_frame - move_tree) + kKitMaxFrameMoves < kMoveTreeLimit;
}

}  // namespace

// The clocks are not carried over: a record made here and set on the board again gets halfmove
// clock 0 and fullmove number 1. The caller releases the record.
EPDRecord* EPDRecordFromBoard(const int16_t* codes, int colour, int castling, int ep_target) {
  EPDRecord* record = EPDNewRecord();
  EPDPackBoard(codes, record->packed_board);
  record->active_colour = static_cast<int16_t>(colour);
  record->castling = static_cast<int16_t>(castling);
  record->ep_target = static_cast<int16_t>(ep_target);
  return record;
}

EPDRecord* EPDRecordFromKit() {
  return EPDRecordFromBoard(kit_board, kit_environment.active_colour, kit_environment.castling,
                            kit_environment.ep_target);
}

char* EPDBoardText(const int16_t* codes, int colour, int castling, int ep_target) {
  EPDRecord* record = EPDRecordFromBoard(codes, colour, castling, ep_target);
  char* text = EPDEncode(record);
  EPDReleaseRecord(record);
  return text;
}

char* EPDKitPositionText() {
  return EPDBoardText(kit_board, kit_environment.active_colour, kit_environment.castling,
                      kit_environment.ep_target);
}

void EPDSetBoardFromRecord(const EPDRecord* record) {
  EPDClearHistory();
  for (int square = 0; square < 64; square++) {
    const int code = EPDPackedCode(record->packed_board, square);
    // Codes 13-15 name no man: the square is empty.
    kit_board[square] = static_cast<int16_t>(code > kKitEmpty ? kKitEmpty : code);
  }
  kit_environment.active_colour = record->active_colour;
  kit_environment.castling = record->castling;
  kit_environment.ep_target = record->ep_target;
  kit_environment.halfmove_clock = OperandNumber(record, kOpcodeHmvc, 0, 0, kKitMaxHalfmoveClock);
  kit_environment.fullmove_number =
      OperandNumber(record, kOpcodeFmvn, 1, 1, kKitMaxFullmoveNumber);
  // Must follow the loop, since the kings are to be found on the new board.
  EPDLocateKings();
}

void EPDCountMen() {
  memset(men_count, 0, sizeof men_count);
  memset(men_total, 0, sizeof men_total);
  for (int square = 0; square < 64; square++) {
    const int code = kit_board[square];
    // Skipped before the lookup, because only codes below kKitEmpty may index the colour and kind
    // tables.
    if (code < 0 || code >= kKitEmpty) continue;
    const int colour = colour_of_code[code];
    men_total[colour]++;
    men_count[colour][kind_of_code[code]]++;
  }
}

int EPDIsLegalPosition() {
  EPDCountMen();
  int spare[2];
  for (int colour = 0; colour < 2; colour++) {
    if (men_count[colour][kKitPawn] > 8) return 0;
    // Each missing pawn may have promoted, so it pays for one man beyond the starting set. With 6
    // pawns spare is 2; a third knight leaves 1, so two queens pass and three fail.
    spare[colour] = 8 - men_count[colour][kKitPawn];
  }
  for (int kind = kKitKnight; kind <= kKitRook; kind++)
    for (int colour = 0; colour < 2; colour++) {
      const int excess = men_count[colour][kind] - 2;
      // Only a surplus is charged. A side with one knight has an excess of -1, which must not add
      // to spare.
      if (excess > 0) {
        spare[colour] -= excess;
        if (spare[colour] < 0) return 0;
      }
    }
  for (int colour = 0; colour < 2; colour++)
    if (men_count[colour][kKitQueen] - 1 > spare[colour]) return 0;
  // Tested before the check test at the end, which therefore runs only with one king on each side.
  if (men_count[kKitWhite][kKitKing] != 1 || men_count[kKitBlack][kKitKing] != 1) return 0;
  for (int file = 0; file < 8; file++) {
    // Squares 0-7 are the first rank and 56-63 the last.
    const int first = kit_board[file], last = kit_board[56 + file];
    if (first == kKitWhitePawn || first == kKitBlackPawn || last == kKitWhitePawn ||
        last == kKitBlackPawn)
      return 0;
  }

  const int castling = kit_environment.castling;
  const bool white_king_home = kit_board[4] == kKitWhiteKing;
  const bool black_king_home = kit_board[60] == kKitBlackKing;
  // A right stands only while the king and the rook of that wing are on their starting squares,
  // here 4 and 7.
  if ((castling & kKitWhiteKingSide) && !(white_king_home && kit_board[7] == kKitWhiteRook))
    return 0;
  if ((castling & kKitWhiteQueenSide) && !(white_king_home && kit_board[0] == kKitWhiteRook))
    return 0;
  if ((castling & kKitBlackKingSide) && !(black_king_home && kit_board[63] == kKitBlackRook))
    return 0;
  if ((castling & kKitBlackQueenSide) && !(black_king_home && kit_board[56] == kKitBlackRook))
    return 0;

  const int ep = kit_environment.ep_target;
  if (ep != -1) {
    if (ep < 0 || ep > 63) return 0;
    if (kit_environment.active_colour == kKitWhite) {
      // The target is the square a pawn has just skipped. For 44, the black pawn must stand on 36,
      // with 44 and its starting square 52 empty. The rank test comes first and keeps both
      // neighbouring indexes on the board.
      if (KitRank(ep) != 5 || kit_board[ep - 8] != kKitBlackPawn || kit_board[ep] != kKitEmpty ||
          kit_board[ep + 8] != kKitEmpty)
        return 0;
    } else {
      // The mirror case: for target 20 the white pawn stands on 28, and 20 and 12 are empty.
      if (KitRank(ep) != 2 || kit_board[ep + 8] != kKitWhitePawn || kit_board[ep] != kKitEmpty ||
          kit_board[ep - 8] != kKitEmpty)
        return 0;
    }
  }
  if (kit_environment.active_colour != kKitWhite && kit_environment.active_colour != kKitBlack)
    return 0;
  // The side that has just moved may not have left its king attacked.
  return !EPDOtherSideInCheck();
}

int EPDRepairRecord(EPDRecord* record) {
  EPDSetBoardFromRecord(record);
  if (!EPDIsLegalPosition()) return 0;
  EPDGenerate();
  if (EPDOperation* operation = EPDLocateOpcode(record, kOpcodeAm)) EPDRepairMoveList(operation);
  if (EPDOperation* operation = EPDLocateOpcode(record, kOpcodeBm)) EPDRepairMoveList(operation);
  if (EPDOperation* operation = EPDLocateOpcode(record, kOpcodePm)) EPDRepairFirstMove(operation);
  // A variation is played out and taken back, so the sm and sv operands after it are still decoded
  // against the root frame.
  if (EPDOperation* operation = EPDLocateOpcode(record, kOpcodePv)) EPDRepairVariation(operation);
  if (EPDOperation* operation = EPDLocateOpcode(record, kOpcodeSm)) EPDRepairFirstMove(operation);
  if (EPDOperation* operation = EPDLocateOpcode(record, kOpcodeSv)) EPDRepairVariation(operation);
  return 1;
}

void EPDRepairMoveList(EPDOperation* operation) {
  // The operands are alternatives from one position, so one that names no legal move is left as it
  // is and the loop goes on.
  for (EPDOperand* operand = operation->operand_head; operand; operand = operand->next)
    RepairOperand(operand);
}

void EPDRepairFirstMove(EPDOperation* operation) {
  if (operation->operand_head) RepairOperand(operation->operand_head);
}

void EPDRepairVariation(EPDOperation* operation) {
  // Counts the moves to take back. If the third of five operands names no legal move, two are
  // rewritten, played and retracted, and the last three keep their text.
  int played = 0;
  for (EPDOperand* operand = operation->operand_head; operand; operand = operand->next) {
    // Asked before the operand is rewritten, because encoding its check and mate marks needs room
    // for reply frames too.
    if (!RoomForOneMoreMove()) break;
    EPDMove* move = RepairOperand(operand);
    if (!move) break;
    EPDMove* found = EPDFindMove(move);
    if (!found) EPDFatal("EPDRepairVariation: can't find move");
    // Marked in its frame before it is played, as EPDRetractCurrent is given no move when the line
    // is taken back.
    current_frame.current_move = found;
    EPDExecute(found);
    played++;
    // The next operand belongs to the position after this move and needs that position's frame.
    EPDGenerate();
  }
  // Back to the position the line started from, with its frame current again.
  for (; played > 0; played--) EPDRetractCurrent();
}
