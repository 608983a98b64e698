// Static exchange: the material balance of a sequence of captures on one square, each side
// capturing with its least valuable attacker, without making any move.
#include <algorithm>

#include "engine/engine.h"

// Indexed by kind, 0 for an empty square; the king's 9900 makes capturing with it onto a defended
// square a losing choice in the final fold.
const int32_t piece_values[7] = {0, 100, 300, 300, 500, 900, 9900};

namespace {

inline int KindOn(const position_record& p, int square) {
  const int code = p.board[square];
  return code < 0 ? -code : code;
}

// Slider attackers uncovered on the target once the man of the given kind has left.
inline bitboard Uncovered(const position_record& p, int kind, int to, bitboard occupied) {
  bitboard more = 0;
  if (kind == kPawn || kind == kBishop || kind == kQueen)
    more |= BishopAttacks(to, occupied) & p.bishops_queens;
  // A pawn counts here too, because a push to the target opens the file behind it.
  if (kind == kPawn || kind == kRook || kind == kQueen)
    more |= RookAttacks(to, occupied) & p.rooks_queens;
  return more;
}

}  // namespace

int StaticExchange(const search_block* tree, int from, int to, int wtm) {
  const position_record& p = tree->position;
  const bitboard* white = p.side_bitboards[kWhite];
  const bitboard* black = p.side_bitboards[kBlack];
  bitboard occupied = white[0] | black[0];
  // Pawn lookups run backwards: the squares a white pawn on the target would attack are those from
  // which black pawns attack it.
  bitboard attackers = (pawn_attacks[kWhite][to] & black[kPawn]) |
                       (pawn_attacks[kBlack][to] & white[kPawn]) |
                       (knight_attacks[to] & (white[kKnight] | black[kKnight])) |
                       (BishopAttacks(to, occupied) & p.bishops_queens) |
                       (RookAttacks(to, occupied) & p.rooks_queens) |
                       (king_attacks[to] & (white[kKing] | black[kKing]));
  int gain[40];
  gain[0] = piece_values[KindOn(p, to)];
  const int first_kind = KindOn(p, from);
  int next_victim = piece_values[first_kind];
  occupied &= clear_mask[from];
  // Masking with occupied drops men already used, which the attack sets would otherwise offer
  // again.
  attackers = (attackers | Uncovered(p, first_kind, to, occupied)) & occupied;

  int side = wtm ^ 1;
  int n = 1;
  while (n < 40) {
    const bitboard* men = p.side_bitboards[side];
    bitboard chosen = 0;
    int kind = kPawn;
    for (; kind <= kKing; kind++) {
      const bitboard candidates = attackers & men[kind];
      if (candidates) {
        chosen = candidates & (0 - candidates);
        break;
      }
    }
    if (!chosen) break;
    occupied &= ~chosen;
    attackers = (attackers | Uncovered(p, kind, to, occupied)) & occupied;
    // Balance for the side making capture n if the exchange stopped there.
    gain[n] = next_victim - gain[n - 1];
    next_victim = piece_values[kind];
    n++;
    side ^= 1;
  }
  // Folds back from the last capture, letting each side stop when recapturing loses. A rook taking
  // a pawn guarded by a pawn has gains 100 and 500 - 100 = 400, so the result is -max(-100, 400) =
  // -400.
  for (int i = n - 1; i > 0; i--) gain[i - 1] = -std::max(-gain[i - 1], gain[i]);
  return gain[0];
}
