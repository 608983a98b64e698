// Index functions of the three- and four-man tables: known indices, normalisation, the colour
// flip, the symmetric rows, inputs outside the domain, random four-man positions against the rule
// worked out square by square, and the families' sampled check.
#include <gtest/gtest.h>

#include <random>

#include "egtb/egtb.h"
#include "tests/support/egtb_member_check.h"
#include "tests/unit/egtb_reference.h"

namespace {

using egtb_ref::Man;

class EGTBIndexSmall : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EGTBBuildIndexTables(); }
};

uint64_t Index(EGTBIndexFn fn, const char* white, const char* black, const char* ep = nullptr,
               int flip = 0) {
  std::vector<Man> men;
  egtb_ref::AddMen(men, white, 0);
  egtb_ref::AddMen(men, black, 1);
  EGTBSquareList a, b;
  egtb_ref::ToLists(men, a, b);
  return fn(a, b, ep ? egtb_ref::Square(ep) : EGTB_NO_EN_PASSANT, flip);
}

TEST_F(EGTBIndexSmall, WorkedExamples) {
  struct {
    EGTBIndexFn fn;
    const char* white;
    const char* black;
    const char* ep;
    uint64_t index;
  } cases[] = {
      {EGTBIndex_kpk_wtm, "Kc3 Pd5", "Ke7", nullptr, 27749},
      {EGTBIndex_kpk_wtm, "Kf3 Pe5", "Kd7", nullptr, 27749},
      {EGTBIndex_kppk_wtm, "Ka1 Pb2 Pg7", "Ke8", nullptr, 58437},
      {EGTBIndex_kppk_wtm, "Ka1 Pg7 Pb2", "Ke8", nullptr, 58437},
      {EGTBIndex_knkp_btm, "Kb6 Nd4", "Kf3 Pe5", nullptr, 3473306},
      {EGTBIndex_kbnk_btm, "Kf6 Bb3 Nh2", "Kd4", nullptr, 1725644},
      {EGTBIndex_knnk_btm, "Kc3 Ne4 Nf5", "Ka1", nullptr, 23313},
      {EGTBIndex_kpkp_wtm, "Kb1 Pe5", "Kg8 Pd5", "d6", 3839835},
      {EGTBIndex_krk_wtm, "Kd4 Rg7", "Kh8", nullptr, 27029},
      {EGTBIndex_krk_wtm, "Kd4 Rf8", "Kh8", nullptr, 27035},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Index(c.fn, c.white, c.black, c.ep), c.index) << c.white << " / " << c.black;
  }
}

// Pawnless normalisation: with the side-to-move king on b2 a king on a8 (above the diagonal) is
// reflected into h1; with both kings on the diagonal nothing is reflected, so a position and
// its reflection keep two indices.
TEST_F(EGTBIndexSmall, PawnlessNormalisation) {
  struct {
    const char* white1;
    const char* black1;
    const char* white2;
    const char* black2;
    bool same;
  } cases[] = {
      {"Kb2 Rc4", "Ka8", "Kb2 Rd3", "Kh1", true},
      {"Kg7 Rf5", "Kh1", "Kb2 Rd3", "Kh1", true},  // h-file and 8th rank mirrored onto b2
      {"Kb2 Rd3", "Kh1", "Kb2 Rc4", "Ka1", false},
      {"Kd4 Ra5", "Kh8", "Kd4 Re1", "Kh8", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Index(EGTBIndex_krk_wtm, c.white1, c.black1) == Index(EGTBIndex_krk_wtm, c.white2, c.black2),
              c.same)
        << c.white1 << " " << c.black1;
  }
}

