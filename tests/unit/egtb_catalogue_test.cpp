// The table catalogue and the material tree: names by the naming rules, flags against their
// lists, sizes against the index ranges, and the material lookups of the probe.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "egtb/egtb.h"

namespace {

// Men from least to most valuable.
const std::string kMen = "pnbrq";

// Multisets of n men, each written largest first, ordered by the largest man, then the next.
std::vector<std::string> Sets(int n, int top = 4) {
  // One empty string, not an empty list: the caller's inner loop has to run once to emit a lone
  // man. With an empty list, every larger set would vanish too.
  if (n == 0) return {""};
  std::vector<std::string> out;
  for (int m = 0; m <= top; m++) {
    // Passing m down as the new top keeps the men of a string from rising in value, so a multiset
    // comes out once: "bn" appears, "nb" does not. Sets(2) runs pp, np, nn, bp, bn, bb and so on,
    // 15 strings; Sets(3) gives 35.
    for (const std::string& rest : Sets(n - 1, m)) out.push_back(std::string(1, kMen[m]) + rest);
  }
  return out;
}

bool HasPawn(const std::string& s) { return s.find('p') != std::string::npos; }

// The 440 names by the catalogue's ordering rules.
std::vector<std::string> NamesByRule() {
  // The order of insertion is the row order, since the test compares row n with names[n - 1]. The
  // blocks below add 5, 15, 15, 75, 35, 55, 65, 80, 35 and 60 names, which makes 440.
  std::vector<std::string> names;
  auto add = [&](const std::string& w, const std::string& b) { names.push_back("k" + w + "k" + b); };
  for (const std::string& w : Sets(1)) add(w, "");
  for (int w = 0; w < 5; w++) {
    // Stopping b at w gives White the more valuable man and leaves out mirrored names: krkn is
    // made, knkr is not.
    for (int b = 0; b <= w; b++) add(kMen.substr(w, 1), kMen.substr(b, 1));
  }
  for (const std::string& w : Sets(2)) add(w, "");
  for (const std::string& w : Sets(2)) {
    for (const std::string& b : Sets(1)) add(w, b);
  }
  for (const std::string& w : Sets(3)) add(w, "");
  // Two against two without pawns: runs of like sets, equal different sets, different sets.
  std::vector<std::string> pairs;
  for (const std::string& s : Sets(2)) {
    if (!HasPawn(s)) pairs.push_back(s);
  }
  auto like = [](const std::string& s) { return s[0] == s[1]; };
  for (size_t w = 0; w < pairs.size(); w++) {
    for (size_t b = 0; b <= w; b++) {
      // Four of the ten pawnless pairs are like (nn, bb, rr, qq), so this takes 34 of the 55
      // pairings, knnknn and its kind included.
      if (like(pairs[w]) || like(pairs[b])) add(pairs[w], pairs[b]);
    }
  }
  for (const std::string& s : pairs) {
    if (!like(s)) add(s, s);
  }
  for (size_t w = 0; w < pairs.size(); w++) {
    // Strictly below w, because the six equal different sets were added just above; the remaining
    // 15 pairings come here.
    for (size_t b = 0; b < w; b++) {
      if (!like(pairs[w]) && !like(pairs[b])) add(pairs[w], pairs[b]);
    }
  }
  // Two against two with a pawn somewhere, ordered by White's set, then Black's.
  std::vector<std::string> twos = Sets(2);
  for (size_t w = 0; w < twos.size(); w++) {
    for (size_t b = 0; b <= w; b++) {
      // Of the 120 pairings of 15 sets, the 55 without pawns are already listed, so 65 pass.
      if (HasPawn(twos[w]) || HasPawn(twos[b])) add(twos[w], twos[b]);
    }
  }
  // Three against one without pawns: sets with like pieces by heaviest piece (with a lighter
  // like pair, then its pair with a lighter single, then three of it), then three different.
  std::vector<std::string> like_sets, different_sets;
  // Starting at the knight keeps pawns out. For h = 2 the two inner loops and the last push give
  // bnn, bbn, bbb; over all four h there are 16 like sets.
  for (int h = 1; h <= 4; h++) {
    std::string H(1, kMen[h]);
    for (int l = 1; l < h; l++) like_sets.push_back(H + std::string(2, kMen[l]));
    for (int l = 1; l < h; l++) like_sets.push_back(H + H + kMen[l]);
    like_sets.push_back(H + H + H);
    // The middle man starts at the bishop so that a lighter piece is left for l. Nothing comes out
    // for h below 3; then rbn, and for the queen qbn, qrn, qrb.
    for (int m = 2; m < h; m++) {
      for (int l = 1; l < m; l++) different_sets.push_back(H + kMen[m] + kMen[l]);
    }
  }
  // The group is the outermost loop: the 16 like sets run through Black's four pieces, 64 rows,
  // before the first different set appears.
  for (const auto* group : {&like_sets, &different_sets}) {
    for (char b : std::string("nbrq")) {
      for (const std::string& w : *group) add(w, std::string(1, b));
    }
  }
  // Three against one with pawns.
  for (const std::string& w : Sets(3)) add(w, "p");
  for (char b : std::string("nbrq")) {
    for (const std::string& w : Sets(3)) {
      // The pawnless sets against a piece were listed above, so 15 of the 35 sets remain for each
      // of Black's pieces.
      if (HasPawn(w)) add(w, std::string(1, b));
    }
  }
  return names;
}

TEST(EGTBCatalogue, NamesFollowTheNamingRules) {
  std::vector<std::string> names = NamesByRule();
  // Fatal, because the loop below indexes names by row - 1 and a short list would be read past its
  // end.
  ASSERT_EQ(names.size(), 440u);
  std::set<std::string> distinct;
  for (int row = 1; row <= EGTB_ROWS; row++) {
    const EGTBDescriptor& d = egtb_table[row];
    EXPECT_EQ(d.row_number, row);
    EXPECT_EQ(d.table_name, names[row - 1]) << "row " << row;
    distinct.insert(d.table_name);
  }
  EXPECT_EQ(distinct.size(), 440u);
  // Row 0 holds the bare kings and lies outside the 440 counted rows: it has no entries and no
  // index functions.
  const EGTBDescriptor& kk = egtb_table[0];
  EXPECT_EQ(kk.row_number, 0);
  EXPECT_STREQ(kk.table_name, "kk");
  EXPECT_EQ(kk.table_flags, EGTB_SYMMETRIC);
  EXPECT_EQ(kk.entries[0] + kk.entries[1], 0u);
  EXPECT_EQ(kk.index_fn[0], nullptr);
  EXPECT_EQ(kk.index_fn[1], nullptr);
}

// kpkp has equal sides but is absent here; the flag test makes the same exception for it.
const char* const kSymmetricRows =
    "knkn kbkb krkr kqkq knnknn kbbkbb krrkrr kqqkqq kbnkbn krnkrn krbkrb kqnkqn kqbkqb kqrkqr "
    "kppkpp knpknp kbpkbp krpkrp kqpkqp ";
// A name may stand in more than one list: kqpkqp is in all three, so its expected flags are the
// three bits together.
const char* const kWideRows =
    "krnknn krnkbb krbknn kqnkrr krnkbn kppkpp knpkpp knnkpp knnknp kbpkpp kbpknp kbpknn "
    "kbnkpp kbnknp kbbknp krpkpp krpknp krpknn krpkbp krpkbn krpkbb krnkpp krnknp krnkbp "
    "krbkpp krbknp krrkpp krrknp kqpkpp kqpkrb kqpkrr kqpkqp kqnkpp kqnkqp kqbkqp kqrkqp "
    "kpppkp knppkp kbppkp kbnpkp kbbpkp krppkp krnpkp krbpkp krrpkp kqppkp kqnpkp kqbpkp "
    "kbppkr kbnpkr kbbpkr kpppkq knppkq kbppkq kbnpkq kbbpkq krppkq krnpkq krbpkq krrpkq "
    "kqppkq kqnpkq kqbpkq kqrpkq ";
const char* const kSplitRows =
    "krnkbn krbkbn kqnkrn kqnkrb kqbkrn kqbkrb knpkpp knpknp knnknp kbpkpp kbpknp kbpknn "
    "kbpkbp kbnkpp kbnknp kbnkbp kbbknp kbbkbp krpkpp krpknp krpknn krpkbp krpkbn krpkbb "
    "krpkrp krnkpp krnknp krnkbp krnkrp krbkpp krbknp krbkbp krbkrp krrknp krrkbp krrkrp "
    "kqpkpp kqpknp kqpknn kqpkbp kqpkbn kqpkbb kqpkrp kqpkrn kqpkrb kqpkrr kqpkqp kqnkpp "
    "kqnknp kqnkbp kqnkrp kqnkqp kqbkpp kqbknp kqbkbp kqbkrp kqbkqp kqrkpp kqrknp kqrkbp "
    "kqrkrp kqrkqp kqqknp kqqkbp kqqkrp kqqkqp kqbnkq knppkp knnpkp kbppkp kbnpkp kbnnkp "
    "kbbpkp kbbnkp krppkp krnpkp krnnkp krbpkp krbnkp krbbkp krrpkp krrnkp krrbkp kqppkp "
    "kqnpkp kqnnkp kqbpkp kqbnkp kqbbkp kqrpkp kqrnkp kqrbkp kqrrkp kqqpkp kqqnkp kqqbkp "
    "kqqrkp knppkn knnpkn kbppkn kbnpkn kbbpkn krppkn krnpkn krbpkn krrpkn kqppkn kqnpkn "
    "kqbpkn kqrpkn kqqpkn knppkb knnpkb kbppkb kbnpkb kbbpkb krppkb krnpkb krbpkb krrpkb "
    "kqppkb kqnpkb kqbpkb kqrpkb kqqpkb knppkr knnpkr kbppkr kbnpkr kbbpkr krppkr krnpkr "
    "krbpkr krrpkr kqppkr kqnpkr kqbpkr kqrpkr kqqpkr knppkq knnpkq kbppkq kbnpkq kbbpkq "
    "krppkq krnpkq krbpkq krrpkq kqppkq kqnpkq kqbpkq kqrpkq kqqpkq ";

std::set<std::string> Words(const char* text) {
  std::istringstream in(text);
  std::set<std::string> words;
  // Extraction skips runs of blanks and fails at the end of the text, so the trailing blank adds
  // no empty word. The blank closing each source line is needed, as adjacent literals are joined
  // and two names would otherwise fuse.
  for (std::string w; in >> w;) words.insert(w);
  return words;
}

TEST(EGTBCatalogue, FlagsFollowTheirLists) {
  std::set<std::string> symmetric = Words(kSymmetricRows), wide = Words(kWideRows),
                        split = Words(kSplitRows);
  // The sets drop repeats, so a name entered twice or fused with its neighbour shows as a wrong
  // count here.
  EXPECT_EQ(symmetric.size(), 19u);
  EXPECT_EQ(wide.size(), 64u);
  EXPECT_EQ(split.size(), 153u);
  int like_material = 0;
  for (int row = 1; row <= EGTB_ROWS; row++) {
    const EGTBDescriptor& d = egtb_table[row];
    std::string name = d.table_name;
    SCOPED_TRACE(name);
    int flags = (symmetric.count(name) ? EGTB_SYMMETRIC : 0) | (wide.count(name) ? EGTB_16BIT : 0) |
                (split.count(name) ? EGTB_SPLIT : 0);
    EXPECT_EQ(d.table_flags, flags);
    // The search starts at 1 to pass White's king and find Black's. In kqrkrn it gives 3, hence
    // "qr" and "rn"; for a bare Black king, k + 1 is the length and substr returns an empty
    // string.
    size_t k = name.find('k', 1);
    // Comparing strings is enough to compare material, since the naming rule writes both sides'
    // men in the same order, largest first.
    bool like = name.substr(1, k - 1) == name.substr(k + 1);
    like_material += like;
    EXPECT_EQ(like && name != "kpkp", (d.table_flags & EGTB_SYMMETRIC) != 0);
    if (d.table_flags & EGTB_SYMMETRIC) {
      EXPECT_EQ(d.entries[0], d.entries[1]);
    }
    for (int side = 0; side < 2; side++) EXPECT_LE(EGTBPartCount(row, side), 17);
  }
  // The 19 symmetric rows and kpkp.
  EXPECT_EQ(like_material, 20);
}

// Index range of one side by the index scheme: placed men (the side to move's, or else the
// other side's pawns) over their king pairs, times the arrangements of the free men, plus the
// en-passant range when both sides have pawns.
uint64_t Choose(uint64_t n, int k) {
  uint64_t r = 1;
  // Each division is exact, because r is a binomial coefficient after every step: Choose(48, 2)
  // goes 48, then 48 * 47 / 2 = 1128. With k = 0 the result is 1, and with n below k a factor of
  // zero makes it 0.
  for (int i = 0; i < k; i++) r = r * (n - i) / (i + 1);
  return r;
}

uint64_t Arrange(int squares, const std::map<char, int>& groups) {
  uint64_t r = 1;
  // The comma matters: the group is counted on the current squares before they shrink. On 61
  // squares, one bishop and one knight give 61 * 60 = 3660, two knights 1830. No groups give 1.
  for (const auto& g : groups) r *= Choose(squares, g.second), squares -= g.second;
  return r;
}

// Types run from 1 for the pawn to 5 for the queen. IndexRange uses 0 for a pawn of the other
// side.
int Type(char c) { return static_cast<int>(kMen.find(c)) + 1; }

uint64_t PairTotal(std::vector<int> types, bool pawns) {
  // Sorting through reverse iterators puts the largest type first, the order in which the tables
  // are subscripted. The vector is a copy, so the caller's list keeps its order.
  std::sort(types.rbegin(), types.rend());
  switch (types.size()) {
    // With pawns on the board this case comes from the en-passant term, when the side to move has
    // pawns and no pieces.
    case 0: return pawns ? EGTB_PAWN_KING_PAIRS : EGTB_NOPAWN_KING_PAIRS;
    case 1: return pawns ? egtb_total1_pawn[types[0]] : egtb_total1_nopawn[types[0]];
    case 2: return pawns ? egtb_total2_pawn[types[0]][types[1]] : egtb_total2_nopawn[types[0]][types[1]];
    default:
      return pawns ? egtb_total3_pawn[types[0]][types[1]][types[2]]
                   : egtb_total3_nopawn[types[0]][types[1]][types[2]];
  }
}

uint64_t IndexRange(const std::string& name, int side) {
  size_t k = name.find('k', 1);
  std::string sides[2] = {name.substr(1, k - 1), name.substr(k + 1)};
  const std::string& stm = sides[side];
  const std::string& other = sides[1 - side];
  bool pawns = HasPawn(name);
  int s_pawns = static_cast<int>(std::count(stm.begin(), stm.end(), 'p'));
  int o_pawns = static_cast<int>(std::count(other.begin(), other.end(), 'p'));
  std::vector<int> placed, s_pieces;
  std::map<char, int> free_pieces;
  for (char c : stm) {
    placed.push_back(Type(c));
    if (c != 'p') s_pieces.push_back(Type(c));
  }
  for (char c : other) {
    if (c != 'p') free_pieces[c]++;
    // A bare king has no men of its own to place, so the other side's pawns take their place as
    // type 0 and free_pawns below is 0. For kbnpk with Black to move that leaves 84012 * 61 * 60 =
    // 307483920.
    if (c == 'p' && stm.empty()) placed.push_back(0);
  }
  int free_pawns = stm.empty() ? 0 : o_pawns;
  // Free pawns choose among the 48 pawn squares not held by the mover's pawns. Free pieces choose
  // among 62 squares, the board without the kings, less every pawn and placed piece.
  uint64_t normal = PairTotal(placed, pawns) * Choose(48 - s_pawns, free_pawns) *
                    Arrange(62 - s_pawns - o_pawns - static_cast<int>(s_pieces.size()), free_pieces);
  if (s_pawns == 0 || o_pawns == 0) return normal;
  // En passant: the two pawns concerned, the square passed and the starting square are taken;
  // the side to move's pieces are placed, the other pawns and pieces free.
  uint64_t rest = Choose(44, s_pawns - 1) * Choose(44 - (s_pawns - 1), o_pawns - 1);
  // 60 is 62 less the square passed and the starting square; the two pawns concerned are already
  // counted in s_pawns and o_pawns.
  rest *= Arrange(60 - s_pawns - o_pawns - static_cast<int>(s_pieces.size()), free_pieces);
  // For kpkp the normal part is 81664 * 47 = 3838208 and this part 1806 * 14 = 25284, together the
  // 3863492 entries listed below.
  return normal + PairTotal(s_pieces, true) * rest * 14;
}

TEST(EGTBCatalogue, EntriesFollowTheIndexRanges) {
  // Called before IndexRange, which reads the totals through PairTotal.
  EGTBBuildIndexTables();
  // The members whose range's top indices only impossible positions reach (two men on one
  // square, the side not to move in check), by how many entries they stop below the range.
  struct Trim {
    const char* name;
    int side;
    uint64_t less;
  };
  // Many trims are whole multiples of the free men's arrangements. With two pieces placed and no
  // pawns, 60 squares stay free: 60 for one man (kbnkn), 1770 for two alike (kbnknn), 3540 for two
  // different (kbnkbn). krkp stops 96 short, 2 * 48 pawn squares.
  const Trim trims[] = {
      {"krk", 0, 6}, {"kqk", 0, 6}, {"krkp", 0, 96}, {"kqkp", 0, 96}, {"kbnk", 0, 1},
      {"krpk", 0, 94}, {"krrk", 0, 339}, {"kqpk", 0, 94}, {"kqrk", 0, 366}, {"kqqk", 0, 333},
      {"kppkp", 0, 1}, {"kppkr", 1, 2256}, {"kppkq", 1, 2256}, {"kbnkp", 0, 48}, {"kbnkn", 0, 60},
      {"kbnkb", 0, 60}, {"kbnkr", 0, 60}, {"kbnkq", 0, 60}, {"krpkp", 0, 28}, {"krrkp", 0, 5616},
      {"kqpkp", 0, 28}, {"kqrkp", 0, 5904}, {"kqrkn", 0, 60}, {"kqrkb", 0, 60}, {"kqrkr", 0, 60},
      {"kqrkq", 0, 60}, {"kqqkp", 0, 5520}, {"kbnpk", 0, 47}, {"kbnnk", 0, 2}, {"kbbnk", 0, 2},
      {"krppk", 0, 2}, {"krnnk", 0, 1}, {"krbnk", 0, 2}, {"krbbk", 0, 1}, {"krrpk", 0, 5499},
      {"krrrk", 0, 9416}, {"kqppk", 0, 2}, {"kqnnk", 0, 1}, {"kqbnk", 0, 2}, {"kqbbk", 0, 1},
      {"kqrpk", 0, 5781}, {"kqrnk", 0, 60}, {"kqrbk", 0, 61}, {"kqrrk", 0, 20008},
      {"kqqpk", 0, 5405}, {"kqqrk", 0, 19986}, {"kqqqk", 0, 9083}, {"kbnknn", 0, 1770},
      {"kbbkbn", 1, 1770}, {"krrkbn", 1, 1770}, {"kqrknn", 0, 1770}, {"kqrkbb", 0, 1770},
      {"kqrkrr", 0, 1770}, {"kqqkbn", 1, 1770}, {"kqqkqr", 1, 1770}, {"kbnkbn", 0, 3540},
      {"kbnkbn", 1, 3540}, {"kqrkqr", 0, 3540}, {"kqrkqr", 1, 3540}, {"krnkbn", 1, 3540},
      {"krbkbn", 1, 3540}, {"kqnkbn", 1, 3540}, {"kqbkbn", 1, 3540}, {"kqrkbn", 0, 3540},
      {"kqrkbn", 1, 3540}, {"kqrkrn", 0, 3540}, {"kqrkrb", 0, 3540}, {"kqrkqn", 0, 3540},
      {"kqrkqb", 0, 3540}, {"kppkpp", 0, 1}, {"kppkpp", 1, 1}, {"kbnkpp", 0, 1128},
      {"kbnknp", 0, 2832}, {"kbnkbp", 0, 2832}, {"krpkpp", 0, 1232}, {"krpkbn", 1, 2832},
      {"krnkrp", 1, 54}, {"krbkrp", 1, 54}, {"krrkpp", 0, 131976}, {"krrkrp", 1, 54},
      {"kqpkpp", 0, 1232}, {"kqpkbn", 1, 2832}, {"kqnkrp", 1, 54}, {"kqnkqp", 1, 54},
      {"kqbkrp", 1, 54}, {"kqbkqp", 1, 54}, {"kqrkpp", 0, 138744}, {"kqrknp", 0, 2832},
      {"kqrkbp", 0, 2832}, {"kqrkrp", 0, 2832}, {"kqrkrp", 1, 54}, {"kqrkqp", 0, 2832},
      {"kqrkqp", 1, 54}, {"kqqkpp", 0, 129720}, {"kqqkrp", 1, 54}, {"kqqkqp", 1, 54},
      {"kbnnkn", 0, 118}, {"kbbnkn", 0, 118}, {"krnnkn", 0, 59}, {"krbbkn", 0, 59},
      {"kqnnkn", 0, 59}, {"kqbbkn", 0, 59}, {"kqrrkn", 0, 118}, {"kqqrkn", 0, 118},
      {"kbnnkb", 0, 118}, {"kbbnkb", 0, 118}, {"krnnkb", 0, 59}, {"krbbkb", 0, 59},
      {"kqnnkb", 0, 59}, {"kqbbkb", 0, 59}, {"kqrrkb", 0, 118}, {"kqqrkb", 0, 118},
      {"kbnnkr", 0, 118}, {"kbbnkr", 0, 118}, {"krnnkr", 0, 59}, {"krbbkr", 0, 59},
      {"kqnnkr", 0, 59}, {"kqbbkr", 0, 59}, {"kqrrkr", 0, 118}, {"kqqrkr", 0, 118},
      {"kbnnkq", 0, 118}, {"kbbnkq", 0, 118}, {"krnnkq", 0, 59}, {"krbbkq", 0, 59},
      {"kqnnkq", 0, 59}, {"kqbbkq", 0, 59}, {"kqrrkq", 0, 118}, {"kqqrkq", 0, 118},
      {"krbnkn", 0, 118}, {"kqbnkn", 0, 118}, {"kqrnkn", 0, 3540}, {"kqrbkn", 0, 3599},
      {"krbnkb", 0, 118}, {"kqbnkb", 0, 118}, {"kqrnkb", 0, 3540}, {"kqrbkb", 0, 3599},
      {"krbnkr", 0, 118}, {"kqbnkr", 0, 118}, {"kqrnkr", 0, 3540}, {"kqrbkr", 0, 3599},
      {"krbnkq", 0, 118}, {"kqbnkq", 0, 118}, {"kqrnkq", 0, 3540}, {"kqrbkq", 0, 3599},
      {"kpppkp", 0, 1}, {"knppkp", 0, 1}, {"kbppkp", 0, 1}, {"kbnpkp", 0, 14}, {"kbnnkp", 0, 96},
      {"kbbnkp", 0, 96}, {"krppkp", 0, 1233}, {"krnnkp", 0, 48}, {"krbnkp", 0, 96},
      {"krbbkp", 0, 48}, {"krrpkp", 0, 1638}, {"krrrkp", 0, 161472}, {"kqppkp", 0, 1233},
      {"kqnnkp", 0, 48}, {"kqbnkp", 0, 96}, {"kqbbkp", 0, 48}, {"kqrpkp", 0, 1722},
      {"kqrnkp", 0, 2880}, {"kqrbkp", 0, 2928}, {"kqrrkp", 0, 331536}, {"kqqpkp", 0, 1610},
      {"kqqrkp", 0, 331392}, {"kqqqkp", 0, 155952}, {"kbnpkn", 0, 2773}, {"kqrpkn", 0, 2773},
      {"kbnpkb", 0, 2773}, {"kqrpkb", 0, 2773}, {"kpppkr", 1, 34592}, {"kbnpkr", 0, 2773},
      {"kqrpkr", 0, 2773}, {"kpppkq", 1, 34592}, {"kbnpkq", 0, 2773}, {"kqrpkq", 0, 2773},
  };
  std::map<std::pair<std::string, int>, uint64_t> less;
  for (const Trim& t : trims) less[{t.name, t.side}] = t.less;
  // A repeated name and side would silently overwrite the earlier trim; the count exposes it.
  ASSERT_EQ(less.size(), 177u);
  for (int row = 1; row <= EGTB_ROWS; row++) {
    const EGTBDescriptor& d = egtb_table[row];
    for (int side = 0; side < 2; side++) {
      // Trims are still looked up by the real side, so a trimmed symmetric row such as kqrkqr
      // needs an entry for both sides.
      uint64_t range = IndexRange(d.table_name, (d.table_flags & EGTB_SYMMETRIC) ? 0 : side);
      auto t = less.find({d.table_name, side});
      EXPECT_EQ(d.entries[side], range - (t == less.end() ? 0 : t->second)) << d.table_name << side;
    }
  }
  // Literal sizes that use neither IndexRange nor the trims, so an error the two share still
  // shows. Several exceed 32 bits. Side 0 is White to move, side 1 Black.
  struct {
    const char* name;
    int side;
    uint64_t entries;
  } known[] = {
      {"kpk", 0, 81664},          {"kpk", 1, 84012},          {"kpkp", 0, 3863492},
      {"krk", 0, 27030},          {"kppkp", 0, 84219361},     {"knnkn", 1, 48096060},
      {"kbnkb", 0, 93037200},     {"kppkr", 1, 119209296},    {"kqqqk", 0, 12479974},
      {"kqqqk", 1, 17472840},     {"kbnpk", 1, 307483920},    {"knnknn", 0, 1301488080},
      {"kqrkqr", 1, 5312269140},  {"kppkpp", 0, 1917741812},  {"kppkpp", 1, 1917741812},
      {"krrkpp", 0, 3428678952},  {"krbknp", 0, 17652988800}, {"kqpkrb", 1, 17652988800},
      {"kqrbkn", 0, 5224919581},  {"krbnkb", 1, 5882853420},  {"kpppkp", 0, 1196695343},
      {"kbnpkb", 1, 18096480000}, {"kpppkq", 1, 1733232160},  {"kqqpkq", 0, 7297961576},
  };
  for (const auto& c : known) {
    const EGTBDescriptor* d = nullptr;
    for (int row = 1; row <= EGTB_ROWS; row++) {
      if (std::string(egtb_table[row].table_name) == c.name) d = &egtb_table[row];
    }
    // Fatal, because d is dereferenced next and stays null for a name the catalogue lacks.
    ASSERT_NE(d, nullptr) << c.name;
    EXPECT_EQ(d->entries[c.side], c.entries) << c.name << c.side;
  }
}

}  // namespace
