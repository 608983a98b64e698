// Index functions of the five- and six-man tables with pawns: known indices, the colour flip
// and the file mirror, en-passant squares that no pawn can take on, inputs outside the domain,
// random legal positions against the rule worked out square by square, the ranges and trims of
// every member, a turned placement computed from the board rules. Whole king pairs of every
// member are checked with the other families (tests/support/egtb_member_check.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "egtb/egtb.h"
#include "tests/unit/egtb_reference.h"
#include "tests/unit/egtb_reference_pawns.h"

namespace {

using egtb_ref::Man;

class EGTBIndexPawns : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EGTBBuildIndexTables(); }
};

struct Lists {
  EGTBSquareList a, b;
  int ep = EGTB_NO_EN_PASSANT;
};

Lists FromText(const char* white, const char* black, const char* ep) {
  std::vector<Man> men;
  egtb_ref::AddMen(men, white, 0);
  egtb_ref::AddMen(men, black, 1);
  Lists l;
  egtb_ref::ToLists(men, l.a, l.b);
  if (ep) l.ep = egtb_ref::Square(ep);
  return l;
}

// Every square (and the en-passant square) XOR x.
Lists Turned(const Lists& l, int x) {
  Lists t = l;
  for (int i = 0; i < 16; i++) {
    if (t.a[i] >= 0) t.a[i] ^= x;
    if (t.b[i] >= 0) t.b[i] ^= x;
  }
  if (t.ep != EGTB_NO_EN_PASSANT) t.ep ^= x;
  return t;
}

int Row(const std::string& name) {
  for (int row = 1; row <= EGTB_ROWS; row++) {
    if (name == egtb_table[row].table_name) return row;
  }
  return 0;
}

bool HasPawn(int row) {
  return std::string(egtb_table[row].table_name).find('p') != std::string::npos;
}

// Rows of the families with pawns on five men (two against one, three against none).
std::vector<int> FiveManPawnRows() {
  std::vector<int> rows;
  for (int row = 36; row <= 145; row++) {
    if (HasPawn(row)) rows.push_back(row);
  }
  return rows;
}

struct Example {
  EGTBIndexFn fn;
  const char* white;
  const char* black;
  const char* ep;
  uint64_t index;
};

// Every worked example and edge value; each also with the board turned and flip 1, and (with
// the side to move's king moved across the d/e line) mirrored left to right.
const Example kFiveManExamples[] = {
    {EGTBIndex_kppkp_wtm, "Kg2 Pb4 Pf5", "Ke7 Pc5", nullptr, 15578019},
    {EGTBIndex_kppkp_wtm, "Kd1 Pa2 Pe5", "Kh8 Pd5", "d6", 83250397},
    {EGTBIndex_knpkp_btm, "Kh1 Nc3 Pe4", "Kb8 Pd4", nullptr, 15186518},
    {EGTBIndex_knpkp_btm, "Kh1 Nc3 Pe4", "Kb8 Pd4", "e3", 231623582},
    {EGTBIndex_knpkp_wtm, "Kc2 Nf3 Pe5", "Ka7 Pd5", "d6", 218789798},
    {EGTBIndex_kppkn_btm, "Kc2 Pa3 Pf6", "Kh5 Nd5", nullptr, 58833672},
    {EGTBIndex_krrkp_wtm, "Kb1 Ra8 Rh2", "Ke5 Pc3", nullptr, 7311994},
    {EGTBIndex_kbnkp_btm, "Kf1 Bc4 Ng6", "Kc7 Pb2", nullptr, 66426823},
    // Example 3 with White's pawn on b2, below the knight: the knight counts it (18 - 2), the
    // pawn counts only Black's pawn (9 - 8 - 0); (5385 x 60 + 16) x 47 + 1.
    {EGTBIndex_knpkp_btm, "Kh1 Nc3 Pb2", "Kb8 Pd4", nullptr, 15186453},
    // Both pawns beside the one that stepped: the lower one takes, toward the h-file.
    {EGTBIndex_kppkp_wtm, "Ka1 Pd5 Pf5", "Kh8 Pe5", "e6", 83143598},
    // The higher of the two pawns stepped.
    {EGTBIndex_kppkp_btm, "Kh1 Pc4 Pg2", "Ka8 Pd4", "c3", 89251520},
    {EGTBIndex_knppk_wtm, "Kf2 Nb1 Pc4 Pg6", "Ke8", nullptr, 22740480},
    {EGTBIndex_kpppk_btm, "Ke1 Pa2 Pb3 Ph7", "Kc6", nullptr, 9836300},
    {EGTBIndex_kbnpk_btm, "Kg1 Bc4 Nf6 Pd5", "Ka3", nullptr, 201070901},
    // The seven kppkp positions with Black to move that the probe answers without reading.
    {EGTBIndex_kppkp_btm, "Kc3 Pe3 Pe4", "Ka3 Pb7", nullptr, 56802428},
    {EGTBIndex_kppkp_btm, "Kc3 Pe3 Pe4", "Ka3 Pb6", nullptr, 56811076},
    {EGTBIndex_kppkp_btm, "Kd3 Pe3 Pe4", "Ka3 Pb7", nullptr, 56849992},
    {EGTBIndex_kppkp_btm, "Kd3 Pe3 Pe4", "Ka3 Pb6", nullptr, 56858640},
    {EGTBIndex_kppkp_btm, "Kd3 Pe3 Pe4", "Kb3 Pb5", nullptr, 59592489},
    {EGTBIndex_kppkp_btm, "Kc3 Pe3 Pe4", "Ka2 Pb5", nullptr, 67775659},
    {EGTBIndex_kppkp_btm, "Kd1 Pe3 Pe4", "Kb2 Pb5", nullptr, 71071628},
};

