// The tables every index function reads: normalisation, king pairs, placement numbers and the
// pair offsets of placed groups, built once before any table is registered.
#include "egtb/egtb.h"

// Turns board geometry into the numbers that make a king pair and the men placed beside it one
// dense index. King pairs that do not touch are numbered first, then the squares each type may
// take beside a king. The offset arrays are running sums over those pairs, so a placed group's
// number is its pair's offset plus its number within the pair. EGTBBuildIndexTables fills these
// shared arrays in that order, because each stage reads the one before.
int32_t egtb_file_mirror[64];
const int32_t egtb_flip_mask[2] = {0, 56};
int32_t egtb_quadrant_mask[64];
// Triangle a1-d1-d4, diagonal included: ten squares.
uint8_t egtb_in_triangle[64];
uint8_t egtb_off_diagonal[64];
uint8_t egtb_on_or_below_diagonal[64];
int32_t egtb_transpose[64];
int16_t egtb_kk_pawn[64][64];
int16_t egtb_kk_nopawn[64][64];

// Indexed by type, king and square: the square's number among those allowed beside that king, or
// EGTB_NOT_PLACED.
uint8_t egtb_placement[6][64][64];
uint8_t egtb_placement_count[6][64];
int32_t* egtb_offsets1_pawn[6];
int32_t egtb_total1_pawn[6];
int32_t* egtb_offsets1_nopawn[6];
int32_t egtb_total1_nopawn[6];
// Groups are stored with the higher type first, so [a][b] is filled only for b <= a; the other
// pointers stay null.
int32_t* egtb_offsets2_pawn[6][6];
int32_t egtb_total2_pawn[6][6];
int32_t* egtb_offsets2_nopawn[6][6];
int32_t egtb_total2_nopawn[6][6];
int32_t* egtb_offsets3_pawn[6][6][6];
int32_t egtb_total3_pawn[6][6][6];
int32_t* egtb_offsets3_nopawn[6][6][6];
int32_t egtb_total3_nopawn[6][6][6];
bool egtb_tables_built = false;