struct RandomLists {
  std::mt19937 rng{12345};
  EGTBSquareList a, b;
  int ep;
  int flip = 0;
  // Squares on the board; wild lists also hold numbers off it, and any en-passant square and flip.
  void Next(bool wild) {
    std::uniform_int_distribution<int> square(0, 63), any(-70, 200);
    for (int i = 0; i < 16; i++) {
      a[i] = wild && rng() % 4 == 0 ? any(rng) : square(rng);
      b[i] = wild && rng() % 4 == 0 ? any(rng) : square(rng);
    }
    ep = rng() % 2 ? EGTB_NO_EN_PASSANT : wild ? any(rng) : square(rng);
    flip = wild ? int(rng() % 4) - 1 : 0;
  }
};

void Turn(const EGTBSquareList& from, EGTBSquareList& to) {
  for (int i = 0; i < 16; i++) to[i] = from[i] ^ 56;
}

// Flip 1 with every square turned gives the index of the unturned lists with flip 0, for
// positions of every kind, in the domain or not.
TEST_F(EGTBIndexSmall, FlipEqualsTurnedBoard) {
  RandomLists r;
  for (int row = 1; row <= 35; row++) {
    for (int side = 0; side < 2; side++) {
      EGTBIndexFn fn = egtb_table[row].index_fn[side];
      for (int n = 0; n < 20000; n++) {
        r.Next(false);
        if (row == 6 && n % 2) {
          // kpkp: make the other side's pawn one that just stepped past ep.
          EGTBSquareList& other = side == 0 ? r.b : r.a;
          r.ep = other[0] + (side == 0 ? 8 : -8);
          if (r.ep < 0 || r.ep > 63) r.ep = EGTB_NO_EN_PASSANT;
        }
        EGTBSquareList ta, tb;
        Turn(r.a, ta);
        Turn(r.b, tb);
        int tep = r.ep == EGTB_NO_EN_PASSANT ? r.ep : r.ep ^ 56;
        ASSERT_EQ(fn(r.a, r.b, r.ep, 0), fn(ta, tb, tep, 1)) << egtb_table[row].table_name << side;
      }
    }
  }
}

// The Black-to-move function of a symmetric row indexes into the White-to-move table: it
// equals that function with the lists exchanged. kpkp has a table of its own per side.
TEST_F(EGTBIndexSmall, SymmetricRows) {
  RandomLists r;
  int symmetric = 0;
  for (int row = 1; row <= 35; row++) {
    const EGTBDescriptor& d = egtb_table[row];
    if (!(d.table_flags & EGTB_SYMMETRIC)) continue;
    symmetric++;
    for (int n = 0; n < 20000; n++) {
      r.Next(false);
      ASSERT_EQ(d.index_fn[1](r.a, r.b, r.ep, 0), d.index_fn[0](r.b, r.a, r.ep, 1)) << d.table_name;
    }
  }
  EXPECT_EQ(symmetric, 4);
  EXPECT_NE(Index(EGTBIndex_kpkp_btm, "Kb1 Pe4", "Kg8 Pd6"),
            Index(EGTBIndex_kpkp_wtm, "Kg1 Pd3", "Kb8 Pe5", nullptr, 1));
  int differ = 0;
  for (int n = 0; n < 20000; n++) {
    r.Next(false);
    uint64_t btm = EGTBIndex_kpkp_btm(r.a, r.b, EGTB_NO_EN_PASSANT, 0);
    if (btm != EGTB_INVALID_INDEX && btm != EGTBIndex_kpkp_wtm(r.b, r.a, EGTB_NO_EN_PASSANT, 1)) differ++;
  }
  EXPECT_GT(differ, 0);
}

