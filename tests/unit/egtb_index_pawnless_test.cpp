// Index functions of the pawnless five- and six-man tables: known indices and edge values, the
// board symmetries and the diagonal, like men in either slot, what the functions do not read,
// inputs outside the domain, random legal positions against the rule worked out square by
// square, and whole king pairs of a few members. The family table of
// tests/support/egtb_member_check.h checks the last king pair of every member (the top of every
// table, on ranks 7-8 here, whole in the slow tests).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "egtb/egtb.h"
#include "tests/unit/egtb_reference_pawnless.h"

namespace {

using egtb_ref::Man;

class EGTBIndexPawnless : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EGTBBuildIndexTables(); }
};

uint64_t Index(EGTBIndexFn fn, const char* white, const char* black, int ep = EGTB_NO_EN_PASSANT,
               int flip = 0) {
  std::vector<Man> men;
  egtb_ref::AddMen(men, white, 0);
  egtb_ref::AddMen(men, black, 1);
  EGTBSquareList a, b;
  egtb_ref::ToLists(men, a, b);
  return fn(a, b, ep, flip);
}

TEST_F(EGTBIndexPawnless, KnownIndices) {
  struct {
    EGTBIndexFn fn;
    const char* white;
    const char* black;
    uint64_t index;
  } cases[] = {
      // Two against one.
      {EGTBIndex_kbnkn_wtm, "Kc2 Bf1 Ng1", "Ke6 Nh8", 54513479},
      {EGTBIndex_kbnkr_wtm, "Kd3 Ba2 Nh6", "Ke5 Rb7", 81307905},  // kings a knight's move apart
      {EGTBIndex_kqqkr_btm, "Ke8 Qa1 Qh5", "Kg3 Rc7", 27797252},
      {EGTBIndex_kqqkr_btm, "Ke8 Qh5 Qa1", "Kg3 Rc7", 27797252},
      {EGTBIndex_krbkb_wtm, "Kc3 Rh1 Be2", "Ka8 Bd8", 73463669},  // transposed for the other king
      {EGTBIndex_krnkq_btm, "Ka1 Rd1 Nb6", "Kh7 Qe2", 18320567},
      {EGTBIndex_knnkn_wtm, "Ka1 Nb1 Nd1", "Kc1 Ne1", 0},
      {EGTBIndex_kbnkn_wtm, "Kd4 Bg8 Nf8", "Kh8 Ne8", 93037199},
      {EGTBIndex_kqrkn_wtm, "Kd4 Qf8 Re8", "Kh8 Ng8", 90038459},
      {EGTBIndex_krbkn_wtm, "Kd4 Rf8 Bg8", "Kh8 Ne8", 95673599},
      {EGTBIndex_knnkn_wtm, "Kb1 Ng3 Nc6", "Ke8 Na3", 8246235},
      {EGTBIndex_knnkn_wtm, "Kb1 Nc6 Ng3", "Ke8 Na3", 8246235},
      {EGTBIndex_krrkr_wtm, "Kb2 Ra5 Rc8", "Kf6 Ra7", 23375685},  // kings on the diagonal
      {EGTBIndex_krrkr_wtm, "Kb2 Re1 Rh3", "Kf6 Rg1", 23308325},  // and its reflection
      // Three against a bare king.
      {EGTBIndex_knnnk_btm, "Ke5 Na1 Nf3 Nh8", "Kc2", 10020660},
      {EGTBIndex_kbbnk_btm, "Ke5 Bd4 Bg7 Na8", "Kc2", 30037318},
      {EGTBIndex_kbnnk_btm, "Ke5 Ba8 Nd4 Ng7", "Kc2", 30053612},
      {EGTBIndex_krbnk_wtm, "Kc3 Ra1 Bh1 Nb5", "Kg7", 73287274},
      {EGTBIndex_kqqqk_btm, "Kh8 Qg8 Qf8 Qe8", "Kd4", 17472839},
      {EGTBIndex_kqqqk_wtm, "Kd4 Qd7 Qe7 Qf7", "Kh8", 12479973},  // its largest legal index
      // Two against two.
      {EGTBIndex_kbnknn_wtm, "Kb1 Bd3 Ne4", "Kg7 Nc6 Nh5", 476550267},
      {EGTBIndex_krrkbn_btm, "Kc2 Rd1 Rh1", "Kf5 Bc8 Nh6", 2458585542},
      {EGTBIndex_kqrkqb_wtm, "Kd4 Qa7 Rb1", "Kg5 Qh8 Bc8", 5227486135},
      {EGTBIndex_knnknn_wtm, "Kc2 Na5 Nh1", "Kd4 Nf6 Ng2", 715502092},
      {EGTBIndex_krnkrn_btm, "Ke1 Ra1 Ng1", "Ke8 Rh8 Nb8", 2369056495},
      {EGTBIndex_krnkrn_wtm, "Ke8 Rh8 Nb8", "Ke1 Ra1 Ng1", 2369056495},
      {EGTBIndex_knnknn_wtm, "Kd4 Nf8 Ng8", "Kh8 Nd8 Ne8", 1301488079},
      {EGTBIndex_knnknn_wtm, "Kd4 Ng8 Nf8", "Kh8 Ne8 Nd8", 1301488079},
      {EGTBIndex_kbnknn_wtm, "Kd4 Bg8 Nf8", "Kh8 Nd8 Ne8", 2744597399},
      {EGTBIndex_kqrkqr_btm, "Kh8 Qg8 Rd8", "Kd4 Qf8 Re8", 5312269139},
      {EGTBIndex_krnknn_wtm, "Kb2 Rc7 Ng3", "Kf6 Na4 Nh1", 1359600958},
      {EGTBIndex_krnknn_wtm, "Kb2 Rg3 Nc7", "Kf6 Nd1 Na8", 1357348839},
      {EGTBIndex_krnknn_wtm, "Kb2 Ra1 Ng1", "Kc6 Na5 Nh1", 1286651499},
      {EGTBIndex_krnknn_wtm, "Kb2 Ra1 Na7", "Kf3 Ne1 Na8", 1286651499},
      // Three against one.
      {EGTBIndex_knnnkn_wtm, "Kc2 Nf1 Ng1 Nb6", "Ke6 Nh8", 463493733},
      {EGTBIndex_kbnnkr_wtm, "Kd3 Ba2 Nh6 Nc7", "Ke5 Rb7", 2238880479},
      {EGTBIndex_kbnnkr_wtm, "Kd3 Ba2 Nc7 Nh6", "Ke5 Rb7", 2238880479},
      {EGTBIndex_kbnnkr_wtm, "Kd6 Ba7 Nh3 Nc2", "Ke4 Rb2", 2238880479},
      {EGTBIndex_kbnnkr_wtm, "Ke3 Bh2 Na6 Nf7", "Kd5 Rg7", 2238880479},
      {EGTBIndex_kbnnkr_wtm, "Kc4 Bb1 Nf8 Ng3", "Ke5 Rg2", 2238880479},
      {EGTBIndex_kqqrkn_wtm, "Kc3 Qd1 Qh2 Rf5", "Ka8 Ng7", 1853062138},
      {EGTBIndex_krbnkq_wtm, "Ke5 Ra1 Bc8 Ne2", "Kh8 Qd2", 5017023689},
      {EGTBIndex_kbbnkn_btm, "Ke1 Bc4 Bf8 Nh3", "Kg3 Nd6", 1547688464},
      {EGTBIndex_kqnnkb_btm, "Kb8 Qh4 Nd4 Ne7", "Kf3 Bc2", 2390353696},
      {EGTBIndex_kqrbkr_btm, "Kh1 Qc5 Ra8 Be3", "Kd5 Rg6", 5830036660},
      {EGTBIndex_kbbbkq_btm, "Kg8 Ba1 Bc1 Bh5", "Kb3 Qe4", 564892415},
      {EGTBIndex_knnnkn_wtm, "Ka1 Nb1 Nd1 Ne1", "Kc1 Nf1", 0},
      {EGTBIndex_kqqqkn_wtm, "Kd4 Qd8 Qe8 Qf8", "Kh8 Ng8", 736854362},
      {EGTBIndex_kbnnkn_wtm, "Kd4 Be8 Nf8 Ng8", "Kh8 Nd8", 2560971345},
      {EGTBIndex_kqrbkn_wtm, "Kd4 Qf8 Re8 Bg8", "Kh8 Nd8", 5224919580},
      {EGTBIndex_krbnkb_btm, "Kh8 Rf8 Be8 Nd8", "Kd4 Bg8", 5882853419},
      {EGTBIndex_kbbnkq_wtm, "Kb2 Bd1 Bg2 Nc8", "Kf6 Qa7", 1318692465},
      {EGTBIndex_kbbnkq_wtm, "Kb2 Ba4 Bb7 Nh3", "Kf6 Qg1", 1321660127},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Index(c.fn, c.white, c.black), c.index) << c.white << " / " << c.black;
    // Neither the en-passant square nor the flip is read.
    EXPECT_EQ(Index(c.fn, c.white, c.black, 20, 1), c.index) << c.white << " / " << c.black;
  }
}