void CheckExamples(const Example* examples, size_t count) {
  for (size_t i = 0; i < count; i++) {
    const Example& c = examples[i];
    SCOPED_TRACE(std::string(c.white) + " / " + c.black + (c.ep ? std::string(" ep ") + c.ep : ""));
    Lists l = FromText(c.white, c.black, c.ep);
    EXPECT_EQ(c.fn(l.a, l.b, l.ep, 0), c.index);
    Lists t = Turned(l, 56);
    EXPECT_EQ(c.fn(t.a, t.b, t.ep, 1), c.index);
    Lists m = Turned(l, 7);
    EXPECT_EQ(c.fn(m.a, m.b, m.ep, 0), c.index);
  }
}

TEST_F(EGTBIndexPawns, FiveManWorkedExamples) {
  CheckExamples(kFiveManExamples, sizeof kFiveManExamples / sizeof kFiveManExamples[0]);
}

// Placement numbers are not reduced for a side-to-move king on a square the pawn table does
// not allow (the first or last rank), and are reduced below it elsewhere.
TEST_F(EGTBIndexPawns, SideToMoveKingOnPawnSquares) {
  // White to move: pawns a3, b3, c3 beside Black's king h8 number 8, 9 and 10 (only g7 is
  // excluded), less one each for a white king on d2 below them; d1 is no pawn square.
  Lists rank1 = FromText("Kd1 Pa3 Pb3 Pc3", "Kh8", nullptr);
  Lists rank2 = FromText("Kd2 Pa3 Pb3 Pc3", "Kh8", nullptr);
  // Pair offsets from the reference's own tables.
  const egtb_ref::SmallRule& rule = egtb_ref::Rule();
  auto offset = [&](int type, int first, int second) {
    return uint64_t(rule.offsets3[1][type][type][type][size_t(rule.pair[1][first][second])]);
  };
  uint64_t at_d1 = offset(1, 3, 63);
  uint64_t at_d2 = offset(1, 11, 63);
  EXPECT_EQ(EGTBIndex_kpppk_wtm(rank1.a, rank1.b, 127, 0), at_d1 + 8 + 9 * 8 / 2 + 10 * 9 * 8 / 6);
  EXPECT_EQ(EGTBIndex_kpppk_wtm(rank2.a, rank2.b, 127, 0), at_d2 + 7 + 8 * 7 / 2 + 9 * 8 * 7 / 6);
  // Black to move, turned squares: the pawns a3, b4, c2 become a6, b5, c7, numbered as
  // squares less 8 beside the turned white king h8 (33, 25, 42); the black king d8 turns to
  // d1, no pawn square, while d7 turns to d2, below all three.
  Lists last = FromText("Kh1 Pa3 Pb4 Pc2", "Kd8", nullptr);
  Lists seventh = FromText("Kh1 Pa3 Pb4 Pc2", "Kd7", nullptr);
  uint64_t turned_d1 = offset(0, 3, 63);
  uint64_t turned_d2 = offset(0, 11, 63);
  EXPECT_EQ(EGTBIndex_kpppk_btm(last.a, last.b, 127, 0),
            turned_d1 + 25 + 32 * 31 / 2 + 42 * 41 * 40 / 6);
  EXPECT_EQ(EGTBIndex_kpppk_btm(seventh.a, seventh.b, 127, 0),
            turned_d2 + 24 + 31 * 30 / 2 + 41 * 40 * 39 / 6);
}