namespace {

// 58 arrays over the king pairs of tables with pawns, 34 over the pawnless ones.
constexpr int32_t kPawnArrays = 58;
// With pawns: 6 singles, 15 pairs, 35 triples and 2 free-pawn groups make 58. Without: 4 + 10 + 20
// = 34. A new kind of group must raise these counts, as TakeOffsets does not check the pool's end.
constexpr int32_t kNopawnArrays = 34;
int32_t offset_pool[kPawnArrays * EGTB_PAWN_KING_PAIRS + kNopawnArrays * EGTB_NOPAWN_KING_PAIRS];
int32_t offset_pool_used = 0;

int32_t* TakeOffsets(int32_t pairs) {
  int32_t* offsets = offset_pool + offset_pool_used;
  offset_pool_used += pairs;
  return offsets;
}

// Also true when both squares are the same, so one test rules out every impossible king pair.
bool Touching(int32_t a, int32_t b) {
  int32_t df = a % 8 - b % 8, dr = a / 8 - b / 8;
  return df >= -1 && df <= 1 && dr >= -1 && dr <= 1;
}

// Rejects squares from which the man would attack the king. For bishop, rook and queen only the
// adjacent squares count, since a check from farther off may be blocked by another man.
bool Allowed(int32_t type, int32_t king, int32_t sq) {
  if (sq == king) return false;
  int32_t df = sq % 8 - king % 8, dr = sq / 8 - king / 8;
  if (df < 0) df = -df;
  if (dr < 0) dr = -dr;
  switch (type) {
    case EGTB_PAWN_FREE:
      return sq >= 8 && sq <= 55;
    case EGTB_PAWN:
      if (sq < 8 || sq > 55) return false;
      // Pawns move up the board and attack sq + 7 and sq + 9. The file tests stop wrapping: a pawn
      // on a2 (8) does not attack h2 (15), though 8 + 7 = 15.
      if (sq + 7 == king && sq % 8 != 0) return false;
      if (sq + 9 == king && sq % 8 != 7) return false;
      return true;
    case EGTB_KNIGHT:
      return !((df == 1 && dr == 2) || (df == 2 && dr == 1));
    case EGTB_BISHOP:
      return !(df == 1 && dr == 1);
    case EGTB_ROOK:
      return df + dr != 1;
    default:
      return !(df <= 1 && dr <= 1);
  }
}

void BuildConstantTables() {
  for (int32_t sq = 0; sq < 64; sq++) {
    int32_t file = sq % 8, rank = sq / 8;
    egtb_file_mirror[sq] = file >= 4 ? 7 : 0;
    egtb_quadrant_mask[sq] = (file >= 4 ? 7 : 0) + (rank >= 4 ? 56 : 0);
    egtb_in_triangle[sq] = file <= 3 && rank <= file;
    egtb_off_diagonal[sq] = file != rank;
    egtb_on_or_below_diagonal[sq] = file >= rank;
    egtb_transpose[sq] = file * 8 + rank;
  }
  // Numbers follow the loop order, first king outermost. FillOffsets walks the same order, so
  // changing one alone breaks the running sums.
  int16_t pawn_number = 0, nopawn_number = 0;
  for (int32_t first = 0; first < 64; first++) {
    for (int32_t second = 0; second < 64; second++) {
      egtb_kk_pawn[first][second] = EGTB_NO_KING_PAIR;
      egtb_kk_nopawn[first][second] = EGTB_NO_KING_PAIR;
      if (Touching(first, second)) continue;
      // A mirror brings the first king to files a-d, which leaves 1806 pairs.
      if (first % 8 <= 3) egtb_kk_pawn[first][second] = pawn_number++;
      // Without pawns the first king fits in the triangle. If it stands on the diagonal, a
      // reflection is still free, so the second king is held on or below it; 462 pairs remain.
      if (egtb_in_triangle[first] &&
          (egtb_off_diagonal[first] || egtb_on_or_below_diagonal[second])) {
        egtb_kk_nopawn[first][second] = nopawn_number++;
      }
    }
  }
}

// Placement range of a type beside the second king, less the first king's square if allowed.
int32_t Range(const uint8_t counts[64], const uint8_t table[64][64], int32_t first,
              int32_t second) {
  // With the second king on a1 a rook has 61 squares; a first king on c1 takes one and leaves 60.
  // A knight also has 61, but a first king on c2 takes none, as that square was already excluded.
  return counts[second] - (table[second][first] != EGTB_NOT_PLACED ? 1 : 0);
}

// Each division is exact because every partial product is itself a binomial: Choose(60, 3) runs
// 60, 1770, 34220.
int64_t Choose(int64_t n, int32_t k) {
  if (n < k) return 0;
  int64_t result = 1;
  for (int32_t i = 0; i < k; i++) result = result * (n - i) / (i + 1);
  return result;
}

// Walks the king pairs in number order and stores the running sum of their combinations.
template <typename Combinations>
void FillOffsets(int32_t* offsets, const int16_t kk[64][64], int32_t* total,
                 Combinations combinations) {
  // The offset is stored before the pair's own combinations are added, so the first pair gets 0
  // and the total is one past the last number. Even three men stay below 1806 * 63^3, about 452
  // million, which fits 32 bits.
  int64_t sum = 0;
  for (int32_t first = 0; first < 64; first++) {
    for (int32_t second = 0; second < 64; second++) {
      int16_t pair = kk[first][second];
      if (pair == EGTB_NO_KING_PAIR) continue;
      offsets[pair] = static_cast<int32_t>(sum);
      sum += combinations(first, second);
    }
  }
  *total = static_cast<int32_t>(sum);
}

int32_t Pairs(const int16_t kk[64][64]) {
  // Compares addresses, not contents: kk must be one of the two global arrays.
  return kk == egtb_kk_pawn ? EGTB_PAWN_KING_PAIRS : EGTB_NOPAWN_KING_PAIRS;
}

void BuildPawnOrNopawn(bool pawns) {
  const int16_t(*kk)[64] = pawns ? egtb_kk_pawn : egtb_kk_nopawn;
  int32_t lowest = pawns ? EGTB_PAWN : EGTB_KNIGHT;
  int32_t** o1 = pawns ? egtb_offsets1_pawn : egtb_offsets1_nopawn;
  int32_t* t1 = pawns ? egtb_total1_pawn : egtb_total1_nopawn;
  int32_t*(*o2)[6] = pawns ? egtb_offsets2_pawn : egtb_offsets2_nopawn;
  int32_t(*t2)[6] = pawns ? egtb_total2_pawn : egtb_total2_nopawn;
  int32_t*(*o3)[6][6] = pawns ? egtb_offsets3_pawn : egtb_offsets3_nopawn;
  int32_t(*t3)[6][6] = pawns ? egtb_total3_pawn : egtb_total3_nopawn;
  const uint8_t(*counts)[64] = egtb_placement_count;
  const uint8_t(*table)[64][64] = egtb_placement;

  // Type 0, the free pawn, exists only in tables with pawns; the pawnless set starts at the
  // knight.
  for (int32_t a = pawns ? 0 : lowest; a <= EGTB_QUEEN; a++) {
    o1[a] = TakeOffsets(Pairs(kk));
    EGTBBuildPairOffsets1(o1[a], kk, counts[a], table[a], &t1[a]);
  }
  // The pawn of the side not to move only ever forms groups of its own.
  if (pawns) {
    o2[0][0] = TakeOffsets(Pairs(kk));
    EGTBBuildPairOffsets2(o2[0][0], kk, counts[0], table[0], counts[0], table[0], &t2[0][0]);
    o3[0][0][0] = TakeOffsets(Pairs(kk));
    EGTBBuildPairOffsets3(o3[0][0][0], kk, counts[0], table[0], counts[0], table[0], counts[0],
                          table[0], &t3[0][0][0]);
  }
  for (int32_t a = lowest; a <= EGTB_QUEEN; a++) {
    // Keeping c <= b <= a builds each mix of types once and puts like types side by side, which
    // EGTBBuildPairOffsets3 relies on.
    for (int32_t b = lowest; b <= a; b++) {
      o2[a][b] = TakeOffsets(Pairs(kk));
      EGTBBuildPairOffsets2(o2[a][b], kk, counts[a], table[a], counts[b], table[b], &t2[a][b]);
      for (int32_t c = lowest; c <= b; c++) {
        o3[a][b][c] = TakeOffsets(Pairs(kk));
        EGTBBuildPairOffsets3(o3[a][b][c], kk, counts[a], table[a], counts[b], table[b],
                              counts[c], table[c], &t3[a][b][c]);
      }
    }
  }
}

}  // namespace