// Inputs outside the domain give the invalid index; what the functions do not read changes
// nothing.
TEST_F(EGTBIndexSmall, GuardedInputs) {
  struct {
    EGTBIndexFn fn;
    const char* white;
    const char* black;
    const char* ep;
    int flip;
    bool invalid;
  } cases[] = {
      {EGTBIndex_krk_wtm, "Kd4 Rg7", "Ke5", nullptr, 0, true},   // kings adjacent
      {EGTBIndex_krk_btm, "Kd4 Rg7", "Kd4", nullptr, 0, true},   // kings on one square
      {EGTBIndex_krk_wtm, "Kd4 Rd4", "Kh8", nullptr, 0, true},   // two men on one square
      {EGTBIndex_kqk_wtm, "Kd4 Qg7", "Kh8", nullptr, 0, true},   // queen touching the king
      {EGTBIndex_knk_wtm, "Kd4 Nf7", "Kh8", nullptr, 0, true},   // knight giving check
      {EGTBIndex_kpk_wtm, "Kd4 Pg7", "Kh8", nullptr, 0, true},   // pawn giving check
      {EGTBIndex_kpk_btm, "Kd4 Pg7", "Kh8", nullptr, 0, false},  // the side to move in check
      {EGTBIndex_kpk_wtm, "Kd4 Pe8", "Kh1", nullptr, 0, true},   // pawn on the last rank
      {EGTBIndex_kpk_btm, "Kd4 Pe1", "Kh1", nullptr, 0, true},   // pawn on the first rank
      {EGTBIndex_knkp_btm, "Kb6 Nd4", "Kf3 Pe8", nullptr, 0, true},
      {EGTBIndex_knkp_wtm, "Kb6 Nd4", "Kf3 Pe5", nullptr, 2, true},   // flip neither 0 nor 1
      {EGTBIndex_knkn_wtm, "Kb6 Na1", "Kf3 Ne5", nullptr, 2, false},  // pawnless: flip unread
      {EGTBIndex_krk_wtm, "Kd4 Rg7", "Kh8", "e3", 0, false},          // ep unread
      {EGTBIndex_kpkp_wtm, "Kb1 Pa5", "Kg8 Pd5", "d6", 0, true},  // no pawn beside the stepped one
      {EGTBIndex_kpkp_wtm, "Kb1 Pe5", "Kg8 Pd5", "d3", 0, true},  // wrong rank
      {EGTBIndex_kpkp_wtm, "Kb1 Pe5", "Kg8 Pd4", "d6", 0, true},  // the stepped pawn is not there
      {EGTBIndex_kpkp_wtm, "Kb1 Pe5", "Kd7 Pd5", "d6", 0, true},  // its starting square taken
      {EGTBIndex_kpkp_wtm, "Kb1 Ph5", "Kg8 Pa5", "a6", 0, true},  // no wrap from the h-file
      {EGTBIndex_kpkp_wtm, "Kb1 Pe5", "Kc2 Pd5", "d6", 0, true},  // kings adjacent
      {EGTBIndex_kpkp_btm, "Kb1 Pe4", "Kg8 Pd4", "e3", 0, false},
      {EGTBIndex_kpkp_btm, "Kb1 Pe4", "Kg8 Pd4", "e6", 0, true},
  };
  for (const auto& c : cases) {
    uint64_t index = Index(c.fn, c.white, c.black, c.ep, c.flip);
    if (c.invalid) {
      EXPECT_EQ(index, EGTB_INVALID_INDEX) << c.white << " / " << c.black;
    } else {
      EXPECT_LT(index, 100000000u) << c.white << " / " << c.black;
    }
  }
  EXPECT_EQ(Index(EGTBIndex_krk_wtm, "Kd4 Rg7", "Kh8", "e3"), Index(EGTBIndex_krk_wtm, "Kd4 Rg7", "Kh8"));
  // Squares off the board and en-passant squares beyond 63 read no table.
  EGTBSquareList a{}, b{};
  a[15] = 3, a[9] = 64, b[15] = 63;
  EXPECT_EQ(EGTBIndex_krk_wtm(a, b, 127, 0), EGTB_INVALID_INDEX);
  a[9] = -1;
  EXPECT_EQ(EGTBIndex_krk_btm(a, b, 127, 0), EGTB_INVALID_INDEX);
  a[9] = 20, a[15] = 1000;
  EXPECT_EQ(EGTBIndex_krk_btm(a, b, 127, 0), EGTB_INVALID_INDEX);
  EGTBSquareList pa{}, pb{};
  pa[15] = 1, pa[0] = 36, pb[15] = 62, pb[0] = 35;
  EXPECT_EQ(EGTBIndex_kpkp_wtm(pa, pb, 200, 0), EGTB_INVALID_INDEX);
  EXPECT_EQ(EGTBIndex_kpkp_wtm(pa, pb, -5, 0), EGTB_INVALID_INDEX);
}

