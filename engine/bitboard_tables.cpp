// The bitboard tables built once at start-up: masks, bit-scan tables, leaper attacks, rays and
// lines, pawn-structure masks and the slider sub-tables of the magic lookup.
#include <algorithm>
#include <cstdlib>

#include "engine/engine.h"

// Entry 64 is an empty board, so the 64 that the bit scans return for "no bit" can be used as an
// index without a test.
bitboard set_mask[65];
bitboard clear_mask[64];
bitboard file_masks[8];
bitboard rank_masks[8];
bitboard kingside_files, queenside_files, king_half, queen_half;
uint8_t lsb16_table[65536];
uint8_t msb16_table[65536];
uint8_t lsb8_table[256];
uint8_t msb8_table[256];
bitboard rank_neighbours[64];
bitboard adjacent_file_neighbours[64];
uint64_t hash_score_mask;

bitboard pawn_attacks[2][64];
bitboard knight_attacks[64];
bitboard king_attacks[64];
bitboard ray_n[65], ray_ne[65], ray_e[65], ray_se[65];
bitboard ray_s[65], ray_sw[65], ray_w[65], ray_nw[65];
bitboard diagonal_lines[64];
bitboard orthogonal_lines[64];
int8_t square_direction[64][64];
bitboard between_mask[64][64];

bitboard adjacent_files_mask[64];
bitboard passed_pawn_mask[2][64];
bitboard pawn_attack_span[2][64];
bitboard pawn_race_square[2][2][64];
bitboard hidden_passer_right[2][8];
bitboard hidden_passer_left[2][8];
bitboard ep_neighbours[64];
bitboard double_push_rank[2];
bitboard not_file_a, not_file_h;
bitboard dark_squares;
bitboard inner_files, inner_squares;
int8_t outside_passer_table[256][256];

namespace {

bool OnBoard(int file, int rank) { return file >= 0 && file < 8 && rank >= 0 && rank < 8; }

// An off-board square yields an empty board, so the builders below can add neighbours at the edges
// without testing for wrap-around.
bitboard Bit(int file, int rank) { return OnBoard(file, rank) ? 1ULL << (rank * 8 + file) : 0; }

// Squares a slider reaches from square in the four directions, stopping after the first
// occupied square; a step that would leave the board ends the ray.
bitboard WalkRays(int square, bitboard occupied, const int (*steps)[2]) {
  bitboard attacks = 0;
  for (int d = 0; d < 4; d++) {
    int file = FileOf(square) + steps[d][0], rank = RankOf(square) + steps[d][1];
    while (OnBoard(file, rank)) {
      const bitboard b = Bit(file, rank);
      attacks |= b;
      // The occupied square is already in the set, whatever stands on it, so a caller that wants
      // moves has to remove its own pieces.
      if (occupied & b) break;
      file += steps[d][0];
      rank += steps[d][1];
    }
  }
  return attacks;
}

const int kBishopSteps[4][2] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};  // +7, +9, -7, -9
const int kRookSteps[4][2] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}};      // +8, -8, +1, -1

// Fills one square's table by running through all 2^n subsets of the mask and storing the walked
// attacks at the index the lookup computes. The mask may hold at most 12 squares, which gives 4096
// subsets. Subsets that share an index overwrite each other, so a magic may let them collide only
// when their attacks are equal.
void FillSliderTable(int square, bitboard mask, uint64_t magic, int shift, uint64_t* table,
                     const int (*steps)[2]) {
  int list[12];
  int n = 0;
  for (bitboard m = mask; m; m &= m - 1) list[n++] = __builtin_ctzll(m);
  // Bit k of c decides whether mask square k is occupied: with list {9, 18}, c = 2 occupies only
  // square 18.
  for (uint32_t c = 0; c < (1u << n); c++) {
    bitboard occupied = 0;
    for (int k = 0; k < n; k++)
      if (c & (1u << k)) occupied |= 1ULL << list[k];
    table[(occupied * magic) >> shift] = WalkRays(square, occupied, steps);
  }
}

int Distance(int a, int b) {
  return std::max(abs(FileOf(a) - FileOf(b)), abs(RankOf(a) - RankOf(b)));
}

}  // namespace

void BuildMagicAttackTables() {
  for (int sq = 0; sq < 64; sq++)
    FillSliderTable(sq, bishop_masks[sq], bishop_magics[sq], bishop_shifts[sq], bishop_tables[sq],
                    kBishopSteps);
  for (int sq = 0; sq < 64; sq++)
    FillSliderTable(sq, rook_masks[sq], rook_magics[sq], rook_shifts[sq], rook_tables[sq],
                    kRookSteps);
}

