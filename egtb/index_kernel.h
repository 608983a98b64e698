// Shared parts of the index rules of every table family: reading and checking the square lists,
// normalising squares, king pairs, placement numbers, group numbers and free-square numbers.
// A family describes each member (row and side) by a constexpr record and turns it into its
// two named entry points through its rule template; see index_small.cpp.
#pragma once

#include <cstdint>
#include <type_traits>
#include <utility>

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

// ---------------------------------------------------------------------------------------------
// Tables with pawns on five and six men. A member (row and side to move) is described by its
// placed and free groups; the family gives the order in which free pieces are counted and the
// order of significance of the free groups, the kernel everything else: normalisation, turned
// squares, king pair, placed number, free-square numbers and the en-passant layout.

// A group of like men: its type (placement type for placed men; 1 for free pawns), how many,
// the list and first slot they are read from, and where its first man stands in the member's
// square array (the two kings, the placed men, the free men).
struct EGTBGroup {
  int8_t type;
  int8_t count;
  int8_t list;
  int8_t slot;
  int8_t first;
};

// Order in which the free pieces of one side are counted against each other.
enum EGTBFreeCounting : int8_t {
  EGTB_COUNT_HEAVIEST_FIRST,
  EGTB_COUNT_LIGHTEST_FIRST,
  EGTB_COUNT_SINGLES_FIRST,  // single pieces (heaviest first), then a group of like pieces
};

// Order of significance of the free groups.
enum EGTBFreeSignificance : int8_t {
  EGTB_PAWNS_THEN_COUNTING_ORDER,  // the pawns, then the pieces as they are counted
  EGTB_HEAVIEST_THEN_PAWNS,        // the pieces by type, heaviest first, then the pawns
};

struct EGTBPawnMember {
  int8_t side;       // list of the side to move: 0 the side named first, 1 the other
  bool turned;       // king pair and placed men on squares turned top to bottom
  bool en_passant;   // both sides have pawns: an en-passant range follows the normal one
  bool up;           // the side to move's pawns move up the normalised board
  bool invert_flip;  // the lists come in with the flip of the other side's numbering
  int8_t men;        // squares read
  // Placed groups, most significant first, and the placed men's types in descending order
  // (which pair offsets).
  int8_t placed_count;
  EGTBGroup placed[3];
  int8_t placed_men;
  int8_t placed_type[3];
  int8_t placed_pawns;  // index of the placed pawn group, or -1
  // Free groups in counting order (the pawns first), with their weights in the mixed-radix
  // number of the free men and the product of their ranges.
  int8_t free_count;
  EGTBGroup free[3];
  uint64_t free_weight[3];
  uint64_t free_range;
  // En passant. The head numbers the side to move's pieces as placed groups (types in
  // descending order), or is the king pair when it has none. The other digits are the free
  // groups without the pawn that stepped, then the side to move's pawns that do not capture.
  int8_t head_count;
  int8_t head[3];  // indices into placed
  int8_t head_men;
  int8_t head_type[3];
  uint64_t ep_weight[3];  // of the free groups; the side to move's other pawns weigh 1
  uint64_t ep_digits_range;
};

constexpr uint64_t EGTBChoose(uint64_t n, int32_t k) {
  if (n < static_cast<uint64_t>(k)) return 0;
  uint64_t r = 1;
  for (int32_t i = 0; i < k; i++) r = r * (n - i) / (i + 1);
  return r;
}

// Groups of like men of one side, in the order of its name (heaviest first).
constexpr int32_t EGTBSideGroups(const EGTBSideMen& side, int32_t list, bool pawns, bool pieces,
                                 int32_t pawn_type, EGTBGroup* out) {
  int32_t n = 0;
  for (int32_t i = 0; i < side.count;) {
    int32_t type = side.type[i], count = 0;
    while (i < side.count && side.type[i] == type) i++, count++;
    bool pawn = type == EGTB_PAWN;
    if ((pawn && !pawns) || (!pawn && !pieces)) continue;
    out[n++] = EGTBGroup{static_cast<int8_t>(pawn ? pawn_type : type), static_cast<int8_t>(count),
                         static_cast<int8_t>(list), EGTBSlotOf(type, 0), 0};
  }
  return n;
}