// Knights placed beside a king: a side-to-move king a knight's move from the other king stands
// on no knight square and reduces nothing; elsewhere it reduces the knights above it and the
// range. Knights a1, b1, h8 beside e5: table numbers 0, 1 and 54 (nine squares below h8 are
// e5's or a knight's move from it); pair offsets from the reference's own tables.
TEST_F(EGTBIndexPawnless, KnightsBesideAKingAKnightsMoveAway) {
  const egtb_ref::SmallRule& rule = egtb_ref::Rule();
  auto offset = [&](int first, int second) {
    return uint64_t(rule.offsets3[0][2][2][2][size_t(rule.pair[0][first][second])]);
  };
  const int d2 = 11, d3 = 19, e5 = 36;
  EXPECT_EQ(Index(EGTBIndex_knnnk_wtm, "Kd3 Na1 Nb1 Nh8", "Ke5"),
            offset(d3, e5) + 54 * 53 * 52 / 6);
  EXPECT_EQ(Index(EGTBIndex_knnnk_wtm, "Kd2 Na1 Nb1 Nh8", "Ke5"),
            offset(d2, e5) + 53 * 52 * 51 / 6);
}

// A function of one white set reads Black's piece from that piece's slot and nothing else:
// the four rows of a set give one index for one set of squares.
TEST_F(EGTBIndexPawnless, RowsOfOneSetAgree) {
  const char* black[] = {"Ke6 Nh8", "Ke6 Bh8", "Ke6 Rh8", "Ke6 Qh8"};
  EGTBIndexFn kbn[] = {EGTBIndex_kbnkn_wtm, EGTBIndex_kbnkb_wtm, EGTBIndex_kbnkr_wtm,
                       EGTBIndex_kbnkq_wtm};
  EGTBIndexFn kbnn[] = {EGTBIndex_kbnnkn_wtm, EGTBIndex_kbnnkb_wtm, EGTBIndex_kbnnkr_wtm,
                        EGTBIndex_kbnnkq_wtm};
  for (int i = 0; i < 4; i++) {
    EXPECT_EQ(Index(kbn[i], "Kc2 Bf1 Ng1", black[i]), 54513479u);
    EXPECT_EQ(Index(kbnn[i], "Kc2 Bf1 Ng1 Nb6", black[i]),
              Index(kbnn[0], "Kc2 Bf1 Ng1 Nb6", black[0]));
  }
  // Black to move, the heavier and lighter white pieces on the same squares.
  EXPECT_EQ(Index(EGTBIndex_kbnkq_btm, "Ka1 Bd1 Nb6", "Kh7 Qe2"),
            Index(EGTBIndex_krbkq_btm, "Ka1 Rd1 Bb6", "Kh7 Qe2"));
  EXPECT_EQ(Index(EGTBIndex_kbnnkq_btm, "Kb8 Bh4 Nd4 Ne7", "Kf3 Qc2"),
            Index(EGTBIndex_kqrrkq_btm, "Kb8 Qh4 Rd4 Re7", "Kf3 Qc2"));
}