// Where no pawn of the side to move stands beside the pawn that stepped, the en-passant square
// is ignored, whatever stands on the squares it passed; one that no double step can have left,
// with a pawn beside it, is outside the domain; members whose sides do not both have pawns
// never read it.
TEST_F(EGTBIndexPawns, EnPassantSquares) {
  struct {
    EGTBIndexFn fn;
    const char* white;
    const char* black;
    const char* ep;
    bool invalid;
  } ignored[] = {
      {EGTBIndex_kppkp_wtm, "Kd1 Pa2 Pb5", "Kh8 Pd5", "d6", false},  // no white pawn beside d5
      {EGTBIndex_knpkp_btm, "Kh1 Nc3 Pe4", "Kb8 Pa4", "e3", false},  // no black pawn beside e4
      {EGTBIndex_kppkp_wtm, "Kd1 Ph4 Pb2", "Kh8 Pa5", "a6",
       false},  // no capture from h4 round the edge
      {EGTBIndex_kppkn_wtm, "Kd1 Pa2 Pe5", "Kh8 Nd5", "d6", false},  // no en-passant range
      {EGTBIndex_kppkn_btm, "Kd1 Pa2 Pe4", "Kh8 Nd5", "e3", false},
      {EGTBIndex_krrkp_wtm, "Kb1 Ra8 Rh2", "Ke5 Pc5", "c6", false},
      {EGTBIndex_kpppk_btm, "Ke1 Pa2 Pb4 Ph7", "Kc6", "b3", false},
      {EGTBIndex_kppkp_wtm, "Kd1 Pa2 Pe5", "Kh8 Pd5", "d3", true},  // wrong rank
      {EGTBIndex_kppkp_wtm, "Kd1 Pa2 Pe5", "Kh8 Pd4", "d6", true},  // nothing stepped past d6
      {EGTBIndex_kppkp_wtm, "Kd1 Pa2 Pe5", "Kd7 Pd5", "d6", true},  // its starting square taken
      {EGTBIndex_kppkp_wtm, "Kd6 Pa2 Pe5", "Kh8 Pd5", "d6", true},  // the square passed taken
      {EGTBIndex_kppkp_btm, "Kh1 Pc4 Pg2", "Ka8 Pd4", "c6", true},
      // Six men: no pawn of the side to move beside the one that stepped (h4 does not take
      // round the edge), with either side to move, and through a symmetric row's delegation.
      {EGTBIndex_kppkpp_wtm, "Kd1 Ph4 Pc2", "Kf8 Pa5 Pc7", "a6", false},
      {EGTBIndex_kppkpp_btm, "Kd1 Pa4 Pc2", "Kc8 Ph3 Pb7", "a3", false},
      {EGTBIndex_kpppkp_btm, "Ka1 Pb2 Pe4 Ph3", "Kg8 Pa4", "e3", false},
      {EGTBIndex_kpppkp_wtm, "Kb1 Pa2 Pe4 Pg2", "Kh8 Pc5", "c6", false},
      {EGTBIndex_krpkbp_wtm, "Ke1 Ra2 Pb5", "Kh8 Bf6 Ph5", "h6", false},
      {EGTBIndex_knpknp_btm, "Kb1 Nf3 Pc4", "Kg6 Ne7 Ph4", "c3", false},
      {EGTBIndex_knpknp_wtm, "Kb1 Nf3 Pc2", "Kg6 Nd7 Pe5", "e6", false},
      {EGTBIndex_kppkpp_wtm, "Kd1 Pb5 Ph4", "Kf8 Pa5 Pc7", "a3", true},  // wrong rank
      // No pawn beside, and the squares the pawn passed not empty either (a position set up
      // with a pawn on the square the other came from keeps its en-passant square).
      {EGTBIndex_kppkpp_wtm, "Ka1 Pa2 Pb2", "Kh8 Pd5 Pd7", "d6", false},
      {EGTBIndex_kppkp_btm, "Kh1 Pe2 Pe4", "Ka8 Pa4", "e3", false},
      {EGTBIndex_kpppkp_btm, "Ka1 Pe3 Pe4 Ph2", "Kg8 Pa4", "e3", false},
      {EGTBIndex_knpkp_wtm, "Kc2 Nd6 Pa2", "Ka7 Pd5", "d6", false},
  };
  for (const auto& c : ignored) {
    SCOPED_TRACE(std::string(c.white) + " / " + c.black + " ep " + c.ep);
    Lists with = FromText(c.white, c.black, c.ep);
    uint64_t index = c.fn(with.a, with.b, with.ep, 0);
    if (c.invalid) {
      EXPECT_EQ(index, EGTB_INVALID_INDEX);
    } else {
      EXPECT_EQ(index, c.fn(with.a, with.b, EGTB_NO_EN_PASSANT, 0));
      EXPECT_NE(index, EGTB_INVALID_INDEX);
    }
  }
  Lists l = FromText("Kd1 Pa2 Pe5", "Kh8 Pd5", nullptr);
  for (int ep : {-1, 64, 126, 128, 1000}) {
    EXPECT_EQ(EGTBIndex_kppkp_wtm(l.a, l.b, ep, 0), EGTB_INVALID_INDEX);
  }
}

// Inputs outside the domain give the invalid index; any lists at all read only the tables'
// own entries (checked under the sanitizers).
TEST_F(EGTBIndexPawns, InputsOutsideTheDomain) {
  struct {
    EGTBIndexFn fn;
    const char* white;
    const char* black;
    int flip;
  } cases[] = {
      {EGTBIndex_kppkp_wtm, "Kd1 Pa2 Pe5", "Kd2 Pd5", 0},  // kings adjacent
      {EGTBIndex_kppkp_wtm, "Kd1 Pa2 Pa2", "Kh8 Pd5", 0},  // two men on one square
      {EGTBIndex_kppkp_wtm, "Kd1 Pa2 Pe8", "Kh8 Pd5", 0},  // pawn on the last rank
      {EGTBIndex_kppkp_btm, "Kd1 Pa2 Pe5", "Kh8 Pd1", 0},  // pawn on the first rank
      {EGTBIndex_kppkp_wtm, "Kd1 Pa2 Pg7", "Kh8 Pd5", 0},  // pawn giving check
      {EGTBIndex_krpkn_wtm, "Kd1 Rg8 Pa2", "Kh8 Nd5", 0},  // rook touching the king
      {EGTBIndex_knppk_wtm, "Kd1 Nf7 Pa2 Pb2", "Kh8", 0},  // knight giving check
      {EGTBIndex_kppkp_wtm, "Kd1 Pa2 Pe5", "Kh8 Pd5", 2},  // flip neither 0 nor 1
      {EGTBIndex_kppkp_btm, "Kd1 Pa2 Pe5", "Kh8 Pd5", -1},
  };
  for (const auto& c : cases) {
    Lists l = FromText(c.white, c.black, nullptr);
    EXPECT_EQ(c.fn(l.a, l.b, EGTB_NO_EN_PASSANT, c.flip), EGTB_INVALID_INDEX)
        << c.white << " / " << c.black;
  }
  std::mt19937 rng(77);
  std::uniform_int_distribution<int> any(-70, 200), square(0, 63);
  int valid = 0;
  for (int row = 36; row <= EGTB_ROWS; row++) {
    if (!HasPawn(row) || egtb_table[row].index_fn[0] == nullptr) continue;
    for (int side = 0; side < 2; side++) {
      for (int n = 0; n < 300; n++) {
        EGTBSquareList a, b;
        for (int i = 0; i < 16; i++) {
          a[i] = rng() % 4 == 0 ? any(rng) : square(rng);
          b[i] = rng() % 4 == 0 ? any(rng) : square(rng);
        }
        int ep = rng() % 2 ? EGTB_NO_EN_PASSANT : rng() % 2 ? any(rng) : square(rng);
        uint64_t index = egtb_table[row].index_fn[side](a, b, ep, int(rng() % 4) - 1);
        if (index != EGTB_INVALID_INDEX) {
          valid++;
          ASSERT_LT(index, uint64_t(1) << 36) << egtb_table[row].table_name;
        }
      }
    }
  }
  EXPECT_GT(valid, 100);
}

