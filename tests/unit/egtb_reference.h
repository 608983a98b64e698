// Independent reference for the tablebase index tests: square lists from text, legality of a
// position by plain board rules, the board symmetries under which two positions may share an
// index, and the index rule of the three- and four-man tables worked out from the board rules.
// Shared by the unit and the slow exhaustive tests.
#pragma once

#include <cstdint>
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "egtb/egtb.h"

namespace egtb_ref {

// Piece kinds by letter order "pnbrqk", index 0-5.
inline int Kind(char c) { return static_cast<int>(std::string("pnbrqk").find(c)); }

// A man on the board: kind 0-5 (pawn..king), colour 0 the side named first, 1 the other.
struct Man {
  int kind;
  int colour;
  int sq;
};

// Fills two square lists from men: each kind fills its own slots in order.
inline void ToLists(const std::vector<Man>& men, EGTBSquareList& a, EGTBSquareList& b) {
  for (int i = 0; i < 16; i++) a[i] = b[i] = -1;
  int used[2][6] = {};
  for (const Man& m : men) {
    EGTBSquareList& l = m.colour == 0 ? a : b;
    int slot = m.kind == 5 ? 15 : m.kind * 3 + used[m.colour][m.kind]++;
    l[slot] = m.sq;
  }
}

inline int Square(const std::string& s) { return (s[1] - '1') * 8 + (s[0] - 'a'); }

// "Kc3 Pd5" -> men of one colour.
inline void AddMen(std::vector<Man>& men, const std::string& text, int colour) {
  std::istringstream words(text);
  std::string w;
  while (words >> w) {
    men.push_back(Man{Kind(static_cast<char>(std::tolower(w[0]))), colour, Square(w.substr(1))});
  }
}

inline int File(int sq) { return sq % 8; }
inline int Rank(int sq) { return sq / 8; }

// Does a man of the kind on from attack to, with the occupied squares blocking sliders?
// Pawns of colour 0 move up the board.
inline bool Attacks(int kind, int colour, int from, int to, uint64_t occupied) {
  int df = File(to) - File(from), dr = Rank(to) - Rank(from);
  int adf = std::abs(df), adr = std::abs(dr);
  switch (kind) {
    case 0:
      return adf == 1 && dr == (colour == 0 ? 1 : -1);
    case 1:
      return (adf == 1 && adr == 2) || (adf == 2 && adr == 1);
    case 5:
      return adf <= 1 && adr <= 1 && (adf | adr) != 0;
    default:
      break;
  }
  bool diagonal = adf == adr && adf != 0, straight = (df == 0) != (dr == 0);
  if (kind == 2 && !diagonal) return false;
  if (kind == 3 && !straight) return false;
  if (kind == 4 && !diagonal && !straight) return false;
  int step = (df > 0) - (df < 0) + 8 * ((dr > 0) - (dr < 0));
  for (int s = from + step; s != to; s += step) {
    if (occupied & (uint64_t(1) << s)) return false;
  }
  return true;
}

// Legal with `mover` to move: distinct squares, kings apart, pawns on ranks 2-7, the side not
// to move not in check.
inline bool Legal(const std::vector<Man>& men, int mover) {
  uint64_t occupied = 0;
  int king[2] = {-1, -1};
  for (const Man& m : men) {
    uint64_t bit = uint64_t(1) << m.sq;
    if (occupied & bit) return false;
    occupied |= bit;
    if (m.kind == 0 && (m.sq < 8 || m.sq > 55)) return false;
    if (m.kind == 5) king[m.colour] = m.sq;
  }
  if (std::abs(File(king[0]) - File(king[1])) <= 1 && std::abs(Rank(king[0]) - Rank(king[1])) <= 1) {
    return false;
  }
  int victim = king[1 - mover];
  for (const Man& m : men) {
    if (m.colour == mover && Attacks(m.kind, m.colour, m.sq, victim, occupied)) return false;
  }
  return true;
}

// The eight board symmetries; tables with pawns keep only the first two (identity and the
// mirror between the d- and e-files).
inline int Symmetry(int sq, int g) {
  int f = File(sq), r = Rank(sq);
  if (g & 1) f = 7 - f;
  if (g & 2) r = 7 - r;
  if (g & 4) std::swap(f, r);
  return r * 8 + f;
}


// Key of a position under the table's symmetries: the smallest encoding of its images, like
// men sorted. ep is 127 or the en-passant square.
inline uint64_t CanonicalKey(const std::vector<Man>& men, int ep, bool pawns) {
  uint64_t best = ~uint64_t(0);
  for (int g = 0; g < (pawns ? 2 : 8); g++) {
    int sq[8];
    for (size_t i = 0; i < men.size(); i++) sq[i] = Symmetry(men[i].sq, g);
    // Like men follow one another in the role order; sort each run.
    for (size_t i = 0; i < men.size();) {
      size_t j = i;
      while (j < men.size() && men[j].kind == men[i].kind && men[j].colour == men[i].colour) j++;
      std::sort(sq + i, sq + j);
      i = j;
    }
    uint64_t key = ep == 127 ? 64 : static_cast<uint64_t>(Symmetry(ep, g));
    for (size_t i = 0; i < men.size(); i++) key = key * 64 + static_cast<uint64_t>(sq[i]);
    best = std::min(best, key);
  }
  return best;
}

// The index rule of rows 1-35 worked out from the board rules with tables of its own: which
// squares a man may take beside a king (contact attacks excluded), the king pairs in number
// order, and the pair offsets as running sums over those pairs. Placement type 0 is a pawn that
// attacks nothing, 1-5 pawn to queen.
struct SmallRule {
  bool allowed[6][64][64];  // [type][king][square]
  int below[6][64][64];     // allowed squares below the square
  int count[6][64];
  int pair[2][64][64];      // [pawns][first king][second king], -1 for none
  std::vector<std::pair<int, int>> pairs[2];
  // Pair offsets per king-pair number, the pair total after the last: [pawns] and the types in
  // descending order.
  std::vector<int64_t> offsets1[2][6];
  std::vector<int64_t> offsets2[2][6][6];
  std::vector<int64_t> offsets3[2][6][6][6];
};

inline bool AllowedBeside(int type, int king, int sq) {
  if (sq == king) return false;
  if (type <= 1 && (Rank(sq) == 0 || Rank(sq) == 7)) return false;
  // With every square taken a slider reaches only its neighbours: contact attacks remain.
  return type == 0 || !Attacks(type <= 1 ? 0 : type - 1, 0, sq, king, ~uint64_t(0));
}

inline int64_t Binomial(int64_t n, int k) {
  if (n < k) return 0;
  int64_t r = 1;
  for (int i = 0; i < k; i++) r = r * (n - i) / (i + 1);
  return r;
}

inline SmallRule* BuildSmallRule() {
  SmallRule* r = new SmallRule();
  for (int t = 0; t < 6; t++) {
    for (int k = 0; k < 64; k++) {
      int n = 0;
      for (int s = 0; s < 64; s++) {
        r->below[t][k][s] = n;
        r->allowed[t][k][s] = AllowedBeside(t, k, s);
        n += r->allowed[t][k][s];
      }
      r->count[t][k] = n;
    }
  }
  for (int pawns = 0; pawns < 2; pawns++) {
    for (int f = 0; f < 64; f++) {
      for (int s = 0; s < 64; s++) {
        r->pair[pawns][f][s] = -1;
        if (std::abs(File(f) - File(s)) <= 1 && std::abs(Rank(f) - Rank(s)) <= 1) continue;
        bool triangle = File(f) < 4 && Rank(f) <= File(f);
        bool ok = pawns ? File(f) < 4 : triangle && (Rank(f) != File(f) || File(s) >= Rank(s));
        if (!ok) continue;
        r->pair[pawns][f][s] = static_cast<int>(r->pairs[pawns].size());
        r->pairs[pawns].push_back({f, s});
      }
    }
    // Running sums over the pairs of the ways to place one, two or three groups; like men
    // are placed as a set.
    for (int t1 = 0; t1 < 6; t1++) {
      for (int t2 = 0; t2 <= t1; t2++) {
        for (int t3 = 0; t3 <= t2; t3++) {
          int64_t one = 0, two = 0, three = 0;
          for (size_t i = 0; i <= r->pairs[pawns].size(); i++) {
            if (t2 == 0 && t3 == 0) r->offsets1[pawns][t1].push_back(one);
            if (t3 == 0) r->offsets2[pawns][t1][t2].push_back(two);
            r->offsets3[pawns][t1][t2][t3].push_back(three);
            if (i == r->pairs[pawns].size()) break;
            auto [f, s] = r->pairs[pawns][i];
            int64_t r1 = r->count[t1][s] - r->allowed[t1][s][f];
            int64_t r2 = r->count[t2][s] - r->allowed[t2][s][f];
            int64_t r3 = r->count[t3][s] - r->allowed[t3][s][f];
            one += r1;
            two += t1 == t2 ? Binomial(r1, 2) : r1 * r2;
            if (t1 == t3) three += Binomial(r1, 3);
            else if (t1 == t2) three += Binomial(r1, 2) * r3;
            else if (t2 == t3) three += r1 * Binomial(r2, 2);
            else three += r1 * r2 * r3;
          }
        }
      }
    }
  }
  return r;
}

inline const SmallRule& Rule() {
  static const SmallRule* rule = BuildSmallRule();
  return *rule;
}

// Index of a legal position of rows 1-35 by the rule, with flip 0. ep is 127 or the en-passant
// square of a position where the side to move can take en passant.
// A list of at most eight, so that the exhaustive checks allocate nothing per position.
template <typename T>
struct FewOf {
  T v[8] = {};
  size_t n = 0;
  void push_back(const T& x) { v[n++] = x; }
  size_t size() const { return n; }
  bool empty() const { return n == 0; }
  T& operator[](size_t i) { return v[i]; }
  const T& back() const { return v[n - 1]; }
  T* begin() { return v; }
  T* end() { return v + n; }
  const T* begin() const { return v; }
  const T* end() const { return v + n; }
};

inline uint64_t SmallRuleIndex(const std::vector<Man>& board, int mover, int ep) {
  const SmallRule& r = Rule();
  FewOf<Man> men;
  for (const Man& m : board) men.push_back(m);
  bool pawns = false;
  int king[2] = {-1, -1};
  for (const Man& m : men) {
    pawns |= m.kind == 0;
    if (m.kind == 5) king[m.colour] = m.sq;
  }
  // Normalise: files mirrored with pawns; without pawns the side-to-move king into its
  // quadrant's corner triangle, the board reflected in the diagonal unless already in place.
  int k = king[mover];
  int g = File(k) >= 4 ? 1 : 0;
  if (!pawns && Rank(k) >= 4) g |= 2;
  for (Man& m : men) m.sq = Symmetry(m.sq, g);
  if (ep != 127) ep = Symmetry(ep, g);
  if (!pawns) {
    int sk = Symmetry(king[mover], g), ok = Symmetry(king[1 - mover], g);
    bool keep = File(sk) < 4 && Rank(sk) <= File(sk) && (File(sk) != Rank(sk) || File(ok) >= Rank(ok));
    if (!keep) {
      for (Man& m : men) m.sq = Symmetry(m.sq, 4);
    }
  }
  FewOf<Man> stm_men, other_men, placed, free_men;
  for (const Man& m : men) {
    if (m.kind == 5) king[m.colour] = m.sq;
    else (m.colour == mover ? stm_men : other_men).push_back(m);
  }
  auto heavier_first = [](const Man& x, const Man& y) { return x.kind > y.kind; };
  std::stable_sort(stm_men.begin(), stm_men.end(), heavier_first);
  std::stable_sort(other_men.begin(), other_men.end(), heavier_first);
  // Placement types: the side to move's men as pawn 1 .. queen 5; for a lone king the other
  // side's pawns as type 0.
  FewOf<int> types;
  if (!stm_men.empty()) {
    placed = stm_men;
    free_men = other_men;
    for (const Man& m : placed) types.push_back(m.kind + 1);
  } else {
    for (const Man& m : other_men) {
      if (pawns && m.kind == 0) {
        placed.push_back(m);
        types.push_back(0);
      } else {
        free_men.push_back(m);
      }
    }
  }

  if (ep != 127) {
    // kpkp: the side to move's pawn takes toward the a-file from e - 7 (White) or e + 9 (Black).
    int s = stm_men[0].sq;
    int toward_a = mover == 0 ? ep - 7 : ep + 9;
    int c = s == toward_a ? File(s) - 1 : File(s) + 7;
    return 3838208 + uint64_t(r.pair[1][king[mover]][king[1 - mover]]) * 14 + uint64_t(c);
  }

  // Black to move turns the board for the king pair and the placed men when pawns are placed.
  bool turned = mover == 1 && !types.empty() && types.back() <= 1;
  auto T = [&](int sq) { return turned ? Symmetry(sq, 2) : sq; };
  int first = T(king[mover]), second = T(king[1 - mover]);
  int64_t P = r.pair[pawns][first][second];
  int64_t V = P;
  if (!placed.empty()) {
    FewOf<int64_t> p;
    for (size_t i = 0; i < placed.size(); i++) {
      int t = types[i], sq = T(placed[i].sq);
      p.push_back(r.below[t][second][sq] - (r.allowed[t][second][first] && first < sq ? 1 : 0));
    }
    if (placed.size() == 1) {
      V = r.offsets1[pawns][types[0]][size_t(P)] + p[0];
    } else if (types[0] == types[1]) {
      V = r.offsets2[pawns][types[0]][types[1]][size_t(P)] + std::min(p[0], p[1]) +
          Binomial(std::max(p[0], p[1]), 2);
    } else {
      int64_t lower_range = r.count[types[1]][second] - r.allowed[types[1]][second][first];
      V = r.offsets2[pawns][types[0]][types[1]][size_t(P)] + p[0] * lower_range + p[1];
    }
  }
  // Free men on normalised squares, group by group: pieces counted against every man counted
  // before them, pawns against pawns only; like men not against each other.
  FewOf<int> counted, counted_pawns;
  counted.push_back(king[0]);
  counted.push_back(king[1]);
  for (const Man& m : placed) {
    counted.push_back(m.sq);
    if (m.kind == 0) counted_pawns.push_back(m.sq);
  }
  uint64_t R = 1, f = 0;
  for (size_t i = 0; i < free_men.size();) {
    size_t j = i;
    while (j < free_men.size() && free_men[j].kind == free_men[i].kind) j++;
    bool pawn = free_men[i].kind == 0;
    const FewOf<int>& against = pawn ? counted_pawns : counted;
    int64_t range = pawn ? 48 - int64_t(against.size()) : 64 - int64_t(against.size());
    FewOf<int64_t> q;
    for (size_t m = i; m < j; m++) {
      int s = free_men[m].sq, lower = 0;
      for (int c : against) lower += c < s;
      q.push_back(pawn ? s - 8 - lower : s - lower);
    }
    int64_t group = q[0];
    if (q.size() == 2) {
      group = std::min(q[0], q[1]) + Binomial(std::max(q[0], q[1]), 2);
      range = Binomial(range, 2);
    }
    f = f * uint64_t(range) + uint64_t(group);
    R *= uint64_t(range);
    for (size_t m = i; m < j; m++) {
      counted.push_back(free_men[m].sq);
      if (pawn) counted_pawns.push_back(free_men[m].sq);
    }
    i = j;
  }
  return uint64_t(V) * R + f;
}

}  // namespace egtb_ref
