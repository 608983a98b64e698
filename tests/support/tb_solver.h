// A retrograde solver of the three-man tables with a queen, a rook or a pawn, for the tests and
// the benchmark, written from the rules of chess alone: its own move rules and its own index
// (side to move, white king, black king, the man: 2 x 64 x 64 x 64), sharing no code with the
// engine or the tablebase code. White has the man. Values are distances to mate in plies under
// best play, found level by level from the mates backward; a promotion leaves the table for the
// queen or rook table solved before (a bishop or knight promotion is a draw), and the capture of
// the man leaves two kings, a draw.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace tb_solver {

enum Man { kQueen, kRook, kPawn };

constexpr int kPositions = 2 * 64 * 64 * 64;
// Byte values as the table files store them.
constexpr int8_t kDraw = 0;
constexpr int8_t kNotLegal = 127;

inline int At(int stm, int wk, int bk, int man) { return ((stm * 64 + wk) * 64 + bk) * 64 + man; }
inline int FileOf(int sq) { return sq & 7; }
inline int RankOf(int sq) { return sq >> 3; }
inline bool Near(int a, int b) {
  return std::abs(FileOf(a) - FileOf(b)) <= 1 && std::abs(RankOf(a) - RankOf(b)) <= 1;
}
// The square one step (df, dr) from sq, or -1 off the board.
inline int Step(int sq, int df, int dr) {
  const int f = FileOf(sq) + df, r = RankOf(sq) + dr;
  return f < 0 || f > 7 || r < 0 || r > 7 ? -1 : r * 8 + f;
}

constexpr int kDirections[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};

// Does the white man on from attack target, with only blocker (besides target) in the way?
inline bool ManAttacks(Man man, int from, int target, int blocker) {
  if (man == kPawn) {
    return RankOf(target) == RankOf(from) + 1 && std::abs(FileOf(target) - FileOf(from)) == 1;
  }
  // The first four directions are the rook's.
  for (int d = 0; d < (man == kRook ? 4 : 8); d++) {
    for (int s = Step(from, kDirections[d][0], kDirections[d][1]); s >= 0;
         s = Step(s, kDirections[d][0], kDirections[d][1])) {
      if (s == target) return true;
      if (s == blocker) break;
    }
  }
  return false;
}

// One solved table: for every position of the solver's index, the byte that a table file
// stores (kNotLegal for positions that cannot occur), and the longest wins in moves.
struct Solved {
  Man man;
  std::vector<int8_t> bytes;
  int longest_win[2] = {0, 0};
  int8_t Byte(int stm, int wk, int bk, int sq) const { return bytes[size_t(At(stm, wk, bk, sq))]; }
};

inline bool Legal(Man man, int stm, int wk, int bk, int sq) {
  if (wk == bk || wk == sq || bk == sq || Near(wk, bk)) return false;
  if (man == kPawn && (RankOf(sq) == 0 || RankOf(sq) == 7)) return false;
  // With White to move the black king may not stand in check.
  return stm == 1 || !ManAttacks(man, sq, bk, wk);
}

// A move's outcome: a position in the table, or a value outside it (plies, sign for the side
// that moved into it: the side to move there).
struct Outcome {
  int child;     // position in the table, or -1
  int8_t state;  // outside: 0 draw, 1 the side to move there wins, 2 it loses
  int plies;
};

// The moves of a legal position, each as its outcome; a pawn's promotions are valued from the
// solved queen and rook tables.
template <typename Visit>
void ForEachMove(Man man, int stm, int wk, int bk, int sq, const Solved* queen, const Solved* rook,
                 Visit visit) {
  if (stm == 0) {
    for (const auto& d : kDirections) {
      const int t = Step(wk, d[0], d[1]);
      if (t >= 0 && t != sq && !Near(t, bk)) visit(Outcome{At(1, t, bk, sq), 0, 0});
    }
    if (man == kPawn) {
      const int t = sq + 8;
      if (t == wk || t == bk) return;
      if (RankOf(t) == 7) {
        for (const Solved* table : {queen, rook}) {
          const int8_t b = table->Byte(1, wk, bk, t);
          if (b == kDraw) visit(Outcome{-1, 0, 0});
          else if (b > 0) visit(Outcome{-1, 1, 2 * (127 - b) - 1});
          else visit(Outcome{-1, 2, 2 * (b + 126)});
        }
        visit(Outcome{-1, 0, 0});  // bishop or knight: no mate is possible
        return;
      }
      visit(Outcome{At(1, wk, bk, t), 0, 0});
      if (RankOf(sq) == 1 && t + 8 != wk && t + 8 != bk) visit(Outcome{At(1, wk, bk, t + 8), 0, 0});
      return;
    }
    for (int d = 0; d < (man == kRook ? 4 : 8); d++) {
      for (int t = Step(sq, kDirections[d][0], kDirections[d][1]); t >= 0 && t != wk && t != bk;
           t = Step(t, kDirections[d][0], kDirections[d][1]))
        visit(Outcome{At(1, wk, bk, t), 0, 0});
    }
    return;
  }
  for (const auto& d : kDirections) {
    const int t = Step(bk, d[0], d[1]);
    if (t < 0 || Near(t, wk)) continue;
    if (t == sq) {
      visit(Outcome{-1, 0, 0});  // the man taken: two kings
    } else if (!ManAttacks(man, sq, t, wk)) {
      visit(Outcome{At(0, wk, t, sq), 0, 0});
    }
  }
}