// A random legal position of a member, right after the other side's double step past ep when
// asked for and possible.
bool RandomPosition(std::mt19937& rng, const std::string& name, int side, bool en_passant,
                    std::vector<Man>& men, int& ep) {
  std::uniform_int_distribution<int> square(0, 63), pawn_square(8, 55);
  const size_t second_king = name.find('k', 1);
  men.clear();
  for (size_t i = 0; i < name.size(); i++) {
    int kind = egtb_ref::Kind(name[i]);
    men.push_back(Man{kind, i < second_king ? 0 : 1, kind == 0 ? pawn_square(rng) : square(rng)});
  }
  ep = EGTB_NO_EN_PASSANT;
  if (en_passant) {
    std::vector<Man*> stepped, takers;
    for (Man& m : men) {
      if (m.kind == 0) (m.colour == side ? takers : stepped).push_back(&m);
    }
    if (stepped.empty() || takers.empty()) return false;
    Man& s = *stepped[rng() % stepped.size()];
    Man& t = *takers[rng() % takers.size()];
    s.sq = (side == 0 ? 4 : 3) * 8 + int(rng() % 8);
    int file = s.sq % 8 + (rng() % 2 ? 1 : -1);
    if (file < 0 || file > 7) return false;
    t.sq = s.sq - s.sq % 8 + file;
    ep = s.sq + (side == 0 ? 8 : -8);
    int from = 2 * ep - s.sq;
    for (const Man& m : men) {
      if (m.sq == ep || m.sq == from) return false;
    }
  }
  return egtb_ref::Legal(men, side);
}

// Random legal positions of every member with pawns, with and without an en-passant right:
// the rule worked out square by square, flip 1 on the turned board, the mirror across the d/e
// line, and like men in either slot order.
TEST_F(EGTBIndexPawns, RandomPositionsFollowTheRule) {
  std::mt19937 rng(2025);
  int members = 0, above_32_bits = 0;
  for (int row = 36; row <= EGTB_ROWS; row++) {
    if (!HasPawn(row) || egtb_table[row].index_fn[0] == nullptr) continue;
    const std::string name = egtb_table[row].table_name;
    for (int side = 0; side < 2; side++) {
      SCOPED_TRACE(name + (side ? " btm" : " wtm"));
      members++;
      const EGTBIndexFn fn = egtb_table[row].index_fn[side];
      const size_t second_king = name.find('k', 1);
      const bool ep_member =
          name.find('p') < second_king && name.find('p', second_king) != std::string::npos;
      int with_ep = 0;
      for (int n = 0; n < 600;) {
        std::vector<Man> men;
        int ep;
        bool want_ep = ep_member && n % 2 == 1;
        if (!RandomPosition(rng, name, side, want_ep, men, ep)) continue;
        n++;
        with_ep += ep != EGTB_NO_EN_PASSANT;
        Lists l;
        egtb_ref::ToLists(men, l.a, l.b);
        l.ep = ep;
        const uint64_t index = fn(l.a, l.b, l.ep, 0);
        ASSERT_EQ(index, egtb_ref::PawnRuleIndex(name, men.data(), int(men.size()), side, ep))
            << "ep " << ep;
        ASSERT_LT(index, egtb_table[row].entries[side]);
        above_32_bits += index >> 32 != 0;
        Lists t = Turned(l, 56);
        ASSERT_EQ(fn(t.a, t.b, t.ep, 1), index);
        Lists m = Turned(l, 7);
        ASSERT_EQ(fn(m.a, m.b, m.ep, 0), index);
        std::reverse(men.begin(), men.end());  // like men in the other slot order
        egtb_ref::ToLists(men, l.a, l.b);
        ASSERT_EQ(fn(l.a, l.b, l.ep, 0), index);
      }
      if (ep_member) {
        EXPECT_GT(with_ep, 100);
      }
    }
  }
  EXPECT_GE(members, 100);
  // Six-man indices come back whole above 2^32 (they equal the rule's 64-bit numbers).
  if (members > 100) {
    EXPECT_GT(above_32_bits, 10000);
  }
}

// Every member's range (normal range and en-passant range) and the catalogue's entries, which
// stop below the range where the highest indices belong to impossible positions only.
struct Trim {
  const char* name;
  int side;
  uint64_t range;
  uint64_t entries;
};

const Trim kFiveManTrims[] = {
    {"kppkp", 0, 84219362, 84219361},
    {"kppkr", 1, 119211552, 119209296},
    {"kppkq", 1, 113039136, 113036880},
    {"kbnkp", 0, 290989632, 290989584},
    {"krpkp", 0, 226121904, 226121876},
    {"krrkp", 0, 145906848, 145901232},
    {"kqpkp", 0, 214481416, 214481388},
    {"kqrkp", 0, 281574144, 281568240},
    {"kqqkp", 0, 131175648, 131170128},
    {"kbnpk", 0, 274352986, 274352939},
    {"krppk", 0, 105758668, 105758666},
    {"krrpk", 0, 137496696, 137491197},
    {"kqppk", 0, 100347222, 100347220},
    {"kqrpk", 0, 265427688, 265421907},
    {"kqqpk", 0, 123694264, 123688859},
    // Untrimmed ones with a figure of their own: en-passant extents and the family's largest.
    {"kppkp", 1, 89391280, 89391280},
    {"knpkp", 1, 231758952, 231758952},
    {"knpkp", 0, 219921779, 219921779},
    {"knpkb", 1, 306720000, 306720000},
    {"kbnpk", 1, 307483920, 307483920},
    {"kpppk", 0, 26061704, 26061704},
};