// Random legal positions of every four-man member against the rule worked out square by square
// (the slow tests compare every legal position); kpkp also right after a double step. What a
// member does not read changes nothing.
TEST_F(EGTBIndexSmall, FourMenFollowTheRule) {
  std::mt19937 rng(2024);
  std::uniform_int_distribution<int> square(0, 63);
  for (int row = 6; row <= 35; row++) {
    const std::string name = egtb_table[row].table_name;
    const size_t second_king = name.find('k', 1);
    for (int side = 0; side < 2; side++) {
      SCOPED_TRACE(name + (side ? " btm" : " wtm"));
      int tried = 0;
      for (int n = 0; n < 3000;) {
        std::vector<Man> men;
        for (size_t i = 0; i < name.size(); i++) {
          int colour = i < second_king ? 0 : 1;
          men.push_back(Man{egtb_ref::Kind(name[i]), colour, square(rng)});
        }
        int ep = EGTB_NO_EN_PASSANT;
        if (row == 6 && rng() % 2) {
          // The other side's pawn has just stepped two squares past ep; the mover's pawn beside it.
          Man& stepped = men[side == 0 ? 3 : 1];
          Man& taker = men[side == 0 ? 1 : 3];
          int file = 1 + int(rng() % 6);
          stepped.sq = (side == 0 ? 4 : 3) * 8 + file;
          taker.sq = stepped.sq + (rng() % 2 ? 1 : -1);
          ep = stepped.sq + (side == 0 ? 8 : -8);
          if (men[0].sq == ep || men[2].sq == ep || men[0].sq == 2 * ep - stepped.sq ||
              men[2].sq == 2 * ep - stepped.sq)
            continue;
        }
        tried++;
        if (!egtb_ref::Legal(men, side)) continue;
        n++;
        EGTBSquareList a, b;
        egtb_ref::ToLists(men, a, b);
        EGTBIndexFn fn = egtb_table[row].index_fn[side];
        const uint64_t index = fn(a, b, ep, 0);
        ASSERT_EQ(index, egtb_ref::SmallRuleIndex(men, side, ep)) << "ep " << ep << " after " << tried;
        // Only kpkp reads the en-passant square; pawnless members do not read flip either.
        if (row != 6) {
          ASSERT_EQ(fn(a, b, square(rng), 0), index);
        }
        if (name.find('p') == std::string::npos) {
          ASSERT_EQ(fn(a, b, square(rng), 1), index);
        }
      }
    }
  }
}

// Any lists at all: an index function reads only its tables' own entries (checked under the
// sanitizers) and answers either the invalid index or a number of 32 bits.
TEST_F(EGTBIndexSmall, WildListsStayInBounds) {
  RandomLists r;
  int invalid = 0, valid = 0;
  for (int row = 1; row <= 35; row++) {
    for (int side = 0; side < 2; side++) {
      for (int n = 0; n < 5000; n++) {
        r.Next(true);
        uint64_t index = egtb_table[row].index_fn[side](r.a, r.b, r.ep, r.flip);
        if (index == EGTB_INVALID_INDEX) {
          invalid++;
        } else {
          valid++;
          ASSERT_LT(index, uint64_t(1) << 32) << egtb_table[row].table_name << side;
        }
      }
    }
  }
  EXPECT_GT(valid, 1000);
  EXPECT_GT(invalid, 1000);
}

// Every family of tables on a fixed-seed sample of king pairs (the three-man tables on every
// pair): indices below entries, shared only by board images, the colour flip and the rule; the
// slow tests place the kings on every pair of the three- and four-man families.
TEST(EGTBFamilies, SampledMembers) { egtb_ref::ExpectSoundFamilies(egtb_ref::CheckForm::kUnit); }

}  // namespace