void EGTBBuildPlacementTable(int32_t type, uint8_t table[64][64], uint8_t counts[64]) {
  for (int32_t king = 0; king < 64; king++) {
    uint8_t number = 0;
    for (int32_t sq = 0; sq < 64; sq++) {
      table[king][sq] = Allowed(type, king, sq) ? number++ : EGTB_NOT_PLACED;
    }
    counts[king] = number;
  }
}

void EGTBBuildPairOffsets1(int32_t* offsets, const int16_t kk[64][64], const uint8_t counts[64],
                           const uint8_t table[64][64], int32_t* total) {
  FillOffsets(offsets, kk, total, [&](int32_t first, int32_t second) -> int64_t {
    return Range(counts, table, first, second);
  });
}

void EGTBBuildPairOffsets2(int32_t* offsets, const int16_t kk[64][64], const uint8_t counts1[64],
                           const uint8_t table1[64][64], const uint8_t counts2[64],
                           const uint8_t table2[64][64], int32_t* total) {
  // Like men are recognised by the table's address, so callers must pass the same array for both.
  // Their order does not matter: 60 squares give 60 * 59 / 2 = 1770 combinations, matching the lo
  // + EGTBChoose2(hi) numbering in IndexSmall.
  bool same = table1 == table2;
  FillOffsets(offsets, kk, total, [&](int32_t first, int32_t second) -> int64_t {
    int64_t r1 = Range(counts1, table1, first, second);
    if (same) return Choose(r1, 2);
    return r1 * Range(counts2, table2, first, second);
  });
}

void EGTBBuildPairOffsets3(int32_t* offsets, const int16_t kk[64][64], const uint8_t counts1[64],
                           const uint8_t table1[64][64], const uint8_t counts2[64],
                           const uint8_t table2[64][64], const uint8_t counts3[64],
                           const uint8_t table3[64][64], int32_t* total) {
  // Only neighbours are compared; like types in first and third place around a different one would
  // be counted as distinct.
  bool same12 = table1 == table2, same23 = table2 == table3;
  FillOffsets(offsets, kk, total, [&](int32_t first, int32_t second) -> int64_t {
    int64_t r1 = Range(counts1, table1, first, second);
    int64_t r2 = Range(counts2, table2, first, second);
    int64_t r3 = Range(counts3, table3, first, second);
    // Must come before the two-alike cases, since three like men satisfy those as well.
    if (same12 && same23) return Choose(r1, 3);
    if (same12) return Choose(r1, 2) * r3;
    if (same23) return r1 * Choose(r2, 2);
    return r1 * r2 * r3;
  });
}

void EGTBBuildIndexTables() {
  // EGTBInitialize calls this on every registration; the tables depend on no file, so later calls
  // keep the first result.
  if (egtb_tables_built) return;
  BuildConstantTables();
  for (int32_t type = EGTB_PAWN_FREE; type <= EGTB_QUEEN; type++) {
    EGTBBuildPlacementTable(type, egtb_placement[type], egtb_placement_count[type]);
  }
  offset_pool_used = 0;
  BuildPawnOrNopawn(true);
  BuildPawnOrNopawn(false);
  egtb_tables_built = true;
}