void CheckRanges(const std::vector<int>& rows, const Trim* trims, size_t count) {
  for (size_t i = 0; i < count; i++) {
    int row = Row(trims[i].name);
    ASSERT_NE(row, 0) << trims[i].name;
    EXPECT_EQ(egtb_ref::PawnMemberRange(trims[i].name, trims[i].side), trims[i].range)
        << trims[i].name;
    EXPECT_EQ(egtb_table[row].entries[trims[i].side], trims[i].entries) << trims[i].name;
  }
  for (int row : rows) {
    for (int side = 0; side < 2; side++) {
      const char* name = egtb_table[row].table_name;
      uint64_t range = egtb_ref::PawnMemberRange(name, side);
      uint64_t entries = range;
      for (size_t i = 0; i < count; i++) {
        if (Row(trims[i].name) == row && trims[i].side == side) entries = trims[i].entries;
      }
      EXPECT_EQ(egtb_table[row].entries[side], entries) << name << side;
    }
  }
}

TEST_F(EGTBIndexPawns, FiveManRangesAndTrims) {
  CheckRanges(FiveManPawnRows(), kFiveManTrims, sizeof kFiveManTrims / sizeof kFiveManTrims[0]);
}

const Example kSixManExamples[] = {
    {EGTBIndex_krpkbn_wtm, "Kg2 Rd4 Pb3", "Kc7 Be6 Nh5", nullptr, 3168043330},
    // Of two different free pieces the lighter is the more significant: the knight h5-h6
    // adds 8 x 59, the bishop e6-e7 adds 8.
    {EGTBIndex_krpkbn_wtm, "Kg2 Rd4 Pb3", "Kc7 Be6 Nh6", nullptr, 3168043330 + 472},
    {EGTBIndex_krpkbn_wtm, "Kg2 Rd4 Pb3", "Kc7 Be7 Nh5", nullptr, 3168043330 + 8},
    {EGTBIndex_knpkpp_btm, "Kb1 Nf3 Pc4", "Kg6 Pe5 Ph7", nullptr, 1544082704},
    {EGTBIndex_kppkpp_wtm, "Ka1 Pd5 Pf5", "Kh8 Pe5 Ph6", "e6", 1871489225},
    // The highest legal normal index, the first en-passant index right after it, and the
    // highest legal index, one below the top of the full range.
    {EGTBIndex_kppkpp_wtm, "Kd8 Pf7 Ph7", "Kh8 Pe7 Pg7", nullptr, 1869904484},
    {EGTBIndex_kppkpp_wtm, "Ka1 Pa2 Pb5", "Kc1 Pb2 Pa5", "a6", 1869904485},
    {EGTBIndex_kppkpp_wtm, "Kd8 Pf5 Ph7", "Kh8 Pg5 Pf7", "g6", 1917741811},
    // Example 1 with White's king on g1 (b1 normalised, no pawn square): the pawn g3 keeps
    // its table number 14 and the pawn range its full 45; the rook still counts the king
    // (27 of 58). P = 107, pair offset [rook][pawn] 286198: (286198 + 27 x 45 + 14) x 3540 +
    // 29 x 59 + 39.
    {EGTBIndex_krpkbn_wtm, "Kg1 Rd4 Pb3", "Kc7 Be6 Nh5", nullptr, 1017493330},
    {EGTBIndex_kbpkpp_btm, "Kh1 Bc1 Pd4", "Ka8 Pe4 Pa7", "d3", 4958748681},
    {EGTBIndex_krpknp_wtm, "Ke1 Ra2 Pb5", "Kh8 Nf6 Pc5", "c6", 13264451439},
    {EGTBIndex_knpknp_btm, "Kb1 Nf3 Pc4", "Kg6 Ne7 Ph5", nullptr, 4047627778},
    {EGTBIndex_kpppkp_wtm, "Kg2 Pa2 Pb3 Ph4", "Ke7 Pd5", nullptr, 221054290},
    {EGTBIndex_kpppkp_wtm, "Kb1 Pc5 Pe5 Pg2", "Kh8 Pd5", "d6", 1174330871},
    {EGTBIndex_kpppkp_btm, "Kd1 Pa2 Pf2 Pg4", "Kf6 Ph5", nullptr, 455577343},
    {EGTBIndex_kpppkp_btm, "Ka1 Pb2 Pe4 Ph3", "Kg8 Pd4", "e3", 1345889043},
    {EGTBIndex_kbnpkp_wtm, "Kd3 Bf1 Nc6 Pa5", "Kh7 Pb7", nullptr, 4779421862},
    {EGTBIndex_knppkn_btm, "Kg1 Nd4 Pa3 Pe5", "Kc7 Nh6", nullptr, 5564507858},
    {EGTBIndex_kqrpkr_btm, "Kb2 Qd1 Rh1 Pf5", "Ke6 Ra8", nullptr, 13017922394},
    {EGTBIndex_knppkp_wtm, "Kc2 Nf3 Pb5 Ph2", "Ke8 Pa5", "a6", 4747250404},
    {EGTBIndex_krbpkp_btm, "Kf1 Ra1 Bc8 Pb4", "Kh6 Pc4", "b3", 13639470228},
    // The white king d1 stands on no pawn square: the pawn's number is not reduced.
    {EGTBIndex_knnpkq_wtm, "Ke1 Nc3 Ng5 Pd4", "Ka8 Qh8", nullptr, 997131558},
};

TEST_F(EGTBIndexPawns, SixManWorkedExamples) {
  CheckExamples(kSixManExamples, sizeof kSixManExamples / sizeof kSixManExamples[0]);
  // The colour-exchanged twin handed over with the first-named side's list first and flip 1.
  Lists twin = FromText("Kc2 Be3 Nh4", "Kg7 Rd5 Pb6", nullptr);
  EXPECT_EQ(EGTBIndex_krpkbn_wtm(twin.b, twin.a, EGTB_NO_EN_PASSANT, 1), 3168043330u);
}

