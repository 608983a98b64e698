// Helpers shared by the evaluation files.
#pragma once

#include <cstdlib>

#include "engine/engine.h"

// +1 for White, -1 for Black: every term is added with the sign of the side it scores.
inline int SideSign(int side) { return side ? 1 : -1; }

inline int FileDistance(int a, int b) { return abs(FileOf(a) - FileOf(b)); }
inline int RankDistance(int a, int b) { return abs(RankOf(a) - RankOf(b)); }
inline int ChebyshevDistance(int a, int b) {
  const int f = FileDistance(a, b), r = RankDistance(a, b);
  return f > r ? f : r;
}

// Rank counted from the side's own first rank (0) to its promotion rank (7).
inline int RelativeRank(int side, int square) {
  return side ? RankOf(square) : 7 - RankOf(square);
}
// A square named from White's side, seen from the side's own side (c2 is c7 for Black).
inline int SideSquare(int side, int square) { return side ? square : square ^ 56; }
// The square in front of a square, seen from the side.
inline int SquareAhead(int side, int square) { return side ? square + 8 : square - 8; }

// Mobility classes: rings from the edge (0) to the four centre squares (3), and file pairs
// from the a/h-files (0) to the d/e-files (3).
inline int SquareRing(int square) {
  const int f = FileOf(square), r = RankOf(square);
  int m = f < 7 - f ? f : 7 - f;
  if (r < m) m = r;
  if (7 - r < m) m = 7 - r;
  return m;
}
inline int FilePair(int square) {
  const int f = FileOf(square);
  return f < 7 - f ? f : 7 - f;
}

inline bitboard Occupied(const position_record& p) {
  return p.side_bitboards[kWhite][0] | p.side_bitboards[kBlack][0];
}