int RowOf(const std::string& name) {
  for (int row = 1; row <= EGTB_ROWS; row++) {
    if (name == egtb_table[row].table_name) return row;
  }
  return 0;
}

// The catalogue's entries of every row of the four families against the published member
// tables, row numbers included (three against a bare king with its rows with pawns).
TEST_F(EGTBIndexPawnless, EntriesOfTheMemberTables) {
  int checked = 0;
  auto expect = [&](const std::string& name, int row, uint64_t wtm, uint64_t btm) {
    SCOPED_TRACE(name);
    EXPECT_EQ(RowOf(name), row);
    EXPECT_EQ(egtb_table[row].entries[0], wtm);
    EXPECT_EQ(egtb_table[row].entries[1], btm);
    checked++;
  };
  const char* kPieces = "nbrq";
  // Two against one: White's pair decides White to move, Black's piece and whether White's two
  // are alike decide Black to move.
  const struct {
    const char* pair;
    int first_row;
    uint64_t wtm;
  } two_one[] = {
      {"nn", 47, 44118240}, {"bn", 57, 93037200}, {"bb", 62, 47393100}, {"rn", 72, 92308740},
      {"rb", 77, 95673600}, {"rr", 82, 46658340}, {"qn", 92, 87576960}, {"qb", 97, 90750420},
      {"qr", 102, 90038460}, {"qq", 107, 41944320},
  };
  const uint64_t two_one_btm[2][4] = {{48096060, 49854690, 49475880, 46912050},
                                      {96192120, 99709380, 98951760, 93824100}};
  for (const auto& t : two_one) {
    for (int p = 0; p < 4; p++) {
      expect(std::string("k") + t.pair + "k" + kPieces[p], t.first_row + p, t.wtm,
             two_one_btm[t.pair[0] != t.pair[1]][p]);
    }
  }
  // Three against a bare king.
  const struct {
    const char* name;
    uint64_t wtm, btm;
  } three_none[] = {
      {"kpppk", 26061704, 28388716},   {"knppk", 102898651, 114742320},
      {"knnpk", 130135501, 153741960}, {"knnnk", 13486227, 17472840},
      {"kbppk", 106602156, 114742320}, {"kbnpk", 274352939, 307483920},
      {"kbnnk", 43406294, 52418520},   {"kbbpk", 139715040, 153741960},
      {"kbbnk", 44983618, 52418520},   {"kbbbk", 15010230, 17472840},
      {"krppk", 105758666, 114742320}, {"krnpk", 272153675, 307483920},
      {"krnnk", 43056198, 52418520},   {"krbpk", 281991360, 307483920},
      {"krbnk", 90787358, 104837040},  {"krbbk", 46242089, 52418520},
      {"krrpk", 137491197, 153741960}, {"krrnk", 44265261, 52418520},
      {"krrbk", 45873720, 52418520},   {"krrrk", 14644690, 17472840},
      {"kqppk", 100347220, 114742320}, {"kqnpk", 258294639, 307483920},
      {"kqnnk", 40873646, 52418520},   {"kqbpk", 267576632, 307483920},
      {"kqbnk", 86166717, 104837040},  {"kqbbk", 43879679, 52418520},
      {"kqrpk", 265421907, 307483920}, {"kqrnk", 85470603, 104837040},
      {"kqrbk", 88557959, 104837040},  {"kqrrk", 43157690, 52418520},
      {"kqqpk", 123688859, 153741960}, {"kqqnk", 39840787, 52418520},
      {"kqqbk", 41270973, 52418520},   {"kqqrk", 40916820, 52418520},
      {"kqqqk", 12479974, 17472840},
  };
  for (int i = 0; i < 35; i++) {
    expect(three_none[i].name, 111 + i, three_none[i].wtm, three_none[i].btm);
  }
  // Two against two: the side to move's pair, and whether the other side's two are alike.
  const struct {
    const char* pair;
    uint64_t like_free, different_free;
  } two_two[] = {
      {"nn", 1301488080, 2602976160}, {"bn", 2744597400, 5489194800},
      {"bb", 1398096450, 2796192900}, {"rn", 2723107830, 5446215660},
      {"rb", 2822371200, 5644742400}, {"rr", 1376421030, 2752842060},
      {"qn", 2583520320, 5167040640}, {"qb", 2677137390, 5354274780},
      {"qr", 2656134570, 5312269140}, {"qq", 1237357440, 2474714880},
  };
  auto two_two_entries = [&](const std::string& placed, const std::string& free) {
    for (const auto& t : two_two) {
      if (placed == t.pair) return free[0] == free[1] ? t.like_free : t.different_free;
    }
    return uint64_t(0);
  };
  for (int row = 146; row <= 200; row++) {
    const std::string name = egtb_table[row].table_name;
    const std::string white = name.substr(1, 2), black = name.substr(4, 2);
    expect(name, row, two_two_entries(white, black), two_two_entries(black, white));
  }
  // Three against one: White's set decides White to move, Black's piece and the pattern of
  // White's set (three alike, a pair and a single, three different) decide Black to move.
  const struct {
    const char* set;
    int rows[4];
    uint64_t wtm;
    int pattern;
  } three_one[] = {
      {"nnn", {266, 282, 298, 314}, 795687393, 0},  {"bnn", {267, 283, 299, 315}, 2560971346, 1},
      {"bbn", {268, 284, 300, 316}, 2654033462, 1}, {"bbb", {269, 285, 301, 317}, 885603570, 0},
      {"rnn", {270, 286, 302, 318}, 2540315682, 1}, {"rbb", {271, 287, 303, 319}, 2728283251, 1},
      {"rrn", {272, 288, 304, 320}, 2611650399, 1}, {"rrb", {273, 289, 305, 321}, 2706549480, 1},
      {"rrr", {274, 290, 306, 322}, 864592254, 0},  {"qnn", {275, 291, 307, 323}, 2411545114, 1},
      {"qbb", {276, 292, 308, 324}, 2588901061, 1}, {"qrr", {277, 293, 309, 325}, 2547484064, 1},
      {"qqn", {278, 294, 310, 326}, 2350606433, 1}, {"qqb", {279, 295, 311, 327}, 2434987407, 1},
      {"qqr", {280, 296, 312, 328}, 2415271436, 1}, {"qqq", {281, 297, 313, 329}, 736854363, 0},
      {"rbn", {330, 334, 338, 342}, 5356454122, 2}, {"qbn", {331, 335, 339, 343}, 5083836303, 2},
      {"qrn", {332, 336, 340, 344}, 5042765577, 2}, {"qrb", {333, 337, 341, 345}, 5224919581, 2},
  };
  const uint64_t three_one_btm[4][3] = {{945889180, 2837667540, 5675335080},
                                        {980475570, 2941426710, 5882853420},
                                        {973025640, 2919076920, 5838153840},
                                        {922603650, 2767810950, 5535621900}};
  for (const auto& t : three_one) {
    for (int p = 0; p < 4; p++) {
      expect(std::string("k") + t.set + "k" + kPieces[p], t.rows[p], t.wtm,
             three_one_btm[p][t.pattern]);
    }
  }
  EXPECT_EQ(checked, 40 + 35 + 55 + 80);
}