inline Solved Solve(Man man, const Solved* queen = nullptr, const Solved* rook = nullptr) {
  enum : uint8_t { kUnknown, kWin, kLoss, kDrawn, kIllegal };
  std::vector<uint8_t> state(kPositions, kIllegal);
  std::vector<int16_t> plies(kPositions, 0), longest_loss(kPositions, -1);
  std::vector<int32_t> remaining(kPositions, 0), parents_at(kPositions + 1, 0);
  std::vector<uint8_t> cannot_lose(kPositions, 0);
  std::vector<std::vector<int32_t>> levels(1);
  auto schedule = [&](int level, int i) {
    if (size_t(level) >= levels.size()) levels.resize(size_t(level) + 1);
    levels[size_t(level)].push_back(i);
  };
  auto each_legal = [&](auto body) {
    for (int stm = 0; stm < 2; stm++)
      for (int wk = 0; wk < 64; wk++)
        for (int bk = 0; bk < 64; bk++)
          for (int sq = 0; sq < 64; sq++)
            if (Legal(man, stm, wk, bk, sq)) body(stm, wk, bk, sq, At(stm, wk, bk, sq));
  };

  // Moves: in-table moves counted per position and per child, moves out of the table valued.
  each_legal([&](int stm, int wk, int bk, int sq, int i) {
    state[size_t(i)] = kUnknown;
    int moves = 0, best_win = 1 << 30;
    ForEachMove(man, stm, wk, bk, sq, queen, rook, [&](const Outcome& o) {
      moves++;
      if (o.child >= 0) {
        remaining[size_t(i)]++;
        parents_at[size_t(o.child) + 1]++;
      } else if (o.state == 0) {
        cannot_lose[size_t(i)] = 1;
      } else if (o.state == 2) {
        best_win = std::min(best_win, o.plies + 1);
      } else {
        longest_loss[size_t(i)] = int16_t(std::max<int>(longest_loss[size_t(i)], o.plies + 1));
      }
    });
    if (moves == 0) {
      const bool check = stm == 1 && ManAttacks(man, sq, bk, wk);
      if (check) schedule(0, i);
      else state[size_t(i)] = kDrawn;
      return;
    }
    if (best_win < (1 << 30)) {
      schedule(best_win, i);
      cannot_lose[size_t(i)] = 1;
    }
    if (remaining[size_t(i)] == 0 && !cannot_lose[size_t(i)]) schedule(longest_loss[size_t(i)], i);
  });
  for (int i = 0; i < kPositions; i++) parents_at[size_t(i) + 1] += parents_at[size_t(i)];
  std::vector<int32_t> parents(static_cast<size_t>(parents_at[kPositions]));
  std::vector<int32_t> fill(parents_at.begin(), parents_at.end() - 1);
  each_legal([&](int stm, int wk, int bk, int sq, int i) {
    ForEachMove(man, stm, wk, bk, sq, queen, rook, [&](const Outcome& o) {
      if (o.child >= 0) parents[size_t(fill[size_t(o.child)]++)] = i;
    });
  });

  // Level by level: a win at an odd number of plies, a loss at an even one. A position one move
  // before a loss wins one ply later; one whose every move reaches a win loses one ply after the
  // longest of them.
  for (size_t level = 0; level < levels.size(); level++) {
    for (size_t n = 0; n < levels[level].size(); n++) {
      const int i = levels[level][n];
      if (state[size_t(i)] != kUnknown) continue;
      const bool win = level % 2 == 1;
      state[size_t(i)] = win ? kWin : kLoss;
      plies[size_t(i)] = int16_t(level);
      for (int32_t p = parents_at[size_t(i)]; p < parents_at[size_t(i) + 1]; p++) {
        const int q = parents[size_t(p)];
        if (state[size_t(q)] != kUnknown) continue;
        if (!win) {
          schedule(int(level) + 1, q);
          continue;
        }
        longest_loss[size_t(q)] = int16_t(std::max<int>(longest_loss[size_t(q)], int(level) + 1));
        if (--remaining[size_t(q)] == 0 && !cannot_lose[size_t(q)])
          schedule(longest_loss[size_t(q)], q);
      }
    }
  }

  Solved solved;
  solved.man = man;
  solved.bytes.assign(kPositions, kNotLegal);
  for (int i = 0; i < kPositions; i++) {
    const int stm = i / (64 * 64 * 64);
    switch (state[size_t(i)]) {
      case kWin: {
        const int moves = (plies[size_t(i)] + 1) / 2;
        solved.bytes[size_t(i)] = int8_t(127 - moves);
        solved.longest_win[stm] = std::max(solved.longest_win[stm], moves);
        break;
      }
      case kLoss:
        solved.bytes[size_t(i)] = int8_t(plies[size_t(i)] / 2 - 126);
        break;
      case kIllegal:
        break;
      default:
        solved.bytes[size_t(i)] = kDraw;
    }
  }
  return solved;
}

// The three tables: the queen and the rook table first, which the pawn's promotions lead into.
struct ThreeMan {
  Solved kqk, krk, kpk;
};

inline const ThreeMan& SolvedTables() {
  static const ThreeMan* tables = [] {
    ThreeMan* t = new ThreeMan;
    t->kqk = Solve(kQueen);
    t->krk = Solve(kRook);
    t->kpk = Solve(kPawn, &t->kqk, &t->krk);
    return t;
  }();
  return *tables;
}

}  // namespace tb_solver
