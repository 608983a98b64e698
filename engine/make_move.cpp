// Making and taking back moves: every redundant field of the position and both keys are kept
// current incrementally; the rights and counters of the next ply are written by MakeMove.
#include <cstring>

#include "engine/engine.h"

namespace {

// Indexed by side, 0 for black and 1 for white. Square 0 is White's a-file corner and 56 is
// Black's, so white pawns advance by adding 8.
const int kRookCornerA[2] = {56, 0};
const int kRookCornerH[2] = {63, 7};

// The sign of a board code carries the colour, positive for White, so 0 stays free for an empty
// square.
inline int Code(int wtm, int kind) { return wtm ? kind : -kind; }

// Adds (sign +1) or removes (sign -1) a promoted man's counts, value and composite bits.
inline void AdjustPieceCounts(position_record& p, int colour, int kind, int sign, bitboard bit) {
  // One expression serves both directions: adding keeps the whole mask and ORs the bit in,
  // removing masks the bit out and ORs in nothing.
  const bitboard keep = sign > 0 ? ~0ULL : ~bit;
  const bitboard add = sign > 0 ? bit : 0;
  p.piece_counts[colour][kind] = static_cast<int8_t>(p.piece_counts[colour][kind] + sign);
  // Slot 0 is a weighted total of piece_units over the side's pieces. Pawns never enter it, which
  // is why pawn captures below leave it alone.
  p.piece_counts[colour][0] = static_cast<int8_t>(p.piece_counts[colour][0] + sign * piece_units[kind]);
  p.material_evaluation += sign * signed_piece_values[colour][kind];
  switch (kind) {
    case kKnight:
      p.minor_count[colour] = static_cast<int8_t>(p.minor_count[colour] + sign);
      break;
    case kBishop:
      p.minor_count[colour] = static_cast<int8_t>(p.minor_count[colour] + sign);
      p.bishops_queens = (p.bishops_queens & keep) | add;
      break;
    case kRook:
      p.major_count[colour] = static_cast<int8_t>(p.major_count[colour] + sign);
      p.rooks_queens = (p.rooks_queens & keep) | add;
      break;
    case kQueen:
      // A queen weighs two in major_count, so a queen and a rook give 3. The capture and restore
      // code must use the same weight.
      p.major_count[colour] = static_cast<int8_t>(p.major_count[colour] + 2 * sign);
      p.bishops_queens = (p.bishops_queens & keep) | add;
      p.rooks_queens = (p.rooks_queens & keep) | add;
      break;
  }
}

// A rook that leaves its corner, or is taken there, ends that side's castling on its wing.
inline void DropCornerCastleRight(ply_state& next, uint64_t& key, int side, int square) {
  // Zero means no rights and a negative value means the side has castled. The bit tests must not
  // see negatives: -3 has bit 1 set in two's complement and would toggle a castling key that is
  // not in the hash.
  if (next.castle_rights[side] <= 0) return;
  if (square == kRookCornerA[side] && (next.castle_rights[side] & 2)) {
    // Bit 2 is the a-file wing and goes with castle_keys index 1; bit 1 is the h-file wing and
    // goes with index 0. Right and key must change together.
    next.castle_rights[side] &= ~2;
    key ^= castle_keys[side][1];
  } else if (square == kRookCornerH[side] && (next.castle_rights[side] & 1)) {
    next.castle_rights[side] &= ~1;
    key ^= castle_keys[side][0];
  }
}

}  // namespace

