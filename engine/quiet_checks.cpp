// Non-capturing moves that give check: direct checks by knights, bishops, rooks, queens and pawns,
// then discovered checks along diagonals and along files and ranks.
#include "engine/engine.h"

namespace {

template <int wtm>
inline int NextSquare(bitboard b) {
  return wtm ? 63 - __builtin_clzll(b) : __builtin_ctzll(b);
}

template <int wtm>
inline packed_move* Emit(int from, int piece, bitboard targets, packed_move* list) {
  while (targets) {
    const int to = NextSquare<wtm>(targets);
    targets ^= 1ULL << to;
    *list++ = PackMove(from, to, piece, 0, 0);
  }
  return list;
}

// Single pawn steps of the pawns in pawns onto empty squares within mask; a step onto the last
// rank becomes a queen.
template <int wtm>
inline packed_move* EmitPawnSteps(bitboard pawns, bitboard empty, bitboard mask, packed_move* list) {
  bitboard targets = (wtm ? pawns << 8 : pawns >> 8) & empty & mask;
  const bitboard last_rank = wtm ? rank_masks[7] : rank_masks[0];
  while (targets) {
    const int to = NextSquare<wtm>(targets);
    targets ^= 1ULL << to;
    *list++ = PackMove(wtm ? to - 8 : to + 8, to, kPawn, 0, (last_rank & set_mask[to]) ? kQueen : 0);
  }
  return list;
}

// Of blockers, keeps those on a ray of k (from the four given) with a discovering slider behind.
inline bitboard BlockersWithSliderBehind(bitboard blockers, bitboard sliders_behind, int k,
                                         bitboard* const rays[4]) {
  bitboard kept = 0;
  for (int r = 0; r < 4; r++) {
    const bitboard ray = rays[r][k];
    if ((ray & blockers) && (ray & sliders_behind)) kept |= ray & blockers;
  }
  return kept;
}

template <int wtm>
packed_move* QuietChecks(const search_block* tree, packed_move* list) {
  const position_record& p = tree->position;
  const bitboard* own = p.side_bitboards[wtm];
  const int k = p.king_squares[!wtm];
  if (k >= 64) return list;
  const bitboard occupied = own[0] | p.side_bitboards[!wtm][0];
  const bitboard empty = ~occupied;
  const bitboard king_diagonals = BishopAttacks(k, occupied);
  const bitboard king_lines = RookAttacks(k, occupied);

  for (bitboard b = own[kKnight]; b;) {
    const int from = NextSquare<wtm>(b);
    b ^= 1ULL << from;
    list = Emit<wtm>(from, kKnight, knight_attacks[from] & knight_attacks[k] & empty, list);
  }
  for (bitboard b = own[kBishop]; b;) {
    const int from = NextSquare<wtm>(b);
    b ^= 1ULL << from;
    list = Emit<wtm>(from, kBishop, BishopAttacks(from, occupied) & king_diagonals & empty, list);
  }
  for (bitboard b = own[kRook]; b;) {
    const int from = NextSquare<wtm>(b);
    b ^= 1ULL << from;
    list = Emit<wtm>(from, kRook, RookAttacks(from, occupied) & king_lines & empty, list);
  }
  for (bitboard b = own[kQueen]; b;) {
    const int from = NextSquare<wtm>(b);
    b ^= 1ULL << from;
    list = Emit<wtm>(from, kQueen,
                     QueenAttacks(from, occupied) & (king_diagonals | king_lines) & empty, list);
  }
  list = EmitPawnSteps<wtm>(own[kPawn], empty, pawn_attacks[!wtm][k], list);

  static bitboard* const kDiagonalRays[4] = {ray_nw, ray_ne, ray_se, ray_sw};
  static bitboard* const kStraightRays[4] = {ray_e, ray_n, ray_w, ray_s};

  // Discovered checks along diagonals: knights, rooks and pawns in front of a bishop or queen.
  bitboard blockers = (own[kKnight] | own[kRook] | own[kPawn]) & king_diagonals;
  if (blockers) {
    const bitboard behind = BishopAttacks(k, occupied & ~blockers) & p.bishops_queens & own[0];
    blockers = behind ? BlockersWithSliderBehind(blockers, behind, k, kDiagonalRays) : 0;
    for (bitboard b = blockers & own[kKnight]; b;) {
      const int from = NextSquare<wtm>(b);
      b ^= 1ULL << from;
      list = Emit<wtm>(from, kKnight, knight_attacks[from] & ~knight_attacks[k] & empty, list);
    }
    for (bitboard b = blockers & own[kRook]; b;) {
      const int from = NextSquare<wtm>(b);
      b ^= 1ULL << from;
      list = Emit<wtm>(from, kRook, RookAttacks(from, occupied) & ~king_lines & empty, list);
    }
    list = EmitPawnSteps<wtm>(blockers & own[kPawn], empty, ~0ULL, list);
  }

  // Discovered checks along files and ranks: knights, bishops, and pawns on the king's rank.
  blockers = (own[kKnight] | own[kBishop] | (own[kPawn] & rank_masks[RankOf(k)])) & king_lines;
  if (blockers) {
    const bitboard behind = RookAttacks(k, occupied & ~blockers) & p.rooks_queens & own[0];
    blockers = behind ? BlockersWithSliderBehind(blockers, behind, k, kStraightRays) : 0;
    for (bitboard b = blockers & own[kKnight]; b;) {
      const int from = NextSquare<wtm>(b);
      b ^= 1ULL << from;
      list = Emit<wtm>(from, kKnight, knight_attacks[from] & ~knight_attacks[k] & empty, list);
    }
    for (bitboard b = blockers & own[kBishop]; b;) {
      const int from = NextSquare<wtm>(b);
      b ^= 1ULL << from;
      list = Emit<wtm>(from, kBishop, BishopAttacks(from, occupied) & ~king_diagonals & empty, list);
    }
    list = EmitPawnSteps<wtm>(blockers & own[kPawn], empty, ~0ULL, list);
  }
  return list;
}

}  // namespace

packed_move* GenerateQuietChecks(const search_block* tree, int wtm, packed_move* list) {
  return wtm ? QuietChecks<1>(tree, list) : QuietChecks<0>(tree, list);
}
