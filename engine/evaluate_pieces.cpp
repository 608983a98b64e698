// Knight, bishop and rook terms with their per-square mobility caches, and the mating edge that
// replaces the full evaluation in pawnless endings.
#include "engine/evaluate_internal.h"

namespace {

constexpr int kKnightMobilityBase = 16;
constexpr int kBishopMobilityBase = 10;
constexpr int kRookMobilityBase = 1;

// Mobility cache tables of a block: knights; bishops (own, enemy) without the pair, then with
// it; rooks (own, enemy).
enum { kKnightKeys = 0, kBishopOwnKeys = 1, kRookOwnKeys = 5 };  // each own table, then enemy

// White's bishop outposts by square; -1 marks the trap squares a7 and h7. Black's is the mirror.
const int8_t kBishopOutpost[64] = {
    0, 0, 0, 0, 0, 0, 0, 0,    // rank 1
    0, 0, 0, 0, 0, 0, 0, 0,    // rank 2
    0, 1, 2, 2, 2, 2, 1, 0,    // rank 3
    0, 3, 5, 5, 5, 5, 3, 0,    // rank 4
    0, 1, 3, 3, 3, 3, 1, 0,    // rank 5
    0, 0, 1, 1, 1, 1, 0, 0,    // rank 6
    -1, 0, 0, 0, 0, 0, 0, -1,  // rank 7
    0, 0, 0, 0, 0, 0, 0, 0,    // rank 8
};

// Middlegame rook mobility by the weighted count of targets minus 1.
const int32_t kRookMobilityMg[48] = {
    -27, -23, -21, -19, -15, -10, -9, -8, -7, -6, -5, -4, -3, -2, -1, 0,
    1,   2,   3,   4,   5,   6,   7,  8,  9,  10, 11, 12, 13, 14, 15, 16,
    17,  18,  19,  20,  21,  22,  23, 24, 25, 26, 27, 28, 29, 30, 31, 32,
};

inline int MobilityWeight(bitboard targets, const int32_t* weights, int (*square_class)(int)) {
  int sum = 0;
  for (; targets; targets &= targets - 1) sum += weights[square_class(LowestSetBit(targets))];
  return sum;
}

// A slider's targets depend only on the own and enemy men on its lines: 1 when the scores cached
// for the square were computed for these, else the keys are taken over and 0.
inline bool SliderCacheHit(search_block* tree, int own_table, int square, bitboard own_key,
                           bitboard enemy_key) {
  uint64_t& own_slot = tree->mobility_sets[own_table][square];
  uint64_t& enemy_slot = tree->mobility_sets[own_table + 1][square];
  if (own_slot == own_key && enemy_slot == enemy_key) return true;
  own_slot = own_key;
  enemy_slot = enemy_key;
  return false;
}

// The outpost rule: a piece on square no enemy pawn can ever attack, more when an own pawn
// defends it and the enemy has no minor piece that can challenge it.
int OutpostBonus(const position_record& p, int side, int square, int value) {
  if (value <= 0) return 0;
  const int other = side ^ 1;
  if (pawn_attack_span[other][square] & p.side_bitboards[other][kPawn]) return 0;
  int bonus = value;
  if (pawn_attacks[other][square] & p.side_bitboards[side][kPawn]) {
    bonus += value / 2;
    const bitboard colour = (dark_squares & set_mask[square]) ? dark_squares : ~dark_squares;
    if (!p.side_bitboards[other][kKnight] && !(p.side_bitboards[other][kBishop] & colour))
      bonus += value;
  }
  return bonus;
}

}  // namespace

void EvaluateKnights(search_block* tree, int side) {
  const position_record& p = tree->position;
  const bitboard own = p.side_bitboards[side][0];
  const int enemy_king = p.king_squares[side ^ 1];
  int mg = 0, eg = 0;
  for (bitboard knights = p.side_bitboards[side][kKnight]; knights; knights &= knights - 1) {
    const int square = LowestSetBit(knights);
    mg += knight_piece_square[0][side][square];
    eg += knight_piece_square[1][side][square];
    const int outpost = OutpostBonus(p, side, square, knight_outpost[side][square]);
    const bitboard targets = knight_attacks[square] & ~own;
    if (tree->mobility_sets[kKnightKeys][square] != targets) {
      tree->mobility_sets[kKnightKeys][square] = targets;
      tree->mobility_scores.knight[square] =
          MobilityWeight(targets, knight_mobility, SquareRing) - kKnightMobilityBase;
    }
    const int mobility = tree->mobility_scores.knight[square];
    mg += outpost + mobility;
    eg += outpost + mobility;
    if (tree->king_attack_on[side])
      tree->king_tropism[side] += knight_king_tropism[ChebyshevDistance(square, enemy_king)];
  }
  tree->score_mg += SideSign(side) * mg;
  tree->score_eg += SideSign(side) * eg;
}