// Plays move for side wtm, reading the state of ply and writing that of ply + 1. Since the old
// state stays untouched, UnmakeMove need not restore rights, en passant square or fifty-move
// count.
void MakeMove(search_block* tree, int ply, packed_move move, int wtm) {
  position_record& p = tree->position;
  const int from = MoveFrom(move), to = MoveTo(move), piece = MovePiece(move);
  const int captured = MoveCaptured(move), promote = MovePromote(move);
  const int btm = wtm ^ 1;
  // The key pushed is that of the position before the move. No side-to-move term is toggled into
  // hash_key here, so the lists are kept apart by side to move.
  tree->repetition_keys[wtm][tree->repetition_counts[wtm]++] = p.hash_key;
  ply_state& next = tree->ply_states[ply + 1];
  next = tree->ply_states[ply];
  tree->saved_hash_keys[ply] = p.hash_key;
  tree->saved_pawn_hash_keys[ply] = p.pawn_hash_key;
  uint64_t key = p.hash_key;
  // An en passant chance lasts one ply, so its key leaves the hash whatever is played. Square 0
  // can stand for none because no pawn can ever pass over a corner.
  if (next.ep_square) {
    key ^= enpassant_keys[next.ep_square];
    next.ep_square = 0;
  }
  // Counted as reversible first; the pawn and capture branches set it back to 0.
  next.fifty_move_count++;

  const bitboard from_to = set_mask[from] | set_mask[to];
  const bitboard to_bit = set_mask[to];
  // Only an en passant capture names a pawn as victim while its target square holds no enemy man.
  const bool target_was_empty = !(p.side_bitboards[btm][0] & to_bit);
  p.side_bitboards[wtm][piece] ^= from_to;
  p.side_bitboards[wtm][0] ^= from_to;
  key ^= zobrist_keys[wtm][piece][from] ^ zobrist_keys[wtm][piece][to];
  p.board[from] = 0;
  // This overwrites the code of a man captured on the target, so the capture section below has no
  // board entry to clear.
  p.board[to] = static_cast<int8_t>(Code(wtm, piece));
  // The two copies may change: victim becomes 0 once an en passant capture is fully booked, and
  // mover becomes the promoted piece, so that the capture section judges the man that really
  // stands on the target.
  int victim = captured;
  int mover = piece;

  switch (piece) {
    case kPawn: {
      p.pawn_hash_key ^= zobrist_keys[wtm][kPawn][from] ^ zobrist_keys[wtm][kPawn][to];
      next.fifty_move_count = 0;
      if (captured == kPawn && target_was_empty) {
        // The taken pawn stands one rank behind the target: White capturing onto 44 removes the
        // pawn on 36.
        const int behind = wtm ? to - 8 : to + 8;
        const bitboard behind_bit = set_mask[behind];
        p.side_bitboards[btm][kPawn] ^= behind_bit;
        p.side_bitboards[btm][0] ^= behind_bit;
        p.board[behind] = 0;
        key ^= zobrist_keys[btm][kPawn][behind];
        p.pawn_hash_key ^= zobrist_keys[btm][kPawn][behind];
        p.material_evaluation -= signed_piece_values[btm][kPawn];
        p.piece_counts[btm][kPawn]--;
        p.TotalAllPieces--;
        victim = 0;
      }
      if (promote) {
        // The common code above has already put a pawn on the last rank. It is taken off again
        // here, along with its terms in both keys, before the new piece goes on.
        p.side_bitboards[wtm][kPawn] ^= to_bit;
        p.piece_counts[wtm][kPawn]--;
        p.material_evaluation -= signed_piece_values[wtm][kPawn];
        p.pawn_hash_key ^= zobrist_keys[wtm][kPawn][to];
        key ^= zobrist_keys[wtm][kPawn][to] ^ zobrist_keys[wtm][promote][to];
        p.board[to] = static_cast<int8_t>(Code(wtm, promote));
        p.side_bitboards[wtm][promote] |= to_bit;
        AdjustPieceCounts(p, wtm, promote, 1, to_bit);
        mover = promote;
      } else if ((to ^ from) == 16 && (ep_neighbours[to] & p.side_bitboards[btm][kPawn])) {
        next.ep_square = static_cast<uint8_t>((from + to) >> 1);
        key ^= enpassant_keys[next.ep_square];
      }
      break;
    }
    case kKnight:
      break;
    case kBishop:
      // The composites hold both colours, so an enemy queen on the target may already have its bit
      // set. XOR with both squares would then clear it; clearing the origin and ORing the target
      // is right either way.
      p.bishops_queens = (p.bishops_queens & clear_mask[from]) | to_bit;
      break;
    case kQueen:
      p.bishops_queens = (p.bishops_queens & clear_mask[from]) | to_bit;
      p.rooks_queens = (p.rooks_queens & clear_mask[from]) | to_bit;
      break;
    case kRook:
      p.rooks_queens = (p.rooks_queens & clear_mask[from]) | to_bit;
      DropCornerCastleRight(next, key, wtm, from);
      break;
    case kKing:
      p.king_squares[wtm] = to;
      if (next.castle_rights[wtm] > 0) {
        // Both remaining rights leave the hash on any king move, before the field itself is
        // overwritten.
        if (next.castle_rights[wtm] & 2) key ^= castle_keys[wtm][1];
        if (next.castle_rights[wtm] & 1) key ^= castle_keys[wtm][0];
        if (to - from == 2 || from - to == 2) {
          // The negative ply marks that this side castled during the search and at which ply;
          // castling at ply 3 leaves -3.
          next.castle_rights[wtm] = static_cast<int8_t>(-ply);
          // With the king on 4, going to 6 brings the rook from 7 to 5, and going to 2 brings it
          // from 0 to 3.
          const int rook_from = to > from ? from + 3 : from - 4;
          const int rook_to = to > from ? from + 1 : from - 1;
          const bitboard rook_move = set_mask[rook_from] | set_mask[rook_to];
          p.side_bitboards[wtm][kRook] ^= rook_move;
          p.side_bitboards[wtm][0] ^= rook_move;
          p.rooks_queens ^= rook_move;
          p.board[rook_from] = 0;
          p.board[rook_to] = static_cast<int8_t>(Code(wtm, kRook));
          key ^= zobrist_keys[wtm][kRook][rook_from] ^ zobrist_keys[wtm][kRook][rook_to];
        } else {
          next.castle_rights[wtm] = 0;
        }
      }
      break;
  }

  // Runs after the mover is placed, for victims standing on the target square only.
  if (victim) {
    next.fifty_move_count = 0;
    p.TotalAllPieces--;
    key ^= zobrist_keys[btm][victim][to];
    p.side_bitboards[btm][victim] ^= to_bit;
    p.side_bitboards[btm][0] ^= to_bit;
    p.material_evaluation -= signed_piece_values[btm][victim];
    p.piece_counts[btm][victim]--;
    switch (victim) {
      case kPawn:
        p.pawn_hash_key ^= zobrist_keys[btm][kPawn][to];
        break;
      case kKnight:
        p.piece_counts[btm][0] = static_cast<int8_t>(p.piece_counts[btm][0] - piece_units[kKnight]);
        p.minor_count[btm]--;
        break;
      case kBishop:
        p.piece_counts[btm][0] = static_cast<int8_t>(p.piece_counts[btm][0] - piece_units[kBishop]);
        p.minor_count[btm]--;
        // If the mover is itself a diagonal slider, the shared bit now belongs to it and must
        // stay. Otherwise it was the victim's alone and goes.
        if (mover != kBishop && mover != kQueen) p.bishops_queens &= ~to_bit;
        break;
      case kRook:
        p.piece_counts[btm][0] = static_cast<int8_t>(p.piece_counts[btm][0] - piece_units[kRook]);
        p.major_count[btm]--;
        if (mover != kRook && mover != kQueen) p.rooks_queens &= ~to_bit;
        // A rook taken on its home corner costs the opponent that wing's right, even though that
        // side made no move.
        DropCornerCastleRight(next, key, btm, to);
        break;
      case kQueen:
        p.piece_counts[btm][0] = static_cast<int8_t>(p.piece_counts[btm][0] - piece_units[kQueen]);
        p.major_count[btm] -= 2;
        if (mover != kBishop && mover != kQueen) p.bishops_queens &= ~to_bit;
        if (mover != kRook && mover != kQueen) p.rooks_queens &= ~to_bit;
        break;
      case kKing:
        break;
    }
  }
  p.hash_key = key;
}