// Random legal positions of a row with the given side to move.
struct RandomPositions {
  std::mt19937 rng{4242};
  std::vector<Man> Next(const std::string& name, int mover) {
    std::uniform_int_distribution<int> square(0, 63);
    size_t second_king = name.find('k', 1);
    for (;;) {
      std::vector<Man> men;
      for (size_t i = 0; i < name.size(); i++) {
        men.push_back(Man{egtb_ref::Kind(name[i]), i < second_king ? 0 : 1, square(rng)});
      }
      if (egtb_ref::Legal(men, mover)) return men;
    }
  }
};

bool OnOneLongDiagonal(int k1, int k2) {
  using egtb_ref::File;
  using egtb_ref::Rank;
  return (File(k1) == Rank(k1) && File(k2) == Rank(k2)) ||
         (File(k1) + Rank(k1) == 7 && File(k2) + Rank(k2) == 7);
}

// Over random legal positions of every member: the index is the rule's; the eight board images
// share it, unless both kings stand on one long diagonal, where the reflection in it (and the
// images it brings) take another; like men may stand in either slot; the en-passant square and
// the flip change nothing; the Black-to-move function of a symmetric row is the White-to-move
// function with the lists exchanged.
TEST_F(EGTBIndexPawnless, RandomPositionsFollowTheRule) {
  RandomPositions random;
  int diagonal_pairs = 0, diagonal_differ = 0;
  const auto members = egtb_ref::PawnlessMembers();
  for (const auto& [row, side] : members) {
    const EGTBDescriptor& d = egtb_table[row];
    const std::string name = d.table_name;
    SCOPED_TRACE(name + (side ? " btm" : " wtm"));
    EGTBIndexFn fn = d.index_fn[side];
    ASSERT_NE(fn, nullptr);
    for (int n = 0; n < 150; n++) {
      std::vector<Man> men = random.Next(name, side);
      EGTBSquareList a, b;
      egtb_ref::ToLists(men, a, b);
      const uint64_t index = fn(a, b, EGTB_NO_EN_PASSANT, 0);
      ASSERT_EQ(index, egtb_ref::PawnlessRuleIndex(men, side));
      ASSERT_LT(index, d.entries[side]);
      ASSERT_EQ(fn(a, b, int(random.rng() % 64), 1), index);
      if (d.table_flags & EGTB_SYMMETRIC) {
        ASSERT_EQ(d.index_fn[0](b, a, EGTB_NO_EN_PASSANT, 0), d.index_fn[1](a, b, 20, 1));
      }
      // Like men in the other slot order.
      std::vector<Man> swapped = men;
      std::reverse(swapped.begin(), swapped.end());
      EGTBSquareList sa, sb;
      egtb_ref::ToLists(swapped, sa, sb);
      ASSERT_EQ(fn(sa, sb, EGTB_NO_EN_PASSANT, 0), index);

      int kings[2] = {men[0].sq, 0};
      for (const Man& m : men) {
        if (m.kind == 5 && m.colour == 1) kings[1] = m.sq;
      }
      const bool diagonal = OnOneLongDiagonal(kings[0], kings[1]);
      for (int g = 1; g < 8; g++) {
        std::vector<Man> image = men;
        for (Man& m : image) m.sq = egtb_ref::Symmetry(m.sq, g);
        EGTBSquareList ia, ib;
        egtb_ref::ToLists(image, ia, ib);
        const uint64_t image_index = fn(ia, ib, EGTB_NO_EN_PASSANT, 0);
        // g < 4 keeps every diagonal a diagonal of the same direction; g >= 4 reflects.
        if (!diagonal || g < 4) {
          ASSERT_EQ(image_index, index) << "image " << g;
        } else {
          ASSERT_EQ(image_index, egtb_ref::PawnlessRuleIndex(image, side)) << "image " << g;
          diagonal_pairs++;
          diagonal_differ += image_index != index;
        }
      }
    }
  }
  EXPECT_EQ(members.size(), 2u * (40 + 20 + 55 + 80));
  EXPECT_GT(diagonal_pairs, 0);
  EXPECT_GT(diagonal_differ, 0);
}

