// The start-up index tables against the known values of the index scheme.
#include <gtest/gtest.h>

#include "egtb/egtb.h"
#include "tests/unit/egtb_reference.h"

namespace {

using egtb_ref::Square;

// Checks the lookup tables that number king pairs, the squares open to a man beside a king, and
// the placements of one, two or three men for a king pair. An offset is the count of placements
// taken up by the king pairs numbered before it, so an error in a king-pair or placement number
// carries through to the offsets and totals. The tests go from selected entries with fixed values,
// through dense numbering and the set of offset arrays that exist, to a full comparison with
// reference tables built separately from the board rules.
class EGTBIndexTables : public ::testing::Test {
 protected:
  // The tables are globals that the tests read but do not write, so one build before the first
  // test serves the whole suite, in whatever order the tests run.
  static void SetUpTestSuite() { EGTBBuildIndexTables(); }
};

// Counts the second-king squares that have a number for this first king. With pawns, a1 leaves 64
// - 4 = 60, while e4 gives 0 because the first king is kept to files a-d. Without pawns, a king on
// the a1-h8 diagonal also confines its partner to the 36 squares on or below that diagonal, so b2
// leaves 36 - 6 = 30.
int Partners(const int16_t kk[64][64], int first) {
  int n = 0;
  for (int s = 0; s < 64; s++) n += kk[first][s] != EGTB_NO_KING_PAIR;
  return n;
}

// The order of the arguments matters: the first square is the king that normalisation confines,
// the second its partner.
int KP(const char* f, const char* s) { return egtb_kk_pawn[Square(f)][Square(s)]; }
int KN(const char* f, const char* s) { return egtb_kk_nopawn[Square(f)][Square(s)]; }
int Count(int type, const char* king) { return egtb_placement_count[type][Square(king)]; }

// The values can be worked out by hand. Pair 0 is a1-c1: a knight beside c1 has 64 - 1 - 4 = 59
// squares, less a1 for the other king, so pair 1 starts at 58. Two queens there share 58 - 1 = 57
// squares, and 57 * 56 / 2 = 1596 is the next offset. The partner counts of the ten pawnless
// first-king squares add up to 462, which makes d4-h8 number 461; 4000 marks a pair without a
// number, as for b2-a8.
TEST_F(EGTBIndexTables, CheckValues) {
  struct {
    const char* what;
    int64_t got;
    int64_t want;
  } cases[] = {
      {"kk_pawn a1 c1", KP("a1", "c1"), 0},
      {"kk_pawn a1 d1", KP("a1", "d1"), 1},
      {"kk_pawn d4 f6", KP("d4", "f6"), 884},
      {"kk_pawn d8 h8", KP("d8", "h8"), 1805},
      {"kk_nopawn a1 c1", KN("a1", "c1"), 0},
      {"kk_nopawn b1 a3", KN("b1", "a3"), 43},
      {"kk_nopawn b2 h1", KN("b2", "h1"), 211},
      {"kk_nopawn c3 a1", KN("c3", "a1"), 347},
      {"kk_nopawn d4 h8", KN("d4", "h8"), 461},
      {"kk_nopawn b2 a8", KN("b2", "a8"), 4000},
      {"kk_pawn partners a1", Partners(egtb_kk_pawn, Square("a1")), 60},
      {"kk_pawn partners a5", Partners(egtb_kk_pawn, Square("a5")), 58},
      {"kk_pawn partners d1", Partners(egtb_kk_pawn, Square("d1")), 58},
      {"kk_pawn partners c4", Partners(egtb_kk_pawn, Square("c4")), 55},
      {"kk_pawn partners e4", Partners(egtb_kk_pawn, Square("e4")), 0},
      {"kk_nopawn partners a1", Partners(egtb_kk_nopawn, Square("a1")), 33},
      {"kk_nopawn partners b2", Partners(egtb_kk_nopawn, Square("b2")), 30},
      {"kk_nopawn partners c3", Partners(egtb_kk_nopawn, Square("c3")), 30},
      {"kk_nopawn partners d4", Partners(egtb_kk_nopawn, Square("d4")), 30},
      {"kk_nopawn partners b1", Partners(egtb_kk_nopawn, Square("b1")), 58},
      {"kk_nopawn partners c1", Partners(egtb_kk_nopawn, Square("c1")), 58},
      {"kk_nopawn partners d1", Partners(egtb_kk_nopawn, Square("d1")), 58},
      {"kk_nopawn partners c2", Partners(egtb_kk_nopawn, Square("c2")), 55},
      {"kk_nopawn partners d2", Partners(egtb_kk_nopawn, Square("d2")), 55},
      {"kk_nopawn partners d3", Partners(egtb_kk_nopawn, Square("d3")), 55},
      {"kk_nopawn partners a2", Partners(egtb_kk_nopawn, Square("a2")), 0},
      {"pawn beside e5", Count(EGTB_PAWN, "e5"), 45},
      {"pawn beside a5", Count(EGTB_PAWN, "a5"), 46},
      {"pawn h3 beside a5", egtb_placement[EGTB_PAWN][Square("a5")][Square("h3")] != EGTB_NOT_PLACED, 1},
      {"pawn d4 beside e5", egtb_placement[EGTB_PAWN][Square("e5")][Square("d4")], EGTB_NOT_PLACED},
      {"pawn f4 beside e5", egtb_placement[EGTB_PAWN][Square("e5")][Square("f4")], EGTB_NOT_PLACED},
      {"free pawn beside e5", Count(EGTB_PAWN_FREE, "e5"), 47},
      {"free pawn beside e1", Count(EGTB_PAWN_FREE, "e1"), 48},
      {"free pawn beside a8", Count(EGTB_PAWN_FREE, "a8"), 48},
      {"queen beside a1", Count(EGTB_QUEEN, "a1"), 60},
      {"queen beside a4", Count(EGTB_QUEEN, "a4"), 58},
      {"queen beside e4", Count(EGTB_QUEEN, "e4"), 55},
      {"knight beside h8", Count(EGTB_KNIGHT, "h8"), 61},
      {"knight beside d5", Count(EGTB_KNIGHT, "d5"), 55},
      {"total1 pawn 0", egtb_total1_pawn[0], 84012},
      {"total1 pawn 1", egtb_total1_pawn[1], 81664},
      {"total1 pawn 2", egtb_total1_pawn[2], 102748},
      {"total1 pawn 3", egtb_total1_pawn[3], 106500},
      {"total1 pawn 4", egtb_total1_pawn[4], 105684},
      {"total1 pawn 5", egtb_total1_pawn[5], 100212},
      {"total1 nopawn 2", egtb_total1_nopawn[2], 26282},
      {"total1 nopawn 3", egtb_total1_nopawn[3], 27243},
      {"total1 nopawn 4", egtb_total1_nopawn[4], 27036},
      {"total1 nopawn 5", egtb_total1_nopawn[5], 25635},
      {"total2 pawn 0 0", egtb_total2_pawn[0][0], 1912372},
      {"total2 pawn 1 1", egtb_total2_pawn[1][1], 1806671},
      {"total2 pawn 2 1", egtb_total2_pawn[2][1], 4648581},
      {"total2 pawn 5 5", egtb_total2_pawn[5][5], 2732826},
      {"total2 nopawn 2 2", egtb_total2_nopawn[2][2], 735304},
      {"total2 nopawn 3 2", egtb_total2_nopawn[3][2], 1550621},
      {"total2 nopawn 5 4", egtb_total2_nopawn[5][4], 1500642},
      {"total3 pawn 0 0 0", egtb_total3_pawn[0][0][0], 28388716},
      {"total3 pawn 1 1 1", egtb_total3_pawn[1][1][1], 26061704},
      {"total3 pawn 4 3 2", egtb_total3_pawn[4][3][2], 354930000},
      {"total3 nopawn 2 2 2", egtb_total3_nopawn[2][2][2], 13486227},
      {"total3 nopawn 5 5 5", egtb_total3_nopawn[5][5][5], 12489057},
      {"offsets1 pawn 1 [0]", egtb_offsets1_pawn[1][0], 0},
      {"offsets1 pawn 1 [1]", egtb_offsets1_pawn[1][1], 48},
      {"offsets1 pawn 1 [2]", egtb_offsets1_pawn[1][2], 96},
      {"offsets1 nopawn 2 [0]", egtb_offsets1_nopawn[2][0], 0},
      {"offsets1 nopawn 2 [1]", egtb_offsets1_nopawn[2][1], 58},
      {"offsets1 nopawn 2 [2]", egtb_offsets1_nopawn[2][2], 116},
      {"offsets2 nopawn 5 5 [0]", egtb_offsets2_nopawn[5][5][0], 0},
      {"offsets2 nopawn 5 5 [1]", egtb_offsets2_nopawn[5][5][1], 1596},
  };
  // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the label tells
  // which table entry differs.
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

// Placement counts stay within the ranges each type allows, and numbering is dense.
TEST_F(EGTBIndexTables, PlacementCountsPerType) {
  // Indexed by type number. Type 0 has the 48 pawn squares, less one when the king stands on one
  // of them. Type 1 also loses the squares from which a pawn would give check: with the king on
  // e5, 48 - 1 - 2 = 45, without d4 and f4. The other types start from 64 and lose the king's
  // square and the squares barred around it: a knight keeps 64 - 1 - 8 = 55 beside d5, a queen 64
  // - 1 - 3 = 60 beside a1.
  const std::vector<int> allowed[6] = {{47, 48}, {45, 46, 47, 48}, {55, 57, 59, 60, 61},
                                       {59, 61, 62}, {59, 60, 61}, {55, 58, 60}};
  for (int type = 0; type < 6; type++) {
    for (int king = 0; king < 64; king++) {
      int count = egtb_placement_count[type][king];
      int n = 0;
      for (int sq = 0; sq < 64; sq++) {
        uint8_t p = egtb_placement[type][king][sq];
        if (p != EGTB_NOT_PLACED) {
          // The numbers must run 0, 1, 2 and so on in ascending square order, so n is both the
          // next expected number and, after the loop, the count of placed squares.
          EXPECT_EQ(p, n++);
        }
      }
      EXPECT_EQ(n, count);
      bool listed = false;
      for (int a : allowed[type]) listed |= a == count;
      EXPECT_TRUE(listed) << "type " << type << " king " << king << " count " << count;
    }
  }
}

// Every offsets array starts at 0 and ends one pair's combinations below its total; the
// combinations that no table uses have no array.
TEST_F(EGTBIndexTables, OffsetsArraysSpanTheirTotals) {
  int arrays = 0;
  // A null array is skipped without looking at the ordered flag, so the flag demands that whatever
  // array does exist has its types in descending order.
  auto array = [&](const int32_t* offsets, bool ordered) {
    if (offsets == nullptr) return;
    arrays++;
    EXPECT_EQ(offsets[0], 0);
    EXPECT_TRUE(ordered);
  };
  for (int a = 0; a < 6; a++) {
    array(egtb_offsets1_pawn[a], true);
    array(egtb_offsets1_nopawn[a], true);
    for (int b = 0; b < 6; b++) {
      array(egtb_offsets2_pawn[a][b], a >= b);
      array(egtb_offsets2_nopawn[a][b], a >= b);
      for (int c = 0; c < 6; c++) {
        array(egtb_offsets3_pawn[a][b][c], a >= b && b >= c);
        array(egtb_offsets3_nopawn[a][b][c], a >= b && b >= c);
        // A combination without an array must also keep a total of zero, so that the two tables
        // agree on which combinations are in use.
        if (!egtb_offsets3_pawn[a][b][c]) {
          EXPECT_EQ(egtb_total3_pawn[a][b][c], 0);
        }
      }
    }
  }
  // With pawns there are 6 single types, 15 + 1 pairs and 35 + 1 triples, 58 in all, the extra
  // ones being (0, 0) and (0, 0, 0). Without pawns, types 2-5 give 4 + 10 + 20 = 34.
  EXPECT_EQ(arrays, 58 + 34);
  EXPECT_EQ(egtb_offsets1_nopawn[1], nullptr);
  EXPECT_EQ(egtb_offsets2_pawn[1][0], nullptr);
  // Last pawnless king pair d4-h8: queen range 60 - 1 beside h8 (d4 an allowed square).
  EXPECT_EQ(egtb_offsets1_nopawn[5][461] + 59, egtb_total1_nopawn[5]);
  // Last pawn king pair d8-h8: 48 pawn squares beside h8 less g7; d8 is no pawn square.
  EXPECT_EQ(egtb_offsets1_pawn[1][1805] + 47, egtb_total1_pawn[1]);
}

// Every start-up table against the same tables worked out from the board rules: placement
// numbers and counts, king-pair numbers, and every pair-offset array and total. The arrays exist
// for exactly the listed type combinations: with pawns type 0 alone, as (0, 0) and (0, 0, 0),
// and every descending combination of types 1-5; without pawns every one of types 2-5.
TEST_F(EGTBIndexTables, EveryTableFollowsTheBoardRules) {
  const egtb_ref::SmallRule& rule = egtb_ref::Rule();
  for (int t = 0; t < 6; t++) {
    for (int k = 0; k < 64; k++) {
      ASSERT_EQ(egtb_placement_count[t][k], rule.count[t][k]) << t << " " << k;
      for (int s = 0; s < 64; s++) {
        // An allowed square is numbered by how many allowed squares lie below it for the same type
        // and king.
        int want = rule.allowed[t][k][s] ? rule.below[t][k][s] : EGTB_NOT_PLACED;
        ASSERT_EQ(egtb_placement[t][k][s], want) << t << " " << k << " " << s;
      }
    }
  }
  for (int f = 0; f < 64; f++) {
    for (int s = 0; s < 64; s++) {
      // The reference marks a pair without a number by a negative value, which has to be mapped to
      // the table's own marker before comparing.
      ASSERT_EQ(egtb_kk_pawn[f][s], rule.pair[1][f][s] < 0 ? EGTB_NO_KING_PAIR : rule.pair[1][f][s]);
      ASSERT_EQ(egtb_kk_nopawn[f][s], rule.pair[0][f][s] < 0 ? EGTB_NO_KING_PAIR : rule.pair[0][f][s]);
    }
  }
  // Type 0 is accepted just with itself and with pawns on the board; mixed with another type, as
  // in (1, 0), it fails both conditions. Descending order is not tested here, since the loops
  // below pass no other.
  auto listed = [](bool pawns, std::vector<int> types) {
    bool zeros = true, low = true;
    for (int t : types) zeros &= t == 0, low &= t >= (pawns ? 1 : 2);
    return (pawns && zeros) || low;
  };
  // The ASSERTs inside leave this lambda, not the test, so after a mismatch the loops go on to the
  // next combination. The trace names the combination, which the pair number alone would not show.
  auto same = [&](const char* what, bool pawns, std::vector<int> types, const int32_t* offsets,
                  int32_t total) {
    SCOPED_TRACE(std::string(what) + (pawns ? " pawn" : " nopawn") + " " + std::to_string(types[0]) +
                 (types.size() > 1 ? std::to_string(types[1]) : "") +
                 (types.size() > 2 ? std::to_string(types[2]) : ""));
    if (!listed(pawns, types)) {
      EXPECT_EQ(offsets, nullptr);
      EXPECT_EQ(total, 0);
      return;
    }
    const std::vector<int64_t>& want =
        types.size() == 1   ? rule.offsets1[pawns][types[0]]
        : types.size() == 2 ? rule.offsets2[pawns][types[0]][types[1]]
                            : rule.offsets3[pawns][types[0]][types[1]][types[2]];
    ASSERT_NE(offsets, nullptr);
    EXPECT_EQ(total, want.back());
    // The reference holds one entry more than there are king pairs, and that last one is the total
    // compared above, so the loop stops short of it.
    for (size_t pair = 0; pair + 1 < want.size(); pair++) ASSERT_EQ(offsets[pair], want[pair]) << pair;
  };
  for (int pawns = 0; pawns < 2; pawns++) {
    for (int a = 0; a < 6; a++) {
      same("1", pawns, {a}, pawns ? egtb_offsets1_pawn[a] : egtb_offsets1_nopawn[a],
           pawns ? egtb_total1_pawn[a] : egtb_total1_nopawn[a]);
      for (int b = 0; b <= a; b++) {
        same("2", pawns, {a, b}, pawns ? egtb_offsets2_pawn[a][b] : egtb_offsets2_nopawn[a][b],
             pawns ? egtb_total2_pawn[a][b] : egtb_total2_nopawn[a][b]);
        for (int c = 0; c <= b; c++) {
          same("3", pawns, {a, b, c},
               pawns ? egtb_offsets3_pawn[a][b][c] : egtb_offsets3_nopawn[a][b][c],
               pawns ? egtb_total3_pawn[a][b][c] : egtb_total3_nopawn[a][b][c]);
        }
      }
    }
  }
}

}  // namespace
