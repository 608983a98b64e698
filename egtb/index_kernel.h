// Shared parts of the index rules of every table family: reading and checking the square lists,
// normalising squares, king pairs, placement numbers, group numbers and free-square numbers.
// A family describes each member (row and side) by a constexpr record and turns it into its
// two named entry points through its rule template; see index_small.cpp.
#pragma once

#include <cstdint>

#include "egtb/egtb.h"

// One man read from a square list: its placement type (0-5), which list (0 the side named
// first, 1 the other) and its slot.
struct EGTBMan {
  int8_t type;
  int8_t list;
  int8_t slot;
};

// The men a table name gives one side, most valuable first, as placement types.
struct EGTBSideMen {
  int8_t count;
  int8_t type[4];
};

// The two sides' men of a row name such as "kbnkp".
struct EGTBRowMen {
  EGTBSideMen side[2];
  bool pawns;
};

constexpr int8_t EGTBTypeOfLetter(char c) {
  return c == 'q' ? EGTB_QUEEN : c == 'r' ? EGTB_ROOK : c == 'b' ? EGTB_BISHOP
       : c == 'n' ? EGTB_KNIGHT : EGTB_PAWN;
}

constexpr EGTBRowMen EGTBParseRowName(const char* name) {
  EGTBRowMen men{};
  int32_t side = 0;
  for (const char* c = name + 1; *c != '\0'; c++) {
    if (*c == 'k') {
      side = 1;
      continue;
    }
    EGTBSideMen& s = men.side[side];
    s.type[s.count++] = EGTBTypeOfLetter(*c);
    if (*c == 'p') men.pawns = true;
  }
  return men;
}

// Slot of the k-th man of a placement type in its list.
constexpr int8_t EGTBSlotOf(int32_t type, int32_t k) {
  return static_cast<int8_t>((type <= EGTB_PAWN ? 0 : (type - 1) * 3) + k);
}

inline uint32_t EGTBChoose2(uint32_t x) { return x * (x - 1) / 2; }
inline uint32_t EGTBChoose3(uint32_t x) { return x * (x - 1) * (x - 2) / 6; }

// Squares of a member's men into sq: the side-to-move king, the other king, then the placed and
// the free men (EGTBMan records with `list` and `slot`) in the member's order.
template <typename Member>
inline void EGTBReadMen(const Member& m, const EGTBSquareList& a, const EGTBSquareList& b,
                        int32_t* sq) {
  const EGTBSquareList* lists[2] = {&a, &b};
  sq[0] = (*lists[m.side])[EGTB_SLOT_KING];
  sq[1] = (*lists[1 - m.side])[EGTB_SLOT_KING];
  for (int32_t i = 0; i < m.placed_count; i++) {
    sq[2 + i] = (*lists[m.placed[i].list])[m.placed[i].slot];
  }
  for (int32_t i = 0; i < m.free_count; i++) {
    sq[2 + m.placed_count + i] = (*lists[m.free[i].list])[m.free[i].slot];
  }
}

// True when every square lies on the board and no two coincide.
inline bool EGTBSquaresDistinct(const int32_t* sq, int32_t n) {
  uint64_t seen = 0;
  for (int32_t i = 0; i < n; i++) {
    if (static_cast<uint32_t>(sq[i]) > 63) return false;
    uint64_t bit = uint64_t(1) << sq[i];
    if (seen & bit) return false;
    seen |= bit;
  }
  return true;
}

inline bool EGTBPawnRankOk(int32_t sq) { return sq >= 8 && sq <= 55; }

// Squares of a table with pawns: the side-to-move king onto files a-d, and for flip 1 the
// board turned top to bottom. Returns false for a flip other than 0 or 1.
inline bool EGTBNormalisePawns(int32_t* sq, int32_t n, int32_t stm_king, int32_t flip) {
  if (flip != 0 && flip != 1) return false;
  int32_t mask = egtb_file_mirror[stm_king] ^ egtb_flip_mask[flip];
  for (int32_t i = 0; i < n; i++) sq[i] ^= mask;
  return true;
}

// Squares of a pawnless table: the side-to-move king (sq[0]) into the a1-d1-d4 triangle and,
// when it stands on the diagonal, the other king (sq[1]) on or below the diagonal. Whether to
// reflect in the diagonal follows the position and is hard to predict: it is chosen per square
// without a branch.
inline void EGTBNormalisePawnless(int32_t* sq, int32_t n) {
  int32_t mask = egtb_quadrant_mask[sq[0]];
  for (int32_t i = 0; i < n; i++) sq[i] ^= mask;
  const bool keep =
      egtb_in_triangle[sq[0]] && (egtb_off_diagonal[sq[0]] || egtb_on_or_below_diagonal[sq[1]]);
  for (int32_t i = 0; i < n; i++) {
    const int32_t reflected = egtb_transpose[sq[i]];
    sq[i] = keep ? sq[i] : reflected;
  }
}