// Needs the same ply, move and side as the MakeMove it reverses, and moves must be taken back in
// last-in, first-out order. The keys come from the saved copies; the other fields are reversed
// step by step.
void UnmakeMove(search_block* tree, int ply, packed_move move, int wtm) {
  position_record& p = tree->position;
  const int from = MoveFrom(move), to = MoveTo(move), piece = MovePiece(move);
  const int captured = MoveCaptured(move), promote = MovePromote(move);
  const int btm = wtm ^ 1;
  // Two separate 8-byte loads: a combined 16-byte load would not be forwarded from the two
  // 8-byte stores MakeMove just made, and would stall.
  uint64_t key = tree->saved_hash_keys[ply];
  uint64_t pawn_key = tree->saved_pawn_hash_keys[ply];
  // The empty assembly claims to modify both registers, which keeps the compiler from merging the
  // two loads and the stores after them into one vector copy.
  __asm__("" : "+r"(key), "+r"(pawn_key));
  p.hash_key = key;
  p.pawn_hash_key = pawn_key;
  tree->repetition_counts[wtm]--;

  const bitboard from_bit = set_mask[from], to_bit = set_mask[to];
  const bitboard from_to = from_bit | to_bit;
  p.side_bitboards[wtm][0] ^= from_to;
  p.board[from] = static_cast<int8_t>(Code(wtm, piece));
  // Left empty for now; the victim's code is written back below if there was one.
  p.board[to] = 0;
  int victim = captured;

  switch (piece) {
    case kPawn:
      if (promote) {
        // Only the origin bit is toggled, as MakeMove left no pawn on the promotion square.
        p.side_bitboards[wtm][kPawn] ^= from_bit;
        p.side_bitboards[wtm][promote] ^= to_bit;
        // This clears the target's composite bits, so it has to come before a captured slider is
        // restored there.
        AdjustPieceCounts(p, wtm, promote, -1, to_bit);
        p.piece_counts[wtm][kPawn]++;
        p.material_evaluation += signed_piece_values[wtm][kPawn];
      } else {
        p.side_bitboards[wtm][kPawn] ^= from_to;
      }
      // The target's earlier occupancy can no longer be read off the board, so en passant is
      // recognised by the square still recorded in this ply's state.
      if (captured == kPawn && tree->ply_states[ply].ep_square == to) {
        const int behind = wtm ? to - 8 : to + 8;
        const bitboard behind_bit = set_mask[behind];
        p.side_bitboards[btm][kPawn] ^= behind_bit;
        p.side_bitboards[btm][0] ^= behind_bit;
        p.board[behind] = static_cast<int8_t>(Code(btm, kPawn));
        p.material_evaluation += signed_piece_values[btm][kPawn];
        p.piece_counts[btm][kPawn]++;
        p.TotalAllPieces++;
        victim = 0;
      }
      break;
    case kKnight:
      p.side_bitboards[wtm][kKnight] ^= from_to;
      break;
    case kBishop:
      p.side_bitboards[wtm][kBishop] ^= from_to;
      // XOR is enough in this direction: after MakeMove the origin bit is clear and the target bit
      // is set.
      p.bishops_queens ^= from_to;
      break;
    case kRook:
      p.side_bitboards[wtm][kRook] ^= from_to;
      p.rooks_queens ^= from_to;
      break;
    case kQueen:
      p.side_bitboards[wtm][kQueen] ^= from_to;
      p.bishops_queens ^= from_to;
      p.rooks_queens ^= from_to;
      break;
    case kKing:
      p.side_bitboards[wtm][kKing] ^= from_to;
      p.king_squares[wtm] = from;
      if (to - from == 2 || from - to == 2) {
        const int rook_from = to > from ? from + 3 : from - 4;
        const int rook_to = to > from ? from + 1 : from - 1;
        const bitboard rook_move = set_mask[rook_from] | set_mask[rook_to];
        p.side_bitboards[wtm][kRook] ^= rook_move;
        p.side_bitboards[wtm][0] ^= rook_move;
        p.rooks_queens ^= rook_move;
        p.board[rook_to] = 0;
        p.board[rook_from] = static_cast<int8_t>(Code(wtm, kRook));
      }
      break;
  }

  // The mover must have left first. After a bishop takes a queen, the bishop's XOR clears the
  // shared diagonal bit on the target, and the ORs below set it again for the queen.
  if (victim) {
    p.TotalAllPieces++;
    p.side_bitboards[btm][victim] |= to_bit;
    p.side_bitboards[btm][0] |= to_bit;
    p.board[to] = static_cast<int8_t>(Code(btm, victim));
    p.material_evaluation += signed_piece_values[btm][victim];
    p.piece_counts[btm][victim]++;
    switch (victim) {
      case kKnight:
      case kBishop:
        p.piece_counts[btm][0] = static_cast<int8_t>(p.piece_counts[btm][0] + piece_units[victim]);
        p.minor_count[btm]++;
        break;
      case kRook:
        p.piece_counts[btm][0] = static_cast<int8_t>(p.piece_counts[btm][0] + piece_units[kRook]);
        p.major_count[btm]++;
        break;
      case kQueen:
        p.piece_counts[btm][0] = static_cast<int8_t>(p.piece_counts[btm][0] + piece_units[kQueen]);
        p.major_count[btm] += 2;
        break;
    }
    if (victim == kBishop || victim == kQueen) p.bishops_queens |= to_bit;
    if (victim == kRook || victim == kQueen) p.rooks_queens |= to_bit;
  }
}

