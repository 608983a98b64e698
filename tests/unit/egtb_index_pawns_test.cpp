// Index functions of the five- and six-man tables with pawns: known indices, the colour flip
// and the file mirror, en-passant squares that no pawn can take on, inputs outside the domain,
// random legal positions against the rule worked out square by square, the ranges and trims
// of every member, and every legal position of the last king pair of the five-man members.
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

bool HasPawn(int row) { return std::string(egtb_table[row].table_name).find('p') != std::string::npos; }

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
  uint64_t at_d1 = uint64_t(egtb_offsets3_pawn[1][1][1][egtb_kk_pawn[3][63]]);
  uint64_t at_d2 = uint64_t(egtb_offsets3_pawn[1][1][1][egtb_kk_pawn[11][63]]);
  EXPECT_EQ(EGTBIndex_kpppk_wtm(rank1.a, rank1.b, 127, 0), at_d1 + 8 + 9 * 8 / 2 + 10 * 9 * 8 / 6);
  EXPECT_EQ(EGTBIndex_kpppk_wtm(rank2.a, rank2.b, 127, 0), at_d2 + 7 + 8 * 7 / 2 + 9 * 8 * 7 / 6);
  // Black to move, turned squares: the pawns a3, b4, c2 become a6, b5, c7, numbered as
  // squares less 8 beside the turned white king h8 (33, 25, 42); the black king d8 turns to
  // d1, no pawn square, while d7 turns to d2, below all three.
  Lists last = FromText("Kh1 Pa3 Pb4 Pc2", "Kd8", nullptr);
  Lists seventh = FromText("Kh1 Pa3 Pb4 Pc2", "Kd7", nullptr);
  uint64_t turned_d1 = uint64_t(egtb_offsets3_pawn[0][0][0][egtb_kk_pawn[3][63]]);
  uint64_t turned_d2 = uint64_t(egtb_offsets3_pawn[0][0][0][egtb_kk_pawn[11][63]]);
  EXPECT_EQ(EGTBIndex_kpppk_btm(last.a, last.b, 127, 0),
            turned_d1 + 25 + 32 * 31 / 2 + 42 * 41 * 40 / 6);
  EXPECT_EQ(EGTBIndex_kpppk_btm(seventh.a, seventh.b, 127, 0),
            turned_d2 + 24 + 31 * 30 / 2 + 41 * 40 * 39 / 6);
}