// Placement number of a man of a type on sq beside the other king, one less when the
// side-to-move king stands on an allowed square below it; -1 where the man may not stand.
inline int32_t EGTBPlacementNumber(int32_t type, int32_t other_king, int32_t stm_king, int32_t sq) {
  const uint8_t* table = egtb_placement[type][other_king];
  if (table[sq] == EGTB_NOT_PLACED) return -1;
  return table[sq] - (table[stm_king] != EGTB_NOT_PLACED && stm_king < sq ? 1 : 0);
}

inline int32_t EGTBPlacementRange(int32_t type, int32_t other_king, int32_t stm_king) {
  return egtb_placement_count[type][other_king] -
         (egtb_placement[type][other_king][stm_king] != EGTB_NOT_PLACED ? 1 : 0);
}

// Number of the counted squares below sq.
inline int32_t EGTBCountBelow(int32_t sq, const int32_t* counted, int32_t n) {
  int32_t below = 0;
  for (int32_t i = 0; i < n; i++) below += counted[i] < sq ? 1 : 0;
  return below;
}

// En-passant code of the side to move's pawn on s beside the pawn that passed over e
// (normalised squares): 0-6 for a capture toward the a-file, 7-13 toward the h-file, -1 when
// that pawn cannot capture. The side named first moves up the board.
inline int32_t EGTBEnPassantCode(int32_t s, int32_t e, bool first_named_captures) {
  int32_t toward_a = first_named_captures ? e - 7 : e + 9;
  int32_t toward_h = first_named_captures ? e - 9 : e + 7;
  if (s == toward_a && s % 8 != 0) return s % 8 - 1;
  if (s == toward_h && s % 8 != 7) return s % 8 + 7;
  return -1;
}

// True when e is an en-passant square whose pawn stands on advanced: the rank passed over
// (6 for a capture by the side named first, 3 otherwise), the pawn beyond it, and e and the
// pawn's starting square empty.
inline bool EGTBEnPassantSquareOk(int32_t e, int32_t advanced, bool first_named_captures,
                                  const int32_t* sq, int32_t n) {
  if (static_cast<uint32_t>(e) > 63) return false;
  int32_t step = first_named_captures ? -8 : 8;
  if (e / 8 != (first_named_captures ? 5 : 2) || advanced != e + step) return false;
  int32_t from = e - step;
  for (int32_t i = 0; i < n; i++) {
    if (sq[i] == e || sq[i] == from) return false;
  }
  return true;
}

// Group number of n like men (n <= 3) from their numbers, which it sorts.
inline uint32_t EGTBGroupNumber(int32_t* v, int32_t n) {
  if (n == 1) return static_cast<uint32_t>(v[0]);
  auto order = [](int32_t& x, int32_t& y) {
    if (x > y) {
      int32_t t = x;
      x = y;
      y = t;
    }
  };
  order(v[0], v[1]);
  if (n == 2) return static_cast<uint32_t>(v[0]) + EGTBChoose2(static_cast<uint32_t>(v[1]));
  order(v[1], v[2]);
  order(v[0], v[1]);
  return static_cast<uint32_t>(v[0]) + EGTBChoose2(static_cast<uint32_t>(v[1])) +
         EGTBChoose3(static_cast<uint32_t>(v[2]));
}

// The two entry points EGTBIndex_<name>_wtm and _btm of a row: the family's rule template over
// the two members that its maker describes from the row's name, side to move and flags.
#define EGTB_INDEX_ROW(Member, make, rule, name, flags)                                        \
  namespace {                                                                                  \
  constexpr Member egtb_member_##name##_wtm = make(#name, 0, flags);                          \
  constexpr Member egtb_member_##name##_btm = make(#name, 1, flags);                          \
  }                                                                                            \
  uint64_t EGTBIndex_##name##_wtm(const EGTBSquareList& a, const EGTBSquareList& b,            \
                                  int32_t ep, int32_t flip) {                                  \
    return rule<egtb_member_##name##_wtm>(a, b, ep, flip);                                    \
  }                                                                                            \
  uint64_t EGTBIndex_##name##_btm(const EGTBSquareList& a, const EGTBSquareList& b,            \
                                  int32_t ep, int32_t flip) {                                  \
    return rule<egtb_member_##name##_btm>(a, b, ep, flip);                                    \
  }
