// Independent reference for the tablebase index tests: square lists from text, legality of a
// position by plain board rules, and the board symmetries under which two positions may share
// an index. Shared by the unit and the slow exhaustive tests.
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
inline uint32_t CanonicalKey(const std::vector<Man>& men, int ep, bool pawns) {
  uint32_t best = ~0u;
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
    uint32_t key = ep == 127 ? 64 : static_cast<uint32_t>(Symmetry(ep, g));
    for (size_t i = 0; i < men.size(); i++) key = key * 64 + static_cast<uint32_t>(sq[i]);
    best = std::min(best, key);
  }
  return best;
}

struct MemberReport {
  uint64_t legal = 0;      // legal positions indexed (en-passant ones included)
  uint64_t top = 0;        // largest index of a legal position, plus one
  uint64_t rejected = 0;   // legal positions given an invalid index or one at or above entries
  uint64_t shared = 0;     // indices shared by positions that are no images of each other
  uint64_t flip_faults = 0;  // flip 1 with the board turned gave another index
  std::string first_fault;
};

// Indexes every legal position of one row and side and checks the indices against the
// catalogue's entries and each other.
inline MemberReport CheckMember(int row, int side) {
  const EGTBDescriptor& d = egtb_table[row];
  EGTBIndexFn fn = d.index_fn[side];
  uint64_t entries = d.entries[side];
  std::vector<Man> men{{5, 0, 0}, {5, 1, 0}};
  std::string name = d.table_name;
  size_t second_king = name.find('k', 1);
  for (size_t i = 1; i < name.size(); i++) {
    if (i != second_king) men.push_back(Man{Kind(name[i]), i < second_king ? 0 : 1, 0});
  }
  // Role order for like-men runs: sort the men of each side by kind.
  std::stable_sort(men.begin(), men.end(),
                   [](const Man& x, const Man& y) { return x.colour != y.colour ? x.colour < y.colour : x.kind > y.kind; });
  bool pawns = name.find('p') != std::string::npos;
  std::vector<uint32_t> seen(entries, 0);
  MemberReport report;
  auto record = [&](int ep) {
    EGTBSquareList a, b;
    ToLists(men, a, b);
    uint64_t index = fn(a, b, ep, 0);
    report.legal++;
    EGTBSquareList ta, tb;
    for (int i = 0; i < 16; i++) ta[i] = a[i] ^ 56, tb[i] = b[i] ^ 56;
    if (fn(ta, tb, ep == 127 ? ep : ep ^ 56, 1) != index) report.flip_faults++;
    auto describe = [&](const char* what) {
      if (!report.first_fault.empty()) return;
      report.first_fault = std::string(what) + " " + name + (side ? " btm:" : " wtm:");
      for (const Man& m : men) report.first_fault += " " + std::to_string(m.colour) + "pnbrqk"[m.kind] + std::to_string(m.sq);
      report.first_fault += " ep " + std::to_string(ep) + " index " + std::to_string(index);
    };
    if (index >= entries) {
      report.rejected++;
      describe("rejected");
      return;
    }
    report.top = std::max(report.top, index + 1);
    uint32_t key = CanonicalKey(men, ep, pawns) + 1;
    if (seen[index] == 0) {
      seen[index] = key;
    } else if (seen[index] != key) {
      report.shared++;
      describe("shared");
    }
  };
  // Every placement of the men, squares distinct.
  const int n = static_cast<int>(men.size());
  std::vector<int> at(n, -1);
  int level = 0;
  uint64_t occupied = 0;
  while (level >= 0) {
    if (at[level] >= 0) occupied &= ~(uint64_t(1) << at[level]);
    do {
      at[level]++;
    } while (at[level] < 64 && (occupied & (uint64_t(1) << at[level])));
    if (at[level] >= 64) {
      at[level] = -1;
      level--;
      continue;
    }
    occupied |= uint64_t(1) << at[level];
    men[level].sq = at[level];
    if (level + 1 < n) {
      level++;
      continue;
    }
    if (!Legal(men, side)) continue;
    record(127);
    // With a pawn on each side: the same position right after the other side's double step,
    // when a pawn of the side to move stands beside the pawn that stepped.
    for (const Man& stepped : men) {
      if (stepped.kind != 0 || stepped.colour == side) continue;
      int dir = stepped.colour == 0 ? 8 : -8;  // its direction of travel
      if (Rank(stepped.sq) != (stepped.colour == 0 ? 3 : 4)) continue;
      int passed = stepped.sq - dir, from = stepped.sq - 2 * dir;
      if (occupied & ((uint64_t(1) << passed) | (uint64_t(1) << from))) continue;
      bool capture = false;
      for (const Man& m : men) {
        if (m.kind == 0 && m.colour == side && Rank(m.sq) == Rank(stepped.sq) &&
            std::abs(File(m.sq) - File(stepped.sq)) == 1) {
          capture = true;
        }
      }
      if (capture) record(passed);
    }
  }
  return report;
}

}  // namespace egtb_ref