// The en-passant code at the edges of the board, seen in the index's last digit: on the
// a-file the h-file pawn below the capture rank does not take round the edge, the b-file pawn
// does (code 0); on the h-file only the g-file pawn takes, toward the h-file (code 13).
TEST_F(EGTBIndexPawns, EnPassantCodesAtTheEdges) {
  const uint64_t normal = 1806671ull * 1035;  // kppkpp's normal range
  struct {
    EGTBIndexFn fn;
    const char* white;
    const char* black;
    const char* ep;
    uint64_t code;
  } cases[] = {
      {EGTBIndex_kppkpp_wtm, "Kd1 Pb5 Ph4", "Kf8 Pa5 Pc7", "a6", 0},
      {EGTBIndex_kppkpp_wtm, "Kd1 Pg5 Pb2", "Ka8 Ph5 Pc7", "h6", 13},
      {EGTBIndex_kppkpp_btm, "Kd1 Pa4 Pc2", "Kc8 Pb4 Ph3", "a3", 0},
      {EGTBIndex_kppkpp_btm, "Kd1 Ph4 Pc2", "Ka8 Pg4 Pb7", "h3", 13},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.white) + " / " + c.black);
    Lists l = FromText(c.white, c.black, c.ep);
    uint64_t index = c.fn(l.a, l.b, l.ep, 0);
    ASSERT_GE(index, normal);
    EXPECT_LT(index, egtb_table[Row("kppkpp")].entries[0]);
    EXPECT_EQ((index - normal) % 14, c.code);
  }
}

// The Black-to-move function of a symmetric row indexes into the White-to-move table: it
// equals the White-to-move function with the lists exchanged and the flip inverted, with and
// without an en-passant square.
TEST_F(EGTBIndexPawns, SymmetricRowsIndexIntoTheWhiteToMoveTable) {
  std::mt19937 rng(31);
  int rows = 0;
  for (int row = 201; row <= 265; row++) {
    const EGTBDescriptor& d = egtb_table[row];
    if (!(d.table_flags & EGTB_SYMMETRIC)) continue;
    rows++;
    for (int n = 0; n < 2000;) {
      std::vector<Man> men;
      int ep;
      if (!RandomPosition(rng, d.table_name, 1, n % 2 == 1, men, ep)) continue;
      n++;
      Lists l;
      egtb_ref::ToLists(men, l.a, l.b);
      for (int flip = 0; flip < 2; flip++) {
        ASSERT_EQ(d.index_fn[1](l.a, l.b, ep, flip), d.index_fn[0](l.b, l.a, ep, 1 - flip))
            << d.table_name;
      }
    }
  }
  EXPECT_EQ(rows, 5);
}

const Trim kSixManTrims[] = {
    {"kppkpp", 0, 1917741813, 1917741812},
    {"kppkpp", 1, 1917741813, 1917741812},
    {"kbnkpp", 0, 6838256352, 6838255224},
    {"kbnknp", 0, 17168388288, 17168385456},
    {"kbnkbp", 0, 17168388288, 17168385456},
    {"krpkpp", 0, 5231874888, 5231873656},
    {"krpkbn", 1, 17168388288, 17168385456},
    {"krnkrp", 1, 16919868960, 16919868906},
    {"krbkrp", 1, 16919868960, 16919868906},
    {"krrkpp", 0, 3428810928, 3428678952},
    {"krrkrp", 1, 8459934480, 8459934426},
    {"kqpkpp", 0, 4962534896, 4962533664},
    {"kqpkbn", 1, 17168388288, 17168385456},
    {"kqnkrp", 1, 16919868960, 16919868906},
    {"kqnkqp", 1, 16048887360, 16048887306},
    {"kqbkrp", 1, 16919868960, 16919868906},
    {"kqbkqp", 1, 16048887360, 16048887306},
    {"kqrkpp", 0, 6616992384, 6616853640},
    {"kqrknp", 0, 16612874496, 16612871664},
    {"kqrkbp", 0, 16612874496, 16612871664},
    {"kqrkrp", 0, 16612874496, 16612871664},
    {"kqrkrp", 1, 16919868960, 16919868906},
    {"kqrkqp", 0, 16612874496, 16612871664},
    {"kqrkqp", 1, 16048887360, 16048887306},
    {"kqqkpp", 0, 3082627728, 3082498008},
    {"kqqkrp", 1, 8459934480, 8459934426},
    {"kqqkqp", 1, 8024443680, 8024443626},
    // The largest range of the two-against-two rows.
    {"krbknp", 0, 17652988800, 17652988800},
    {"kqpkrb", 1, 17652988800, 17652988800},
};