// The reference agrees with the rule of the three- and four-man tables on their pawnless rows,
// which follow the same scheme.
TEST_F(EGTBIndexPawnless, ReferenceAgreesWithTheSmallRule) {
  RandomPositions random;
  for (int row = 2; row <= 35; row++) {
    const std::string name = egtb_table[row].table_name;
    if (name.find('p') != std::string::npos) continue;
    for (int side = 0; side < 2; side++) {
      for (int n = 0; n < 300; n++) {
        std::vector<Man> men = random.Next(name, side);
        ASSERT_EQ(egtb_ref::PawnlessRuleIndex(men, side), egtb_ref::SmallRuleIndex(men, side, 127))
            << name << side;
      }
    }
  }
}

TEST_F(EGTBIndexPawnless, InputsOutsideTheDomain) {
  struct {
    EGTBIndexFn fn;
    const char* white;
    const char* black;
    bool invalid;
  } cases[] = {
      {EGTBIndex_kbnkn_wtm, "Kd4 Bf1 Ng1", "Ke5 Nh8", true},      // kings adjacent
      {EGTBIndex_kbnkn_btm, "Kd4 Bf1 Ng1", "Kd4 Nh8", true},      // kings on one square
      {EGTBIndex_kbnkn_wtm, "Kc2 Bf1 Nf1", "Ke6 Nh8", true},      // two men on one square
      {EGTBIndex_kbnkn_wtm, "Kc2 Bf1 Ng1", "Ke6 Ng1", true},
      {EGTBIndex_kbnkn_wtm, "Kc2 Bf1 Nf4", "Ke6 Nh8", true},      // knight giving check
      {EGTBIndex_kqqqk_wtm, "Kc2 Qe7 Qa1 Qb1", "Ke6", true},       // queen touching the king
      {EGTBIndex_krrkrr_btm, "Kc2 Ra1 Rb1", "Ke6 Rc3 Rh8", true},  // Black's rook touching
      {EGTBIndex_kbnkn_btm, "Kc2 Bf1 Nf4", "Ke6 Nh8", false},     // the side to move in check
      {EGTBIndex_kbnkn_wtm, "Kc2 Bd5 Ng1", "Ke6 Nh8", true},      // bishop touching the king
      {EGTBIndex_kbnkn_wtm, "Kc2 Bc4 Ng1", "Ke6 Nh8", false},     // a check from a distance
      {EGTBIndex_kqrbkn_btm, "Kc2 Qc4 Rb1 Ba1", "Ke6 Nb4", true},  // Black's knight giving check
  };
  for (const auto& c : cases) {
    const uint64_t index = Index(c.fn, c.white, c.black);
    if (c.invalid) {
      EXPECT_EQ(index, EGTB_INVALID_INDEX) << c.white << " / " << c.black;
    } else {
      // Below the member's entries (kbnkn: 93037200 and 96192120).
      EXPECT_LT(index, c.fn == EGTBIndex_kbnkn_wtm ? 93037200u : 96192120u)
          << c.white << " / " << c.black;
    }
  }
  // Squares off the board read no table.
  EGTBSquareList a{}, b{};
  a[15] = 3, a[9] = 20, a[6] = 21, a[3] = 22, b[15] = 63, b[12] = 64;
  EXPECT_EQ(EGTBIndex_krbnkq_wtm(a, b, 127, 0), EGTB_INVALID_INDEX);
  b[12] = -1;
  EXPECT_EQ(EGTBIndex_krbnkq_btm(a, b, 127, 0), EGTB_INVALID_INDEX);
  b[12] = 40, a[15] = 1000;
  EXPECT_EQ(EGTBIndex_krbnkq_btm(a, b, 127, 0), EGTB_INVALID_INDEX);
  b[12] = 40, a[15] = 3;
  EXPECT_NE(EGTBIndex_krbnkq_btm(a, b, 127, 0), EGTB_INVALID_INDEX);
}