// Fills the square, file and rank masks that BuildAttackTables and BuildFileRankMasks read, so it
// has to run before them.
void BuildBitboardMasks() {
  for (int sq = 0; sq < 64; sq++) {
    set_mask[sq] = 1ULL << sq;
    clear_mask[sq] = ~set_mask[sq];
  }
  set_mask[64] = 0;
  for (int i = 0; i < 8; i++) {
    file_masks[i] = 0x0101010101010101ULL << i;
    rank_masks[i] = 0xFFULL << (8 * i);
  }
  kingside_files = file_masks[5] | file_masks[6] | file_masks[7];
  queenside_files = file_masks[0] | file_masks[1] | file_masks[2];
  king_half = kingside_files | file_masks[4];
  queen_half = queenside_files | file_masks[3];
  // The zero entries are set by hand because the built-in scans are undefined for 0. They differ:
  // 16 for the low scan, 64 for the high one.
  lsb16_table[0] = 16;
  msb16_table[0] = 64;
  for (int v = 1; v < 65536; v++) {
    lsb16_table[v] = static_cast<uint8_t>(__builtin_ctz(v));
    msb16_table[v] = static_cast<uint8_t>(31 - __builtin_clz(v));
  }
  lsb8_table[0] = msb8_table[0] = 8;
  for (int v = 1; v < 256; v++) {
    lsb8_table[v] = static_cast<uint8_t>(__builtin_ctz(v));
    msb8_table[v] = static_cast<uint8_t>(31 - __builtin_clz(v));
  }
  for (int sq = 0; sq < 64; sq++) {
    const int f = FileOf(sq), r = RankOf(sq);
    rank_neighbours[sq] = 0;
    adjacent_file_neighbours[sq] = 0;
    if (r == 0 || r == 7) continue;
    rank_neighbours[sq] = Bit(f - 1, r) | Bit(f + 1, r);
    for (int dr = -1; dr <= 1; dr++)
      adjacent_file_neighbours[sq] |= Bit(f - 1, r + dr) | Bit(f + 1, r + dr);
  }
  hash_score_mask = 0xE7FFFFFFFFFE0000ULL;
}