// Three men against one with pawns: range and entries with White to move, then with Black.
const struct {
  const char* name;
  uint64_t range_wtm, entries_wtm, range_btm, entries_btm;
} kThreeOneTable[] = {
    {"kpppkp", 1196695344, 1196695343, 1348100424, 1348100424},
    {"knppkp", 4796630714, 4796630713, 5271860528, 5271860528},
    {"knnpkp", 6156616111, 6156616111, 6835422612, 6835422612},
    {"knnnkp", 2531022144, 2531022144, 2939087360, 2939087360},
    {"kbppkp", 4969303176, 4969303175, 5271860528, 5271860528},
    {"kbnpkp", 12979462318, 12979462304, 13670845224, 13670845224},
    {"kbnnkp", 8146120512, 8146120416, 8817262080, 8817262080},
    {"kbbpkp", 6609838740, 6609838740, 6835422612, 6835422612},
    {"kbbnkp", 8441899200, 8441899104, 8817262080, 8817262080},
    {"kbbbkp", 2816801280, 2816801280, 2939087360, 2939087360},
    {"krppkp", 4930000072, 4929998839, 5271860528, 5271860528},
    {"krnpkp", 12875424829, 12875424829, 13670845224, 13670845224},
    {"krnnkp", 8079921408, 8079921360, 8817262080, 8817262080},
    {"krbpkp", 13340861520, 13340861520, 13670845224, 13670845224},
    {"krbnkp", 17036640000, 17036639904, 17634524160, 17634524160},
    {"krbbkp", 8677177920, 8677177872, 8817262080, 8817262080},
    {"krrpkp", 6504900876, 6504899238, 6835422612, 6835422612},
    {"krrnkp", 8306047872, 8306047872, 8817262080, 8817262080},
    {"krrbkp", 8607504960, 8607504960, 8817262080, 8817262080},
    {"krrrkp", 2749444992, 2749283520, 2939087360, 2939087360},
    {"kqppkp", 4677702804, 4677701571, 5271860528, 5271860528},
    {"kqnpkp", 12219736849, 12219736849, 13670845224, 13670845224},
    {"kqnnkp", 7670559744, 7670559696, 8817262080, 8817262080},
    {"kqbpkp", 12658882024, 12658882024, 13670845224, 13670845224},
    {"kqbnkp", 16170070848, 16170070752, 17634524160, 17634524160},
    {"kqbbkp", 8234170560, 8234170512, 8817262080, 8817262080},
    {"kqrpkp", 12557227128, 12557225406, 13670845224, 13670845224},
    {"kqrnkp", 16038467136, 16038464256, 17634524160, 17634524160},
    {"kqrbkp", 16617173760, 16617170832, 17634524160, 17634524160},
    {"kqrrkp", 8101429056, 8101097520, 8817262080, 8817262080},
    {"kqqpkp", 5851889972, 5851888362, 6835422612, 6835422612},
    {"kqqnkp", 7476276864, 7476276864, 8817262080, 8817262080},
    {"kqqbkp", 7744392000, 7744392000, 8817262080, 8817262080},
    {"kqqrkp", 7681217472, 7680886080, 8817262080, 8817262080},
    {"kqqqkp", 2343456000, 2343300048, 2939087360, 2939087360},
    {"kpppkn", 1537640536, 1537640536, 1777129408, 1777129408},
    {"knppkn", 6071020409, 6071020409, 6838084896, 6838084896},
    {"knnpkn", 7677994559, 7677994559, 8729470080, 8729470080},
    {"kbppkn", 6289527204, 6289527204, 6838084896, 6838084896},
    {"kbnpkn", 16186826174, 16186823401, 17458940160, 17458940160},
    {"kbbpkn", 8243187360, 8243187360, 8729470080, 8729470080},
    {"krppkn", 6239761412, 6239761412, 6838084896, 6838084896},
    {"krnpkn", 16057066825, 16057066825, 17458940160, 17458940160},
    {"krbpkn", 16637490240, 16637490240, 17458940160, 17458940160},
    {"krrpkn", 8112305064, 8112305064, 8729470080, 8729470080},
    {"kqppkn", 5920486098, 5920486098, 6838084896, 6838084896},
    {"kqnpkn", 15239383701, 15239383701, 17458940160, 17458940160},
    {"kqbpkn", 15787021288, 15787021288, 17458940160, 17458940160},
    {"kqrpkn", 15660233592, 15660230819, 17458940160, 17458940160},
    {"kqqpkn", 7297961576, 7297961576, 8729470080, 8729470080},
    {"kpppkb", 1537640536, 1537640536, 1842024000, 1842024000},
    {"knppkb", 6071020409, 6071020409, 7087788000, 7087788000},
    {"knnpkb", 7677994559, 7677994559, 9048240000, 9048240000},
    {"kbppkb", 6289527204, 6289527204, 7087788000, 7087788000},
    {"kbnpkb", 16186826174, 16186823401, 18096480000, 18096480000},
    {"kbbpkb", 8243187360, 8243187360, 9048240000, 9048240000},
    {"krppkb", 6239761412, 6239761412, 7087788000, 7087788000},
    {"krnpkb", 16057066825, 16057066825, 18096480000, 18096480000},
    {"krbpkb", 16637490240, 16637490240, 18096480000, 18096480000},
    {"krrpkb", 8112305064, 8112305064, 9048240000, 9048240000},
    {"kqppkb", 5920486098, 5920486098, 7087788000, 7087788000},
    {"kqnpkb", 15239383701, 15239383701, 18096480000, 18096480000},
    {"kqbpkb", 15787021288, 15787021288, 18096480000, 18096480000},
    {"kqrpkb", 15660233592, 15660230819, 18096480000, 18096480000},
    {"kqqpkb", 7297961576, 7297961576, 9048240000, 9048240000},
    {"kpppkr", 1537640536, 1537640536, 1827910464, 1827875872},
    {"knppkr", 6071020409, 6071020409, 7033481568, 7033481568},
    {"knnpkr", 7677994559, 7677994559, 8978912640, 8978912640},
    {"kbppkr", 6289527204, 6289527204, 7033481568, 7033481568},
    {"kbnpkr", 16186826174, 16186823401, 17957825280, 17957825280},
    {"kbbpkr", 8243187360, 8243187360, 8978912640, 8978912640},
    {"krppkr", 6239761412, 6239761412, 7033481568, 7033481568},
    {"krnpkr", 16057066825, 16057066825, 17957825280, 17957825280},
    {"krbpkr", 16637490240, 16637490240, 17957825280, 17957825280},
    {"krrpkr", 8112305064, 8112305064, 8978912640, 8978912640},
    {"kqppkr", 5920486098, 5920486098, 7033481568, 7033481568},
    {"kqnpkr", 15239383701, 15239383701, 17957825280, 17957825280},
    {"kqbpkr", 15787021288, 15787021288, 17957825280, 17957825280},
    {"kqrpkr", 15660233592, 15660230819, 17957825280, 17957825280},
    {"kqqpkr", 7297961576, 7297961576, 8978912640, 8978912640},
    {"kpppkq", 1537640536, 1537640536, 1733266752, 1733232160},
    {"knppkq", 6071020409, 6071020409, 6669309024, 6669309024},
    {"knnpkq", 7677994559, 7677994559, 8514011520, 8514011520},
    {"kbppkq", 6289527204, 6289527204, 6669309024, 6669309024},
    {"kbnpkq", 16186826174, 16186823401, 17028023040, 17028023040},
    {"kbbpkq", 8243187360, 8243187360, 8514011520, 8514011520},
    {"krppkq", 6239761412, 6239761412, 6669309024, 6669309024},
    {"krnpkq", 16057066825, 16057066825, 17028023040, 17028023040},
    {"krbpkq", 16637490240, 16637490240, 17028023040, 17028023040},
    {"krrpkq", 8112305064, 8112305064, 8514011520, 8514011520},
    {"kqppkq", 5920486098, 5920486098, 6669309024, 6669309024},
    {"kqnpkq", 15239383701, 15239383701, 17028023040, 17028023040},
    {"kqbpkq", 15787021288, 15787021288, 17028023040, 17028023040},
    {"kqrpkq", 15660233592, 15660230819, 17028023040, 17028023040},
    {"kqqpkq", 7297961576, 7297961576, 8514011520, 8514011520},
};