// The member of a row and side before its family orders the free pieces: the side to move's
// men are placed beside the other king (or, for a bare king, the other side's pawns without
// attack exclusion), groups with more men first, then the higher type; the other men are free,
// the pawns first and the pieces heaviest first.
constexpr EGTBPawnMember EGTBPawnMemberBase(const char* name, int32_t side, int32_t flags) {
  EGTBRowMen row = EGTBParseRowName(name);
  const EGTBSideMen& stm = row.side[side];
  const EGTBSideMen& other = row.side[1 - side];
  EGTBPawnMember m{};
  m.side = static_cast<int8_t>(side);
  m.up = side == 0;
  m.placed_pawns = -1;
  if (stm.count > 0) {
    m.placed_count =
        static_cast<int8_t>(EGTBSideGroups(stm, side, true, true, EGTB_PAWN, m.placed));
    m.free_count =
        static_cast<int8_t>(EGTBSideGroups(other, 1 - side, true, false, EGTB_PAWN, m.free));
    m.free_count =
        static_cast<int8_t>(m.free_count + EGTBSideGroups(other, 1 - side, false, true, EGTB_PAWN,
                                                          m.free + m.free_count));
  } else {
    m.placed_count =
        static_cast<int8_t>(EGTBSideGroups(other, 1 - side, true, false, EGTB_PAWN_FREE, m.placed));
    m.free_count =
        static_cast<int8_t>(EGTBSideGroups(other, 1 - side, false, true, EGTB_PAWN, m.free));
  }
  for (int32_t i = 1; i < m.placed_count; i++) {
    for (int32_t j = i; j > 0; j--) {
      const EGTBGroup &x = m.placed[j - 1], &y = m.placed[j];
      if (x.count > y.count || (x.count == y.count && x.type > y.type)) break;
      EGTBGroup t = m.placed[j - 1];
      m.placed[j - 1] = m.placed[j];
      m.placed[j] = t;
    }
  }
  bool stm_pawn = false, other_pawn = false;
  for (int32_t i = 0; i < stm.count; i++) stm_pawn |= stm.type[i] == EGTB_PAWN;
  for (int32_t i = 0; i < other.count; i++) other_pawn |= other.type[i] == EGTB_PAWN;
  m.en_passant = stm_pawn && other_pawn;
  // The Black-to-move member of a symmetric row indexes into the White-to-move table: it
  // numbers the position as the White-to-move member numbers its colour-exchanged twin (the
  // lists read the other way round, the flip inverted, nothing turned).
  m.invert_flip = side == 1 && (flags & EGTB_SYMMETRIC) != 0;
  if (m.invert_flip) m.up = true;
  return m;
}

constexpr bool EGTBIsFreePawnGroup(const EGTBGroup& g) { return g.type == EGTB_PAWN; }

// True when free piece group x is counted before y.
constexpr bool EGTBCountedBefore(EGTBFreeCounting counting, const EGTBGroup& x,
                                 const EGTBGroup& y) {
  if (counting == EGTB_COUNT_LIGHTEST_FIRST) return x.type < y.type;
  if (counting == EGTB_COUNT_HEAVIEST_FIRST) return x.type > y.type;
  return x.count < y.count || (x.count == y.count && x.type > y.type);
}