// Where no pawn of the side to move stands beside the pawn that stepped, the en-passant square
// is ignored; one that no double step can have left is outside the domain; members whose sides
// do not both have pawns never read it.
TEST_F(EGTBIndexPawns, EnPassantSquares) {
  struct {
    EGTBIndexFn fn;
    const char* white;
    const char* black;
    const char* ep;
    bool invalid;
  } ignored[] = {
      {EGTBIndex_kppkp_wtm, "Kd1 Pa2 Pb5", "Kh8 Pd5", "d6", false},   // no white pawn beside d5
      {EGTBIndex_knpkp_btm, "Kh1 Nc3 Pe4", "Kb8 Pa4", "e3", false},   // no black pawn beside e4
      {EGTBIndex_kppkp_wtm, "Kd1 Ph4 Pb2", "Kh8 Pa5", "a6", false},   // no capture from h4 round the edge
      {EGTBIndex_kppkn_wtm, "Kd1 Pa2 Pe5", "Kh8 Nd5", "d6", false},   // no en-passant range
      {EGTBIndex_kppkn_btm, "Kd1 Pa2 Pe4", "Kh8 Nd5", "e3", false},
      {EGTBIndex_krrkp_wtm, "Kb1 Ra8 Rh2", "Ke5 Pc5", "c6", false},
      {EGTBIndex_kpppk_btm, "Ke1 Pa2 Pb4 Ph7", "Kc6", "b3", false},
      {EGTBIndex_kppkp_wtm, "Kd1 Pa2 Pe5", "Kh8 Pd5", "d3", true},    // wrong rank
      {EGTBIndex_kppkp_wtm, "Kd1 Pa2 Pe5", "Kh8 Pd4", "d6", true},    // nothing stepped past d6
      {EGTBIndex_kppkp_wtm, "Kd1 Pa2 Pe5", "Kd7 Pd5", "d6", true},    // its starting square taken
      {EGTBIndex_kppkp_wtm, "Kd6 Pa2 Pe5", "Kh8 Pd5", "d6", true},    // the square passed taken
      {EGTBIndex_kppkp_btm, "Kh1 Pc4 Pg2", "Ka8 Pd4", "c6", true},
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
  for (int ep : {-1, 64, 126, 128, 1000}) EXPECT_EQ(EGTBIndex_kppkp_wtm(l.a, l.b, ep, 0), EGTB_INVALID_INDEX);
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
      {EGTBIndex_kppkp_wtm, "Kd1 Pa2 Pe5", "Kd2 Pd5", 0},   // kings adjacent
      {EGTBIndex_kppkp_wtm, "Kd1 Pa2 Pa2", "Kh8 Pd5", 0},   // two men on one square
      {EGTBIndex_kppkp_wtm, "Kd1 Pa2 Pe8", "Kh8 Pd5", 0},   // pawn on the last rank
      {EGTBIndex_kppkp_btm, "Kd1 Pa2 Pe5", "Kh8 Pd1", 0},   // pawn on the first rank
      {EGTBIndex_kppkp_wtm, "Kd1 Pa2 Pg7", "Kh8 Pd5", 0},   // pawn giving check
      {EGTBIndex_krpkn_wtm, "Kd1 Rg8 Pa2", "Kh8 Nd5", 0},   // rook touching the king
      {EGTBIndex_knppk_wtm, "Kd1 Nf7 Pa2 Pb2", "Kh8", 0},   // knight giving check
      {EGTBIndex_kppkp_wtm, "Kd1 Pa2 Pe5", "Kh8 Pd5", 2},   // flip neither 0 nor 1
      {EGTBIndex_kppkp_btm, "Kd1 Pa2 Pe5", "Kh8 Pd5", -1},
  };
  for (const auto& c : cases) {
    Lists l = FromText(c.white, c.black, nullptr);
    EXPECT_EQ(c.fn(l.a, l.b, EGTB_NO_EN_PASSANT, c.flip), EGTB_INVALID_INDEX) << c.white << " / " << c.black;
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

// Random legal positions of every member with pawns that exists, with and without an
// en-passant right: the rule worked out square by square, flip 1 on the turned board, the
// mirror across the d/e line, and like men in either slot order.
TEST_F(EGTBIndexPawns, RandomPositionsFollowTheRule) {
  std::mt19937 rng(2025);
  int members = 0;
  for (int row = 36; row <= EGTB_ROWS; row++) {
    if (!HasPawn(row) || egtb_table[row].index_fn[0] == nullptr) continue;
    const std::string name = egtb_table[row].table_name;
    for (int side = 0; side < 2; side++) {
      SCOPED_TRACE(name + (side ? " btm" : " wtm"));
      members++;
      const EGTBIndexFn fn = egtb_table[row].index_fn[side];
      const size_t second_king = name.find('k', 1);
      const bool ep_member = name.find('p') < second_king && name.find('p', second_king) != std::string::npos;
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
    {"kppkp", 0, 84219362, 84219361},     {"kppkr", 1, 119211552, 119209296},
    {"kppkq", 1, 113039136, 113036880},   {"kbnkp", 0, 290989632, 290989584},
    {"krpkp", 0, 226121904, 226121876},   {"krrkp", 0, 145906848, 145901232},
    {"kqpkp", 0, 214481416, 214481388},   {"kqrkp", 0, 281574144, 281568240},
    {"kqqkp", 0, 131175648, 131170128},   {"kbnpk", 0, 274352986, 274352939},
    {"krppk", 0, 105758668, 105758666},   {"krrpk", 0, 137496696, 137491197},
    {"kqppk", 0, 100347222, 100347220},   {"kqrpk", 0, 265427688, 265421907},
    {"kqqpk", 0, 123694264, 123688859},
    // Untrimmed ones with a figure of their own: en-passant extents and the family's largest.
    {"kppkp", 1, 89391280, 89391280},     {"knpkp", 1, 231758952, 231758952},
    {"knpkp", 0, 219921779, 219921779},   {"knpkb", 1, 306720000, 306720000},
    {"kbnpk", 1, 307483920, 307483920},   {"kpppk", 0, 26061704, 26061704},
};

void CheckRanges(const std::vector<int>& rows, const Trim* trims, size_t count) {
  for (size_t i = 0; i < count; i++) {
    int row = Row(trims[i].name);
    ASSERT_NE(row, 0) << trims[i].name;
    EXPECT_EQ(egtb_ref::PawnMemberRange(trims[i].name, trims[i].side), trims[i].range) << trims[i].name;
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

// Every legal position of the last king pair of each five-man member (where the highest
// indices lie), in both numberings when the member turns it: no index twice, none at or above
// entries, the largest one entries - 1, a sample against the rule.
TEST_F(EGTBIndexPawns, FiveManLastKingPair) {
  for (int row : FiveManPawnRows()) {
    for (int side = 0; side < 2; side++) {
      const std::string name = egtb_table[row].table_name;
      SCOPED_TRACE(name + (side ? " btm" : " wtm"));
      std::vector<std::pair<int, int>> kings = {egtb_ref::KingsOfPair(1805, false)};
      if (egtb_ref::TurnedMember(name, side)) kings.push_back(egtb_ref::KingsOfPair(1805, true));
      egtb_ref::PawnMemberReport r = egtb_ref::CheckPawnMember(row, side, kings, 101);
      EXPECT_GT(r.legal, 1000u);
      EXPECT_EQ(r.top, egtb_table[row].entries[side]);
      EXPECT_EQ(r.rejected, 0u) << r.first_fault;
      EXPECT_EQ(r.shared, 0u) << r.first_fault;
      EXPECT_EQ(r.overlaps, 0u);
      EXPECT_GT(r.rule_checked, 10u);
      EXPECT_EQ(r.rule_faults, 0u) << r.first_fault;
    }
  }
}

}  // namespace