TEST_F(EGTBIndexPawns, SixManRangesAndTrims) {
  std::vector<Trim> trims(std::begin(kSixManTrims), std::end(kSixManTrims));
  for (const auto& t : kThreeOneTable) {
    trims.push_back(Trim{t.name, 0, t.range_wtm, t.entries_wtm});
    trims.push_back(Trim{t.name, 1, t.range_btm, t.entries_btm});
  }
  std::vector<int> rows;
  for (int row = 201; row <= EGTB_ROWS; row++) {
    if (HasPawn(row)) rows.push_back(row);
  }
  ASSERT_EQ(rows.size(), 160u);
  CheckRanges(rows, trims.data(), trims.size());
}

// A turned placement that no worked example shows, computed here from the board rules alone:
// krpkbp with Black to move places Black's bishop and pawn (two types) on turned squares.
TEST_F(EGTBIndexPawns, TurnedPlacementOfTwoTypes) {
  // Squares a man may take beside a king: not the king's, not one from which it touches the
  // king with an attack (a bishop diagonally, a pawn moving up from diagonally below).
  auto allowed = [](char man, int king, int sq) {
    int df = sq % 8 - king % 8, dr = sq / 8 - king / 8;
    if (sq == king) return false;
    if (man == 'b') return !(std::abs(df) == 1 && std::abs(dr) == 1);
    return sq >= 8 && sq <= 55 && !(std::abs(df) == 1 && dr == -1);
  };
  auto number = [&](char man, int king, int first, int sq) {
    int n = 0;
    for (int s = 0; s < sq; s++) n += allowed(man, king, s);
    return n - (allowed(man, king, first) && first < sq ? 1 : 0);
  };
  auto range = [&](char man, int king, int first) { return number(man, king, first, 64); };
  auto apart = [](int x, int y) {
    return std::abs(x % 8 - y % 8) > 1 || std::abs(x / 8 - y / 8) > 1;
  };
  // White Kb2, Rf4, Pc3; Black Kf7, Bd6, Pg6. Black's king on the f-file: files mirrored.
  // Normalised: Black Kc7 Be6 Pb6, White Kg2 Rc4 Pf3; turned: Kc2, Kg7, Be3, Pb3.
  const int c2 = 10, g7 = 54, e3 = 20, b3 = 17;
  uint64_t offset = 0;
  int pair = -1;
  for (int first = 0, count = 0; first < 64 && pair < 0; first++) {
    for (int second = 0; second < 64; second++) {
      if (first % 8 > 3 || !apart(first, second)) continue;
      if (first == c2 && second == g7) {
        pair = count;
        break;
      }
      count++;
      offset += uint64_t(range('b', second, first)) * uint64_t(range('p', second, first));
    }
  }
  ASSERT_EQ(pair, egtb_kk_pawn[c2][g7]);
  const uint64_t v = offset + uint64_t(number('b', g7, c2, e3)) * uint64_t(range('p', g7, c2)) +
                     uint64_t(number('p', g7, c2, b3));
  // Free, on normalised squares: White's pawn f3 against Black's pawns (none below), over 47;
  // the rook c4 against both kings, Black's men and White's pawn (g2 and f3 below), over 59.
  const uint64_t f = uint64_t(21 - 8) * 59 + uint64_t(26 - 2);
  const uint64_t expected = v * 2773 + f;
  Lists l = FromText("Kb2 Rf4 Pc3", "Kf7 Bd6 Pg6", nullptr);
  EXPECT_EQ(EGTBIndex_krpkbp_btm(l.a, l.b, EGTB_NO_EN_PASSANT, 0), expected);
  std::vector<Man> men;
  egtb_ref::AddMen(men, "Kb2 Rf4 Pc3", 0);
  egtb_ref::AddMen(men, "Kf7 Bd6 Pg6", 1);
  EXPECT_EQ(egtb_ref::PawnRuleIndex("krpkbp", men.data(), int(men.size()), 1, EGTB_NO_EN_PASSANT),
            expected);
}

}  // namespace