void BuildAttackTables() {
  static const int kKnightSteps[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2},
                                         {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
  struct RayDef {
    bitboard* ray;
    int df, dr, step;
  };
  const RayDef rays[8] = {{ray_n, 0, 1, 8},   {ray_ne, 1, 1, 9},   {ray_e, 1, 0, 1},
                          {ray_se, 1, -1, -7}, {ray_s, 0, -1, -8}, {ray_sw, -1, -1, -9},
                          {ray_w, -1, 0, -1},  {ray_nw, -1, 1, 7}};
  for (int sq = 0; sq < 64; sq++) {
    const int f = FileOf(sq), r = RankOf(sq);
    pawn_attacks[kWhite][sq] = r == 7 ? 0 : Bit(f - 1, r + 1) | Bit(f + 1, r + 1);
    pawn_attacks[kBlack][sq] = r == 0 ? 0 : Bit(f - 1, r - 1) | Bit(f + 1, r - 1);
    knight_attacks[sq] = 0;
    for (const auto& s : kKnightSteps) knight_attacks[sq] |= Bit(f + s[0], r + s[1]);
    king_attacks[sq] = 0;
    for (int df = -1; df <= 1; df++)
      for (int dr = -1; dr <= 1; dr++)
        if (df || dr) king_attacks[sq] |= Bit(f + df, r + dr);
    for (const RayDef& d : rays) {
      d.ray[sq] = 0;
      for (int ff = f + d.df, rr = r + d.dr; OnBoard(ff, rr); ff += d.df, rr += d.dr)
        d.ray[sq] |= Bit(ff, rr);
    }
  }
  for (const RayDef& d : rays) d.ray[64] = 0;
  for (int sq = 0; sq < 64; sq++) {
    diagonal_lines[sq] = ray_ne[sq] | ray_se[sq] | ray_sw[sq] | ray_nw[sq];
    orthogonal_lines[sq] = file_masks[FileOf(sq)] | rank_masks[RankOf(sq)];
    for (int t = 0; t < 64; t++) {
      square_direction[sq][t] = 0;
      // With all ones for unaligned squares, a test that the squares between are empty fails on
      // any occupied board; aligned neighbours get 0 instead.
      between_mask[sq][t] = ~0ULL;
    }
  }
  // This needs a second pass, because the ray from t must be complete before it is used here.
  for (int sq = 0; sq < 64; sq++)
    for (const RayDef& d : rays)
      for (bitboard b = d.ray[sq]; b; b &= b - 1) {
        const int t = __builtin_ctzll(b);
        square_direction[sq][t] = static_cast<int8_t>(d.step);
        // From a1 to d1: the east ray of a1 is b1 to h1 and that of d1 is e1 to h1. Their
        // difference is b1 to d1, and removing d1 leaves b1 and c1.
        between_mask[sq][t] = d.ray[sq] ^ d.ray[t] ^ set_mask[t];
      }
}

void BuildFileRankMasks() {
  for (int sq = 0; sq < 64; sq++) {
    const int f = FileOf(sq), r = RankOf(sq);
    adjacent_files_mask[sq] = (f > 0 ? file_masks[f - 1] : 0) | (f < 7 ? file_masks[f + 1] : 0);
    const bitboard three_files = adjacent_files_mask[sq] | file_masks[f];
    passed_pawn_mask[kWhite][sq] = 0;
    passed_pawn_mask[kBlack][sq] = 0;
    pawn_attack_span[kWhite][sq] = 0;
    pawn_attack_span[kBlack][sq] = 0;
    // The passed-pawn mask looks ahead on three files, the attack span looks back on the two
    // neighbouring files, where a pawn could still advance to attack sq. For White on e4 the mask
    // is d5 to f8 and the span is d2, d3, f2 and f3. The span leaves out the first and last rank,
    // where no pawn can stand.
    for (int rr = 0; rr < 8; rr++) {
      if (rr > r) passed_pawn_mask[kWhite][sq] |= three_files & rank_masks[rr];
      if (rr < r) passed_pawn_mask[kBlack][sq] |= three_files & rank_masks[rr];
      if (rr < 1 || rr > 6) continue;
      if (rr < r) pawn_attack_span[kWhite][sq] |= adjacent_files_mask[sq] & rank_masks[rr];
      if (rr > r) pawn_attack_span[kBlack][sq] |= adjacent_files_mask[sq] & rank_masks[rr];
    }
    ep_neighbours[sq] = (r == 3 || r == 4) ? Bit(f - 1, r) | Bit(f + 1, r) : 0;
    for (int colour = 0; colour < 2; colour++)
      for (int stm = 0; stm < 2; stm++) {
        bitboard& race = pawn_race_square[colour][stm][sq];
        race = 0;
        if (r == 0 || r == 7) continue;
        const int promotion = colour == kWhite ? 56 + f : f;
        // Moves the pawn needs to promote: 5 for a white pawn on e2, thanks to its double step.
        // With Black to move the king gains a move, so it is in time from up to 6 steps off e8.
        int moves = colour == kWhite ? 7 - r : r;
        if ((colour == kWhite && r == 1) || (colour == kBlack && r == 6)) moves--;
        if (stm != colour) moves++;
        for (int t = 0; t < 64; t++)
          if (Distance(t, promotion) <= moves) race |= set_mask[t];
      }
  }
  for (int colour = 0; colour < 2; colour++)
    for (int f = 0; f < 8; f++) {
      // The hidden-passer sets cover up to two files on each side, on the sixth and seventh rank
      // as seen by the colour. Beyond the board edge they stay empty.
      const bitboard ranks =
          colour == kWhite ? rank_masks[5] | rank_masks[6] : rank_masks[1] | rank_masks[2];
      hidden_passer_right[colour][f] = 0;
      hidden_passer_left[colour][f] = 0;
      for (int k = 1; k <= 2; k++) {
        if (f + k < 8) hidden_passer_right[colour][f] |= file_masks[f + k] & ranks;
        if (f - k >= 0) hidden_passer_left[colour][f] |= file_masks[f - k] & ranks;
      }
    }
  // This is the rank a pawn reaches with its first single step, not the one where the double step
  // ends.
  double_push_rank[kBlack] = rank_masks[5];
  double_push_rank[kWhite] = rank_masks[2];
  not_file_a = ~file_masks[0];
  not_file_h = ~file_masks[7];
  dark_squares = 0;
  for (int sq = 0; sq < 64; sq++)
    if ((FileOf(sq) + RankOf(sq)) % 2 == 0) dark_squares |= set_mask[sq];
  inner_files = ~(file_masks[0] | file_masks[7]);
  inner_squares = inner_files & ~(rank_masks[0] | rank_masks[7]);
  for (int a = 0; a < 256; a++)
    for (int b = 0; b < 256; b++) {
      // One point if a has a file at least two files left of all of b, and one for the same on the
      // right. Files a and h against d give 2, while a against b gives 0. A single file counts
      // once at most, which matters when b is empty and both tests pass.
      int v = 0;
      if (a) {
        if (!b || lsb8_table[a] < lsb8_table[b] - 1) v = 1;
        if (!b || msb8_table[a] > msb8_table[b] + 1) v += 1;
        if ((a & (a - 1)) == 0 && v > 0) v = 1;
      }
      outside_passer_table[a][b] = static_cast<int8_t>(v);
    }
}

void BuildAllBitboardTables() {
  BuildMagicAttackTables();
  BuildBitboardMasks();
  BuildAttackTables();
  BuildFileRankMasks();
}