// Any lists at all: every member reads only its tables' own entries (checked under the
// sanitizers) and answers the invalid index or a number below 2^33.
TEST_F(EGTBIndexPawnless, WildListsStayInBounds) {
  std::mt19937 rng(777);
  std::uniform_int_distribution<int> square(0, 63), any(-70, 200);
  int invalid = 0, valid = 0;
  for (const auto& [row, side] : egtb_ref::PawnlessMembers()) {
    for (int n = 0; n < 400; n++) {
      EGTBSquareList a, b;
      for (int i = 0; i < 16; i++) {
        a[i] = rng() % 8 == 0 ? any(rng) : square(rng);
        b[i] = rng() % 8 == 0 ? any(rng) : square(rng);
      }
      const uint64_t index = egtb_table[row].index_fn[side](a, b, any(rng), any(rng));
      if (index == EGTB_INVALID_INDEX) {
        invalid++;
      } else {
        valid++;
        ASSERT_LT(index, uint64_t(1) << 33) << egtb_table[row].table_name << side;
      }
    }
  }
  EXPECT_GT(valid, 1000);
  EXPECT_GT(invalid, 1000);
}

// Whole king pairs of a few members: the first pair, kings a knight's move apart (no reduction
// for a placed knight), the side-to-move king on the diagonal with the other below it.
TEST_F(EGTBIndexPawnless, WholeKingPairs) {
  struct {
    const char* name;
    int first, second;
  } cases[] = {
      {"knnkn", 0, 2},  {"kbnkr", 10, 27},  {"kbnnk", 18, 28},   {"krbnk", 27, 63},
      {"knnknn", 10, 20}, {"kqrkbn", 9, 39}, {"knnnkn", 2, 19},  {"kqrbkn", 0, 7},
  };
  struct Job {
    std::string name;
    int row, side, first, second;
    egtb_ref::PairReport report;
  };
  std::vector<Job> jobs;
  for (const auto& c : cases) {
    int row = 0;
    for (int r = 1; r <= EGTB_ROWS; r++) {
      if (std::string(egtb_table[r].table_name) == c.name) row = r;
    }
    ASSERT_NE(row, 0) << c.name;
    for (int side = 0; side < 2; side++) jobs.push_back({c.name, row, side, c.first, c.second, {}});
  }
  // The members run on up to eight threads, so that the sanitizer run stays within seconds.
  std::atomic<size_t> next{0};
  std::vector<std::thread> workers;
  for (unsigned w = 0; w < std::max(1u, std::min(8u, std::thread::hardware_concurrency())); w++) {
    workers.emplace_back([&] {
      for (size_t i; (i = next++) < jobs.size();) {
        Job& j = jobs[i];
        // The six-man pairs take their men above the third rank.
        const int lowest = j.name.size() == 6 ? 24 : 0;
        j.report = egtb_ref::CheckPawnlessPair(j.row, j.side, j.first, j.second, lowest);
      }
    });
  }
  for (std::thread& t : workers) t.join();
  for (const Job& j : jobs) {
    SCOPED_TRACE(j.name + (j.side ? " btm" : " wtm"));
    const egtb_ref::PairReport& r = j.report;
    EXPECT_GT(r.legal, 0u);
    EXPECT_EQ(r.rejected + r.shared + r.rule_faults + r.out_of_span + r.flip_faults, 0u)
        << r.first_fault;
  }
}

}  // namespace
