// Independent reference for the pawnless index functions of three to six men, worked out from
// the board rules with the tables of egtb_reference.h: the index of a legal position, the
// indices that one king pair owns, and a brute force over the positions of one king pair.
#pragma once

#include <cstdint>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "egtb/egtb.h"
#include "tests/unit/egtb_reference.h"

namespace egtb_ref {

// The members (row, side to move) of the pawnless five- and six-man rows: 47-110 and 111-145
// without pawns, 146-200 and 266-345.
inline std::vector<std::pair<int, int>> PawnlessMembers() {
  std::vector<std::pair<int, int>> members;
  for (int row = 36; row <= EGTB_ROWS; row++) {
    const std::string name = egtb_table[row].table_name;
    if (name.size() < 5 || name.find('p') != std::string::npos) continue;
    members.push_back({row, 0});
    members.push_back({row, 1});
  }
  return members;
}

// A run of like men of one side: kind 1-4 (knight..queen) and how many.
struct Run {
  int kind;
  int size;
};

// The runs of a side's pieces, heaviest first.
inline FewOf<Run> RunsOf(FewOf<Man> men) {
  std::stable_sort(men.begin(), men.end(),
                   [](const Man& x, const Man& y) { return x.kind > y.kind; });
  FewOf<Run> runs;
  for (const Man& m : men) {
    if (!runs.empty() && runs.back().kind == m.kind) runs[runs.size() - 1].size++;
    else runs.push_back(Run{m.kind, 1});
  }
  return runs;
}

// What a member's index is made of, from its row name and side to move: the placed types in
// descending order and the range R of the free part.
struct PawnlessShape {
  FewOf<int> placed_types;  // placement types 2-5
  uint64_t free_range = 1;
};

inline PawnlessShape ShapeOf(const std::string& name, int mover) {
  size_t second_king = name.find('k', 1);
  std::string side[2] = {name.substr(1, second_king - 1), name.substr(second_king + 1)};
  PawnlessShape shape;
  for (char c : side[mover]) shape.placed_types.push_back(Kind(c) + 1);
  std::sort(shape.placed_types.begin(), shape.placed_types.end(), std::greater<int>());
  int squares = 64 - 2 - int(side[mover].size());
  // Singles take one square each before the like run; the range does not depend on the order.
  FewOf<Man> other;
  for (char c : side[1 - mover]) other.push_back(Man{Kind(c), 1 - mover, 0});
  for (const Run& run : RunsOf(other)) {
    if (run.size == 1) shape.free_range *= uint64_t(squares--);
  }
  for (const Run& run : RunsOf(other)) {
    if (run.size > 1) shape.free_range *= uint64_t(Binomial(squares, run.size));
  }
  return shape;
}

inline const std::vector<int64_t>& PairOffsetsOf(const PawnlessShape& shape) {
  const SmallRule& r = Rule();
  const FewOf<int>& t = shape.placed_types;
  if (t.size() == 1) return r.offsets1[0][t.v[0]];
  if (t.size() == 2) return r.offsets2[0][t.v[0]][t.v[1]];
  return r.offsets3[0][t.v[0]][t.v[1]][t.v[2]];
}

// The indices [first, last) that the positions of king pair P take.
inline std::pair<uint64_t, uint64_t> PairSpan(const PawnlessShape& shape, int P) {
  const uint64_t R = shape.free_range;
  if (shape.placed_types.empty()) return {uint64_t(P) * R, uint64_t(P + 1) * R};
  const std::vector<int64_t>& off = PairOffsetsOf(shape);
  return {uint64_t(off[size_t(P)]) * R, uint64_t(off[size_t(P) + 1]) * R};
}

// Index of a legal pawnless position by the rule: the side to move's king into a1-d1-d4 (and,
// on the diagonal, the other king on or below it); its pieces placed beside the other king, the
// larger and then the heavier run the more significant; the other side's pieces numbered on the
// squares left, single pieces heaviest first and then the like run, and combined heaviest first.
inline uint64_t PawnlessRuleIndex(const std::vector<Man>& board, int mover) {
  const SmallRule& r = Rule();
  FewOf<Man> men;
  for (const Man& m : board) men.push_back(m);
  int king[2] = {-1, -1};
  for (const Man& m : men) {
    if (m.kind == 5) king[m.colour] = m.sq;
  }
  int g = (File(king[mover]) >= 4 ? 1 : 0) | (Rank(king[mover]) >= 4 ? 2 : 0);
  for (Man& m : men) m.sq = Symmetry(m.sq, g);
  for (const Man& m : men) {
    if (m.kind == 5) king[m.colour] = m.sq;
  }
  int sk = king[mover], ok = king[1 - mover];
  bool below_diagonal = Rank(sk) < File(sk) || (Rank(sk) == File(sk) && Rank(ok) <= File(ok));
  if (File(sk) >= 4 || !below_diagonal) {
    for (Man& m : men) m.sq = Symmetry(m.sq, 4);
    king[0] = Symmetry(king[0], 4);
    king[1] = Symmetry(king[1], 4);
  }
  const int first = king[mover], second = king[1 - mover];
  const int P = r.pair[0][first][second];

  FewOf<Man> own, theirs;
  for (const Man& m : men) {
    if (m.kind != 5) (m.colour == mover ? own : theirs).push_back(m);
  }
  auto squares_of = [](const FewOf<Man>& side, int kind) {
    FewOf<int> sq;
    for (const Man& m : side) {
      if (m.kind == kind) sq.push_back(m.sq);
    }
    std::sort(sq.begin(), sq.end());
    return sq;
  };

  // Placed runs: larger first, then heavier.
  FewOf<Run> placed = RunsOf(own);
  std::stable_sort(placed.begin(), placed.end(),
                   [](const Run& x, const Run& y) { return x.size > y.size; });
  PawnlessShape shape;
  for (const Man& m : own) shape.placed_types.push_back(m.kind + 1);
  std::sort(shape.placed_types.begin(), shape.placed_types.end(), std::greater<int>());
  int64_t V = P;
  if (!placed.empty()) {
    int64_t G = 0;
    for (const Run& run : placed) {
      int t = run.kind + 1;
      int64_t range = r.count[t][second] - r.allowed[t][second][first];
      int64_t number = 0, k = 1;
      for (int sq : squares_of(own, run.kind)) {
        int64_t p = r.below[t][second][sq] - (r.allowed[t][second][first] && first < sq ? 1 : 0);
        number += Binomial(p, int(k++));
      }
      G = G * Binomial(range, run.size) + number;
    }
    V = PairOffsetsOf(shape)[size_t(P)] + G;
  }

  // Free runs: numbered singles (heaviest first) then the like run; combined heaviest first.
  FewOf<int> counted;
  counted.push_back(first);
  counted.push_back(second);
  for (const Man& m : own) counted.push_back(m.sq);
  FewOf<Run> runs = RunsOf(theirs), order;
  for (const Run& run : runs) {
    if (run.size == 1) order.push_back(run);
  }
  for (const Run& run : runs) {
    if (run.size > 1) order.push_back(run);
  }
  int64_t number[5] = {}, range[5] = {};  // by kind
  for (const Run& run : order) {
    FewOf<int> sq = squares_of(theirs, run.kind);
    int64_t k = 1;
    range[run.kind] = Binomial(64 - int64_t(counted.size()), run.size);
    for (int s : sq) {
      int lower = 0;
      for (int c : counted) lower += c < s;
      number[run.kind] += Binomial(s - lower, int(k++));
    }
    for (int s : sq) counted.push_back(s);
  }
  uint64_t R = 1, f = 0;
  for (const Run& run : runs) {
    f = f * uint64_t(range[run.kind]) + uint64_t(number[run.kind]);
    R *= uint64_t(range[run.kind]);
  }
  return uint64_t(V) * R + f;
}

// PawnlessRuleIndex in the form of the family table's rules (no en-passant square here).
inline uint64_t PawnlessRule(const std::vector<Man>& men, int mover, int /*ep*/) {
  return PawnlessRuleIndex(men, mover);
}

struct PairReport {
  uint64_t legal = 0;         // legal positions of the king pair
  uint64_t top = 0;           // largest index among them, plus one
  uint64_t rejected = 0;      // given the invalid index or one at or above entries
  uint64_t shared = 0;        // an index that another position of the pair has too
  uint64_t rule_faults = 0;   // the index differs from PawnlessRuleIndex
  uint64_t out_of_span = 0;   // the index lies outside the pair's own indices
  uint64_t flip_faults = 0;   // the board turned with flip 1 gave another index
  std::string first_fault;
  void Add(const PairReport& o) {
    legal += o.legal, top = std::max(top, o.top), rejected += o.rejected, shared += o.shared;
    rule_faults += o.rule_faults, out_of_span += o.out_of_span, flip_faults += o.flip_faults;
    if (first_fault.empty()) first_fault = o.first_fault;
  }
};

// Every legal position of a pawnless row and side whose kings stand on the normalised squares
// first (side to move) and second, its other men on squares from lowest up. Every such position
// is the only one of its images with these king squares, so no two of them may share an index.
inline PairReport CheckPawnlessPair(int row, int mover, int first, int second, int lowest = 0) {
  const EGTBDescriptor& d = egtb_table[row];
  const std::string name = d.table_name;
  const EGTBIndexFn fn = d.index_fn[mover];
  const PawnlessShape shape = ShapeOf(name, mover);
  const int P = Rule().pair[0][first][second];
  PairReport report;
  if (P < 0) return report;
  const auto span = PairSpan(shape, P);
  std::vector<uint64_t> seen((span.second - span.first + 63) / 64, 0);

  std::vector<Man> men{{5, 0, mover == 0 ? first : second}, {5, 1, mover == 0 ? second : first}};
  size_t second_king = name.find('k', 1);
  for (size_t i = 1; i < name.size(); i++) {
    if (i != second_king) men.push_back(Man{Kind(name[i]), i < second_king ? 0 : 1, 0});
  }
  const int n = int(men.size());
  // Like men follow one another in the name; each takes a square above the one before it.
  auto like_previous = [&](int i) {
    return i > 2 && men[i].kind == men[i - 1].kind && men[i].colour == men[i - 1].colour;
  };
  auto visit = [&] {
    if (!Legal(men, mover)) return;
    EGTBSquareList a, b;
    ToLists(men, a, b);
    const uint64_t index = fn(a, b, EGTB_NO_EN_PASSANT, 0);
    report.legal++;
    EGTBSquareList ta, tb;
    for (int i = 0; i < 16; i++) ta[i] = a[i] ^ 56, tb[i] = b[i] ^ 56;
    if (fn(ta, tb, EGTB_NO_EN_PASSANT, 1) != index) report.flip_faults++;
    auto fault = [&](uint64_t& count, const char* what) {
      count++;
      if (!report.first_fault.empty()) return;
      report.first_fault = std::string(what) + " " + name + (mover ? " btm:" : " wtm:");
      for (const Man& m : men) {
        report.first_fault +=
            " " + std::to_string(m.colour) + "pnbrqk"[m.kind] + std::to_string(m.sq);
      }
      report.first_fault += " index " + std::to_string(index);
    };
    if (index != PawnlessRuleIndex(men, mover)) fault(report.rule_faults, "rule");
    if (index >= d.entries[mover]) {
      fault(report.rejected, "rejected");
      return;
    }
    report.top = std::max(report.top, index + 1);
    if (index < span.first || index >= span.second) {
      fault(report.out_of_span, "outside its king pair");
      return;
    }
    uint64_t bit = index - span.first;
    if (seen[bit / 64] >> (bit % 64) & 1) fault(report.shared, "shared");
    seen[bit / 64] |= uint64_t(1) << (bit % 64);
  };
  // Every square for each man in turn, like men in ascending order.
  struct Placer {
    std::vector<Man>& men;
    int n, lowest;
    decltype(like_previous)& like;
    decltype(visit)& leaf;
    void Place(int level, uint64_t occupied) {
      if (level == n) {
        leaf();
        return;
      }
      for (int s = like(level) ? men[size_t(level) - 1].sq + 1 : lowest; s < 64; s++) {
        if (occupied >> s & 1) continue;
        men[size_t(level)].sq = s;
        Place(level + 1, occupied | uint64_t(1) << s);
      }
    }
  } placer{men, n, lowest, like_previous, visit};
  placer.Place(2, (uint64_t(1) << first) | (uint64_t(1) << second));
  return report;
}

}  // namespace egtb_ref