// Completes a member: the family's orders of the free pieces, the square array, the ranges and
// weights of the free groups, and the en-passant layout.
constexpr EGTBPawnMember EGTBPawnMemberFinish(EGTBPawnMember m, EGTBFreeCounting counting,
                                              EGTBFreeSignificance significance) {
  // Counting order of the free pieces (the pawn group, if any, stays first).
  int32_t pieces_from = m.free_count > 0 && EGTBIsFreePawnGroup(m.free[0]) ? 1 : 0;
  for (int32_t i = pieces_from + 1; i < m.free_count; i++) {
    for (int32_t j = i; j > pieces_from; j--) {
      const EGTBGroup &x = m.free[j - 1], &y = m.free[j];
      if (EGTBCountedBefore(counting, x, y)) break;
      EGTBGroup t = m.free[j - 1];
      m.free[j - 1] = m.free[j];
      m.free[j] = t;
    }
  }
  // Square array: kings, placed men, free men.
  int32_t at = 2;
  for (int32_t g = 0; g < m.placed_count; g++) {
    m.placed[g].first = static_cast<int8_t>(at);
    at += m.placed[g].count;
    for (int32_t k = 0; k < m.placed[g].count; k++) {
      m.placed_type[m.placed_men++] = m.placed[g].type;
    }
    if (m.placed[g].type <= EGTB_PAWN) m.placed_pawns = static_cast<int8_t>(g);
  }
  for (int32_t i = 1; i < m.placed_men; i++) {
    for (int32_t j = i; j > 0 && m.placed_type[j - 1] < m.placed_type[j]; j--) {
      int8_t t = m.placed_type[j - 1];
      m.placed_type[j - 1] = m.placed_type[j];
      m.placed_type[j] = t;
    }
  }
  for (int32_t g = 0; g < m.free_count; g++) {
    m.free[g].first = static_cast<int8_t>(at);
    at += m.free[g].count;
  }
  m.men = static_cast<int8_t>(at);
  m.turned = !m.up && m.placed_pawns >= 0;

  // Ranges: a free pawn over 48 squares less the placed pawns, a free piece over 64 less the
  // men counted before it (all but the free pieces not yet counted); in the en-passant range
  // the pawn that stepped no longer counts among the free pawns, the en-passant square and
  // the square the pawn came from count against every piece.
  int32_t placed_pawn_men = m.placed_pawns >= 0 ? m.placed[m.placed_pawns].count : 0;
  uint64_t range[3] = {}, ep_range[3] = {};
  for (int32_t g = 0; g < m.free_count; g++) {
    const EGTBGroup& f = m.free[g];
    if (EGTBIsFreePawnGroup(f)) {
      range[g] = EGTBChoose(48 - placed_pawn_men, f.count);
      ep_range[g] = EGTBChoose(45 - placed_pawn_men, f.count - 1);
    } else {
      range[g] = EGTBChoose(64 - f.first, f.count);
      ep_range[g] = EGTBChoose(64 - 2 - f.first, f.count);
    }
  }
  // Significance: weight of each group in the mixed-radix numbers.
  int32_t rank[3] = {0, 1, 2};
  if (significance == EGTB_HEAVIEST_THEN_PAWNS) {
    int32_t n = 0;
    for (int32_t type = EGTB_QUEEN; type >= EGTB_KNIGHT; type--) {
      for (int32_t g = 0; g < m.free_count; g++) {
        if (m.free[g].type == type) rank[n++] = g;
      }
    }
    for (int32_t g = 0; g < m.free_count; g++) {
      if (EGTBIsFreePawnGroup(m.free[g])) rank[n++] = g;
    }
  }
  // In the en-passant number the side to move's pawns that do not capture come last.
  uint64_t weight = 1, ep_weight = m.en_passant ? EGTBChoose(44, placed_pawn_men - 1) : 1;
  for (int32_t r = m.free_count - 1; r >= 0; r--) {
    int32_t g = rank[r];
    m.free_weight[g] = weight;
    weight *= range[g];
    m.ep_weight[g] = ep_weight;
    ep_weight *= ep_range[g];
  }
  m.free_range = weight;
  m.ep_digits_range = ep_weight;
  // The side to move's pieces head the en-passant number.
  for (int32_t g = 0; g < m.placed_count; g++) {
    if (g == m.placed_pawns) continue;
    m.head[m.head_count++] = static_cast<int8_t>(g);
    for (int32_t k = 0; k < m.placed[g].count; k++) m.head_type[m.head_men++] = m.placed[g].type;
  }
  for (int32_t i = 1; i < m.head_men; i++) {
    for (int32_t j = i; j > 0 && m.head_type[j - 1] < m.head_type[j]; j--) {
      int8_t t = m.head_type[j - 1];
      m.head_type[j - 1] = m.head_type[j];
      m.head_type[j] = t;
    }
  }
  return m;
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

// Pair offsets and pair total of placed men of the given types (descending; one to three).
inline const int32_t* EGTBPawnOffsets(const int8_t* type, int32_t n) {
  if (n == 1) return egtb_offsets1_pawn[type[0]];
  if (n == 2) return egtb_offsets2_pawn[type[0]][type[1]];
  return egtb_offsets3_pawn[type[0]][type[1]][type[2]];
}

inline uint64_t EGTBPawnTotal(const int8_t* type, int32_t n) {
  if (n == 0) return EGTB_PAWN_KING_PAIRS;
  if (n == 1) return static_cast<uint64_t>(egtb_total1_pawn[type[0]]);
  if (n == 2) return static_cast<uint64_t>(egtb_total2_pawn[type[0]][type[1]]);
  return static_cast<uint64_t>(egtb_total3_pawn[type[0]][type[1]][type[2]]);
}

// Normal range of a member: its pair total times the free men's range.
template <const EGTBPawnMember& M>
uint64_t EGTBPawnNormalRange() {
  return EGTBPawnTotal(M.placed_type, M.placed_men) * M.free_range;
}

// Calls f(std::integral_constant<int32_t, G>{}) for G = 0 .. N - 1, unrolled at compile time,
// so that each group's count, squares and weights are constants of the member.
template <typename F, int32_t... G>
inline void EGTBEachOf(std::integer_sequence<int32_t, G...>, F&& f) {
  (f(std::integral_constant<int32_t, G>{}), ...);
}
template <int32_t N, typename F>
inline void EGTBEach(F&& f) {
  EGTBEachOf(std::make_integer_sequence<int32_t, N>{}, f);
}

// Combined number of the placed groups (kHead: of the side to move's pieces only) in order of
// significance beside the other king; *bad is set when a man stands where its table allows none.
template <const EGTBPawnMember& M, bool kHead>
inline uint32_t EGTBPawnPlacedNumber(const int32_t* sq, int32_t turn, int32_t stm_king,
                                     int32_t other_king, bool* bad) {
  uint32_t combined = 0;
  EGTBEach<kHead ? M.head_count : M.placed_count>([&](auto i) {
    constexpr EGTBGroup g = M.placed[kHead ? M.head[i] : i];
    const uint8_t* table = egtb_placement[g.type][other_king];
    const bool king_allowed = table[stm_king] != EGTB_NOT_PLACED;
    int32_t p[3] = {0, 0, 0};
    for (int32_t k = 0; k < g.count; k++) {
      const int32_t s = sq[g.first + k] ^ turn;
      *bad |= table[s] == EGTB_NOT_PLACED;
      p[k] = table[s] - (king_allowed && stm_king < s ? 1 : 0);
    }
    if constexpr (i > 0) {
      const uint32_t r = egtb_placement_count[g.type][other_king] - (king_allowed ? 1u : 0u);
      combined *= g.count == 1 ? r : g.count == 2 ? EGTBChoose2(r) : EGTBChoose3(r);
    }
    combined += EGTBGroupNumber(p, g.count);
  });
  return combined;
}

// En-passant index of a member whose side to move may take the pawn that passed over e (all
// squares normalised, e on the board). Returns 0 when e lies on the rank passed over but no
// pawn of the side to move stands beside the square of the pawn that stepped, whatever stands
// on the squares it passed: the position is then indexed as one without an en-passant square.
// Returns EGTB_INVALID_INDEX when a pawn stands there but the position cannot follow a double
// step to e.
template <const EGTBPawnMember& M>
uint64_t EGTBPawnEnPassantIndex(const int32_t* sq, int32_t e) {
  constexpr bool kUp = M.up;
  constexpr EGTBGroup kOwn = M.placed[M.placed_pawns];
  constexpr EGTBGroup kTheirs = M.free[0];
  constexpr int32_t kOthers = kTheirs.count - 1, kOwnOthers = kOwn.count - 1;
  const int32_t advanced = kUp ? e - 8 : e + 8;
  if (e / 8 != (kUp ? 5 : 2)) return EGTB_INVALID_INDEX;
  // The capturing pawn: the lowest of the side to move's pawns beside the one that stepped.
  int32_t capturing = -1, code = -1;
  for (int32_t k = 0; k < kOwn.count; k++) {
    const int32_t s = sq[kOwn.first + k];
    const int32_t c = EGTBEnPassantCode(s, e, kUp);
    if (c >= 0 && (capturing < 0 || s < sq[kOwn.first + capturing])) capturing = k, code = c;
  }
  if (capturing < 0) return 0;
  if (!EGTBEnPassantSquareOk(e, advanced, kUp, sq, M.men)) return EGTB_INVALID_INDEX;
  int32_t stepped = -1;
  for (int32_t k = 0; k < kTheirs.count; k++) {
    if (sq[kTheirs.first + k] == advanced) stepped = k;
  }
  if (stepped < 0) return EGTB_INVALID_INDEX;
  const int32_t pair = egtb_kk_pawn[sq[0]][sq[1]];
  if (pair == EGTB_NO_KING_PAIR) return EGTB_INVALID_INDEX;
  uint64_t head = static_cast<uint64_t>(pair);
  if constexpr (M.head_count > 0) {
    bool bad = false;
    const uint32_t pieces = EGTBPawnPlacedNumber<M, true>(sq, 0, sq[0], sq[1], &bad);
    if (bad) return EGTB_INVALID_INDEX;
    head = static_cast<uint64_t>(EGTBPawnOffsets(M.head_type, M.head_men)[pair]) + pieces;
  }
  const int32_t from = kUp ? e + 8 : e - 8;
  const int32_t capturer = sq[kOwn.first + capturing];
  uint64_t digits = 0;
  // The other side's pawns besides the one that stepped count against it, e, its starting
  // square and every pawn of the side to move.
  if constexpr (kOthers > 0) {
    int32_t q[2] = {0, 0}, n = 0;
    for (int32_t k = 0; k < kTheirs.count; k++) {
      if (k == stepped) continue;
      const int32_t s = sq[kTheirs.first + k];
      q[n++] = s - 8 - (advanced < s) - (e < s) - (from < s) -
               EGTBCountBelow(s, sq + kOwn.first, kOwn.count);
    }
    digits += EGTBGroupNumber(q, kOthers) * M.ep_weight[0];
  }
  // Free pieces count every man counted before them, e and the starting square.
  EGTBEach<M.free_count>([&](auto g) {
    if constexpr (g > 0) {
      constexpr EGTBGroup f = M.free[g];
      int32_t q[3] = {0, 0, 0};
      for (int32_t k = 0; k < f.count; k++) {
        const int32_t s = sq[f.first + k];
        q[k] = s - EGTBCountBelow(s, sq, f.first) - (e < s) - (from < s);
      }
      digits += EGTBGroupNumber(q, f.count) * M.ep_weight[g];
    }
  });
  // The side to move's pawns that do not capture count against the two pawns, e and the
  // starting square.
  if constexpr (kOwnOthers > 0) {
    int32_t q[2] = {0, 0}, n = 0;
    for (int32_t k = 0; k < kOwn.count; k++) {
      if (k == capturing) continue;
      const int32_t s = sq[kOwn.first + k];
      q[n++] = s - 8 - (advanced < s) - (capturer < s) - (e < s) - (from < s);
    }
    digits += EGTBGroupNumber(q, kOwnOthers);
  }
  return EGTBPawnNormalRange<M>() + (head * M.ep_digits_range + digits) * 14 +
         static_cast<uint64_t>(code);
}

// The index rule of every member of a table with pawns on five or six men. The checks of the
// input gather into one flag, so that a legal position passes them without a branch per man.
template <const EGTBPawnMember& M>
uint64_t EGTBIndexPawns(const EGTBSquareList& a, const EGTBSquareList& b, int32_t ep,
                        int32_t flip) {
  constexpr int32_t kMen = M.men;
  const EGTBSquareList* lists[2] = {&a, &b};
  int32_t sq[kMen];
  sq[0] = (*lists[M.side])[EGTB_SLOT_KING];
  sq[1] = (*lists[1 - M.side])[EGTB_SLOT_KING];
  bool bad = false;
  EGTBEach<M.placed_count>([&](auto g) {
    constexpr EGTBGroup group = M.placed[g];
    for (int32_t k = 0; k < group.count; k++) {
      const int32_t s = (*lists[group.list])[group.slot + k];
      sq[group.first + k] = s;
      if constexpr (group.type <= EGTB_PAWN) bad |= !EGTBPawnRankOk(s);
    }
  });
  EGTBEach<M.free_count>([&](auto g) {
    constexpr EGTBGroup group = M.free[g];
    for (int32_t k = 0; k < group.count; k++) {
      const int32_t s = (*lists[group.list])[group.slot + k];
      sq[group.first + k] = s;
      if constexpr (group.type == EGTB_PAWN) bad |= !EGTBPawnRankOk(s);
    }
  });
  // Squares on the board, no two alike, and a flip of 0 or 1.
  uint64_t seen = 0;
  for (int32_t i = 0; i < kMen; i++) {
    const uint64_t bit = uint64_t(1) << (sq[i] & 63);
    bad |= static_cast<uint32_t>(sq[i]) > 63 || (seen & bit) != 0;
    seen |= bit;
  }
  const int32_t own_flip = M.invert_flip ? 1 - flip : flip;
  bad |= static_cast<uint32_t>(own_flip) > 1;
  if (bad) return EGTB_INVALID_INDEX;
  const int32_t mask = egtb_file_mirror[sq[0]] ^ egtb_flip_mask[own_flip];
  for (int32_t i = 0; i < kMen; i++) sq[i] ^= mask;

  if constexpr (M.en_passant) {
    if (ep != EGTB_NO_EN_PASSANT) {
      if (static_cast<uint32_t>(ep) > 63) return EGTB_INVALID_INDEX;
      const uint64_t index = EGTBPawnEnPassantIndex<M>(sq, ep ^ mask);
      if (index != 0) return index;
    }
  }

  // King pair and placed men, on turned squares where the member says so.
  constexpr int32_t kTurn = M.turned ? 56 : 0;
  const int32_t sk = sq[0] ^ kTurn, ok = sq[1] ^ kTurn;
  const int32_t pair = egtb_kk_pawn[sk][ok];
  const uint32_t placed = EGTBPawnPlacedNumber<M, false>(sq, kTurn, sk, ok, &bad);
  if (bad || pair == EGTB_NO_KING_PAIR) return EGTB_INVALID_INDEX;
  const uint64_t v =
      static_cast<uint64_t>(EGTBPawnOffsets(M.placed_type, M.placed_men)[pair]) + placed;

  // Free men on normalised squares: pawns count the placed pawns, pieces every man before them.
  uint64_t f = 0;
  EGTBEach<M.free_count>([&](auto g) {
    constexpr EGTBGroup group = M.free[g];
    int32_t q[3] = {0, 0, 0};
    for (int32_t k = 0; k < group.count; k++) {
      const int32_t s = sq[group.first + k];
      if constexpr (group.type == EGTB_PAWN) {
        q[k] = s - 8;
        if constexpr (M.placed_pawns >= 0) {
          constexpr EGTBGroup kPawns = M.placed[M.placed_pawns];
          q[k] -= EGTBCountBelow(s, sq + kPawns.first, kPawns.count);
        }
      } else {
        q[k] = s - EGTBCountBelow(s, sq, group.first);
      }
    }
    f += EGTBGroupNumber(q, group.count) * M.free_weight[g];
  });
  return v * M.free_range + f;
}

// The two entry points EGTBIndex_<name>_wtm and _btm of a row: the family's rule template over
// the two members that its maker describes from the row's name, side to move and flags.
#define EGTB_INDEX_ROW(Member, make, rule, name, flags)                                         \
  namespace {                                                                                   \
  constexpr Member egtb_member_##name##_wtm = make(#name, 0, flags);                            \
  constexpr Member egtb_member_##name##_btm = make(#name, 1, flags);                            \
  }                                                                                             \
  uint64_t EGTBIndex_##name##_wtm(const EGTBSquareList& a, const EGTBSquareList& b, int32_t ep, \
                                  int32_t flip) {                                               \
    return rule<egtb_member_##name##_wtm>(a, b, ep, flip);                                      \
  }                                                                                             \
  uint64_t EGTBIndex_##name##_btm(const EGTBSquareList& a, const EGTBSquareList& b, int32_t ep, \
                                  int32_t flip) {                                               \
    return rule<egtb_member_##name##_btm>(a, b, ep, flip);                                      \
  }