// Plays a move for good: it is made at ply 0 and the resulting state is then moved down to ply 0,
// from where the next search or game move starts.
void MakeGameMove(search_block* tree, packed_move move, int wtm) {
  MakeMove(tree, 0, move, wtm);
  ply_state& next = tree->ply_states[1];
  if (next.fifty_move_count == 0) {
    // No position from before a capture or pawn move can occur again, so both lists restart empty.
    tree->repetition_counts[kBlack] = tree->repetition_counts[kWhite] = 0;
  } else {
    // Keep only the newest keys of a long reversible stretch, so that the lists never overflow.
    for (int side = 0; side < 2; side++) {
      // With 70 keys the excess is 6, and entries 6 to 69 slide down to 0 to 63. Source and target
      // overlap, hence memmove.
      const int excess = tree->repetition_counts[side] - kGameRepetitionKeep;
      if (excess <= 0) continue;
      memmove(tree->repetition_keys[side], tree->repetition_keys[side] + excess,
              kGameRepetitionKeep * sizeof(uint64_t));
      tree->repetition_counts[side] = kGameRepetitionKeep;
    }
  }
  // A negative mark refers to a ply of a search and means nothing in the game, so it becomes plain
  // "no rights".
  for (int side = 0; side < 2; side++)
    if (next.castle_rights[side] < 0) next.castle_rights[side] = 0;
  // The byte counter must not wrap to 0 (which would look like a capture or pawn move) in the
  // game nor in a search below it; any value above 99 already means the draw by rule.
  if (next.fifty_move_count > kFiftyMoveCountCap) next.fifty_move_count = kFiftyMoveCountCap;
  // Copied last, so that ply 0 receives the cleaned rights and the capped counter.
  tree->ply_states[0] = next;
}
