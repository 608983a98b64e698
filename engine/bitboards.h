// Bitboard tables, bit scans and slider attacks.
#pragma once

#include <cstdint>

#include "engine/types.h"

// Bitboard tables and slider attacks.

constexpr int kSliderAttackEntries = 102400 + 5248;

// The masks name the squares whose occupancy matters to a slider; magic and shift then turn that
// occupancy into an index of the square's own table.
extern const uint64_t bishop_masks[64];
extern const uint64_t rook_masks[64];
extern const int32_t bishop_shifts[64];
extern const int32_t rook_shifts[64];
extern const uint64_t bishop_magics[64];
extern const uint64_t rook_magics[64];
extern uint64_t* const bishop_tables[64];
extern uint64_t* const rook_tables[64];
extern uint64_t slider_attacks[kSliderAttackEntries];

extern bitboard set_mask[65];
extern bitboard clear_mask[64];
extern bitboard file_masks[8];
extern bitboard rank_masks[8];
extern bitboard kingside_files, queenside_files, king_half, queen_half;
extern uint8_t lsb16_table[65536];
extern uint8_t msb16_table[65536];
extern uint8_t lsb8_table[256];
extern uint8_t msb8_table[256];
extern bitboard rank_neighbours[64];
extern bitboard adjacent_file_neighbours[64];
extern uint64_t hash_score_mask;

extern bitboard pawn_attacks[2][64];
extern bitboard knight_attacks[64];
extern bitboard king_attacks[64];
extern bitboard ray_n[65], ray_ne[65], ray_e[65], ray_se[65];
extern bitboard ray_s[65], ray_sw[65], ray_w[65], ray_nw[65];
extern bitboard diagonal_lines[64];
extern bitboard orthogonal_lines[64];
// Step from the first square to the second along a shared line, such as 9 from a1 to d4; 0 when
// they share no line or are the same square.
extern int8_t square_direction[64][64];
extern bitboard between_mask[64][64];

extern bitboard adjacent_files_mask[64];
extern bitboard passed_pawn_mask[2][64];
extern bitboard pawn_attack_span[2][64];
// Indexed by pawn colour, side to move and pawn square; each set holds the squares from which a
// king reaches the promotion square in time.
extern bitboard pawn_race_square[2][2][64];
extern bitboard hidden_passer_right[2][8];
extern bitboard hidden_passer_left[2][8];
extern bitboard ep_neighbours[64];
extern bitboard double_push_rank[2];
extern bitboard not_file_a, not_file_h;
extern bitboard dark_squares;
extern bitboard inner_files, inner_squares;
extern int8_t outside_passer_table[256][256];

void BuildMagicAttackTables();
void BuildBitboardMasks();
void BuildAttackTables();
void BuildFileRankMasks();

// Bit scans: 64 for an empty board.
inline int LowestSetBit(bitboard b) { return b ? __builtin_ctzll(b) : 64; }
// The built-in counts leading zeros and is undefined for 0, hence the test. For 0x90 it gives 56,
// so the result is 63 - 56 = 7.
inline int HighestSetBit(bitboard b) { return b ? 63 - __builtin_clzll(b) : 64; }
inline int CountSetBits(bitboard b) { return __builtin_popcountll(b); }

// Hashes the relevant occupancy to the index under which FillSliderTable stored the attacks, so
// BuildMagicAttackTables must have run. The result includes the first piece hit in each direction,
// own or enemy.
inline bitboard BishopAttacks(int square, bitboard occupied) {
  return bishop_tables[square][((occupied & bishop_masks[square]) * bishop_magics[square]) >>
                               bishop_shifts[square]];
}
inline bitboard RookAttacks(int square, bitboard occupied) {
  return rook_tables[square][((occupied & rook_masks[square]) * rook_magics[square]) >>
                             rook_shifts[square]];
}
inline bitboard QueenAttacks(int square, bitboard occupied) {
  return BishopAttacks(square, occupied) | RookAttacks(square, occupied);
}

// Builds every table in start-up order; safe to call more than once.
void BuildAllBitboardTables();