void EvaluateBishops(search_block* tree, int side) {
  const position_record& p = tree->position;
  const int other = side ^ 1;
  const bitboard own = p.side_bitboards[side][0], enemy = p.side_bitboards[other][0];
  const bitboard occupied = own | enemy;
  const int enemy_king = p.king_squares[other];
  const int pair = p.piece_counts[side][kBishop] >= 2;
  const int32_t* weights = pair ? bishop_pair_mobility : bishop_mobility;
  const bool wing_pawns = (tree->all_pawns & queenside_files) && (tree->all_pawns & kingside_files);
  const bitboard enemy_pawns = p.side_bitboards[other][kPawn];
  int mg = 0, eg = 0;
  for (bitboard bishops = p.side_bitboards[side][kBishop]; bishops; bishops &= bishops - 1) {
    const int square = LowestSetBit(bishops);
    mg += bishop_piece_square[0][side][square];
    eg += bishop_piece_square[1][side][square];
    const int outpost = kBishopOutpost[SideSquare(side, square)];
    if (outpost > 0) {
      const int bonus = OutpostBonus(p, side, square, outpost);
      mg += bonus;
      eg += bonus;
    } else if (outpost < 0) {
      // On a7 (h7) the bishop is shut in by a pawn on b6 (g6).
      const int shutter = SideSquare(side, FileOf(square) == 0 ? 41 : 46);
      if (enemy_pawns & set_mask[shutter]) {
        mg -= bishop_trapped;
        eg -= bishop_trapped;
      }
    }
    if (!SliderCacheHit(tree, kBishopOwnKeys + 2 * pair, square, own & diagonal_lines[square],
                        enemy & diagonal_lines[square])) {
      const bitboard targets = (BishopAttacks(square, occupied) & ~own) | set_mask[square];
      tree->mobility_scores.bishop[pair][square] =
          MobilityWeight(targets, weights, SquareRing) - kBishopMobilityBase;
    }
    mg += tree->mobility_scores.bishop[pair][square];
    eg += tree->mobility_scores.bishop[pair][square];
    if (wing_pawns) {
      mg += bishop_wing_pawns[0];
      eg += bishop_wing_pawns[1];
    }
    if (tree->king_attack_on[side]) {
      const bitboard through = BishopAttacks(square, occupied & ~p.side_bitboards[side][kQueen]);
      const int distance =
          (through & king_attacks[enemy_king]) ? 1 : ChebyshevDistance(square, enemy_king);
      tree->king_tropism[side] += bishop_king_tropism[distance];
    }
  }
  tree->score_mg += SideSign(side) * mg;
  tree->score_eg += SideSign(side) * eg;
}

void EvaluateRooks(search_block* tree, int side) {
  const position_record& p = tree->position;
  const int other = side ^ 1;
  const bitboard own = p.side_bitboards[side][0], enemy = p.side_bitboards[other][0];
  const bitboard occupied = own | enemy;
  const bitboard own_pawns = p.side_bitboards[side][kPawn];
  const bitboard enemy_pawns = p.side_bitboards[other][kPawn];
  const bitboard own_sliders = p.side_bitboards[side][kRook] | p.side_bitboards[side][kQueen];
  const int king = p.king_squares[side], enemy_king = p.king_squares[other];
  int mg = 0, eg = 0;
  for (bitboard rooks = p.side_bitboards[side][kRook]; rooks; rooks &= rooks - 1) {
    const int square = LowestSetBit(rooks), file = FileOf(square);
    const int relative = RelativeRank(side, square);
    if (!(own_pawns & file_masks[file])) {
      if (!(enemy_pawns & file_masks[file])) {
        mg += rook_open_file[0];
        eg += rook_open_file[1];
      } else {
        mg += rook_half_open_file[0];
        eg += rook_half_open_file[1];
      }
    }
    // A rook on the back rank between its king and the corner cannot get out.
    if (relative == 0 && RankOf(king) == RankOf(square)) {
      const int king_file = FileOf(king);
      if ((king_file <= 2 && file < king_file) || (king_file >= 5 && file > king_file)) {
        mg -= rook_trapped;
        eg -= rook_trapped;
      }
    }
    if (relative == 6) {
      mg += rook_on_seventh[0];
      eg += rook_on_seventh[1];
    }
    if (!SliderCacheHit(tree, kRookOwnKeys, square, own & orthogonal_lines[square],
                        enemy & orthogonal_lines[square])) {
      const bitboard targets = (RookAttacks(square, occupied) & ~own) | set_mask[square];
      int index = MobilityWeight(targets, rook_mobility, FilePair) - kRookMobilityBase;
      index = index < 0 ? 0 : index > 47 ? 47 : index;
      tree->mobility_scores.rook[square] = kRookMobilityMg[index];
      tree->mobility_scores.rook_second[square] = 3 * (CountSetBits(targets) - 6);
    }
    mg += tree->mobility_scores.rook[square];
    eg += tree->mobility_scores.rook_second[square];
    if (tree->king_attack_on[side]) {
      const bitboard through = RookAttacks(square, occupied & ~own_sliders);
      const int distance =
          (through & king_attacks[enemy_king]) ? 1 : ChebyshevDistance(square, enemy_king);
      tree->king_tropism[side] += rook_king_tropism[distance];
    }
  }
  tree->score_mg += SideSign(side) * mg;
  tree->score_eg += SideSign(side) * eg;
}

void EvaluateMatingEdge(search_block* tree, int side) {
  const position_record& p = tree->position;
  const int other = side ^ 1;
  const int loser = p.king_squares[other];
  const int file = FileOf(loser), rank = RankOf(loser);
  int value;
  if (!p.piece_counts[other][0] && p.piece_counts[side][0] == 6 &&
      p.piece_counts[side][kBishop] == 1 && p.piece_counts[side][kKnight] == 1) {
    // Bishop and knight mate only in a corner of the bishop's colour.
    const int corner_distance = (p.side_bitboards[side][kBishop] & dark_squares)
                                    ? abs(file + rank - 7)
                                    : abs(file - rank);
    value = 30 + 10 * corner_distance;
    if (value > 99) value = 99;
  } else {
    const int dx = file < 7 - file ? file : 7 - file, dy = rank < 7 - rank ? rank : 7 - rank;
    int edge = 200 - 20 * (dx + dy);
    if (edge < 100) edge = 100;
    value = edge - king_king_tropism * (ChebyshevDistance(p.king_squares[side], loser) - 3);
  }
  tree->score_mg += SideSign(side) * value;
  tree->score_eg += SideSign(side) * value;
}
