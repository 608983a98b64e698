// Index functions of the pawnless five- and six-man tables: two against one (rows 47-110 without
// pawns), three against a bare king (rows 111-145 without pawns), two against two (rows 146-200)
// and three against one (rows 266-345). One rule serves them all:
// - the side to move's pieces are placed beside the other king, one group per type; the group
//   with more men is the more significant, then the heavier;
// - the other side's pieces are free: single pieces are numbered first, heaviest first, then the
//   group of like pieces, each counting the kings, the placed men and the pieces numbered before
//   it; in the free part the heavier group is the more significant, whatever the numbering order;
// - index = placed number (the king-pair number when nothing is placed) x free range + free part.
#include <type_traits>
#include <utility>

#include "egtb/index_kernel.h"

namespace {

// One member: a row and a side to move. Men of one group stand next to one another.
struct EGTBPawnlessMember {
  int8_t side;               // 0 the side named first to move, 1 the other
  int8_t offset_types[3];    // placed types in descending order, for the pair offsets
  int8_t placed_count;       // placed men, most significant group first
  EGTBMan placed[3];
  int8_t placed_groups;
  int8_t placed_size[3];
  int8_t placed_start[3];    // first man of each group
  int8_t free_count;         // free men in numbering order
  EGTBMan free[3];
  int8_t free_groups;
  int8_t free_size[3];
  int8_t free_start[3];
  uint32_t free_weight[3];   // what a free group's number is multiplied by in the free part
  uint32_t free_range;
};

struct EGTBTypeGroup {
  int8_t type;
  int8_t size;
};

// Groups of like men of one side, heaviest type first (a row name lists its men that way).
constexpr int32_t GroupsOf(const EGTBSideMen& men, EGTBTypeGroup* groups) {
  int32_t n = 0;
  for (int32_t i = 0; i < men.count; i++) {
    if (n > 0 && groups[n - 1].type == men.type[i]) {
      groups[n - 1].size++;
    } else {
      groups[n++] = EGTBTypeGroup{men.type[i], 1};
    }
  }
  return n;
}

constexpr uint32_t Binomial(uint32_t r, int32_t k) {
  uint32_t v = 1;
  for (int32_t i = 0; i < k; i++) v = v * (r - i) / (i + 1);
  return v;
}

constexpr EGTBPawnlessMember MakePawnlessMember(const char* name, int32_t side,
                                                int32_t /*flags*/) {
  EGTBRowMen men = EGTBParseRowName(name);
  const EGTBSideMen& stm = men.side[side];
  const EGTBSideMen& other = men.side[1 - side];
  EGTBPawnlessMember m{};
  m.side = static_cast<int8_t>(side);
  for (int32_t i = 0; i < stm.count; i++) m.offset_types[i] = stm.type[i];

  // Placed groups: larger groups first, then heavier (a stable pass by size keeps the weight
  // order within one size).
  EGTBTypeGroup groups[3] = {};
  int32_t n = GroupsOf(stm, groups);
  for (int32_t size = 3; size >= 1; size--) {
    for (int32_t g = 0; g < n; g++) {
      if (groups[g].size != size) continue;
      m.placed_start[m.placed_groups] = m.placed_count;
      m.placed_size[m.placed_groups++] = static_cast<int8_t>(size);
      for (int32_t k = 0; k < size; k++) {
        m.placed[m.placed_count++] =
            EGTBMan{groups[g].type, static_cast<int8_t>(side), EGTBSlotOf(groups[g].type, k)};
      }
    }
  }

  // Free groups: numbered single pieces first, then like pieces; significance by weight.
  n = GroupsOf(other, groups);
  int32_t order[3] = {}, count = 0;
  for (int32_t g = 0; g < n; g++) {
    if (groups[g].size == 1) order[count++] = g;
  }
  for (int32_t g = 0; g < n; g++) {
    if (groups[g].size > 1) order[count++] = g;
  }
  uint32_t range[3] = {};
  int32_t counted = 2 + m.placed_count;
  for (int32_t i = 0; i < n; i++) {
    const EGTBTypeGroup& group = groups[order[i]];
    range[order[i]] = Binomial(static_cast<uint32_t>(64 - counted), group.size);
    counted += group.size;
  }
  m.free_range = 1;
  for (int32_t g = n - 1; g >= 0; g--) {
    for (int32_t i = 0; i < n; i++) {
      if (order[i] == g) m.free_weight[i] = m.free_range;
    }
    m.free_range *= range[g];
  }
  for (int32_t i = 0; i < n; i++) {
    const EGTBTypeGroup& group = groups[order[i]];
    m.free_start[m.free_groups] = m.free_count;
    m.free_size[m.free_groups++] = group.size;
    for (int32_t k = 0; k < group.size; k++) {
      m.free[m.free_count++] =
          EGTBMan{group.type, static_cast<int8_t>(1 - side), EGTBSlotOf(group.type, k)};
    }
  }
  return m;
}

template <const EGTBPawnlessMember& M>
const int32_t* PairOffsets() {
  constexpr int8_t t0 = M.offset_types[0], t1 = M.offset_types[1], t2 = M.offset_types[2];
  if constexpr (M.placed_count == 1) return egtb_offsets1_nopawn[t0];
  if constexpr (M.placed_count == 2) return egtb_offsets2_nopawn[t0][t1];
  return egtb_offsets3_nopawn[t0][t1][t2];
}

// Calls f(std::integral_constant<int32_t, G>) for G = 0 .. sizeof...(G) - 1, unrolled.
template <typename F, int32_t... G>
inline void EachGroup(std::integer_sequence<int32_t, G...>, F&& f) {
  (f(std::integral_constant<int32_t, G>{}), ...);
}

// The rule. sq holds, in this order: the side-to-move king, the other king, the placed men, the
// free men. Neither the en-passant square nor the flip is read.
template <const EGTBPawnlessMember& M>
uint64_t IndexPawnless(const EGTBSquareList& a, const EGTBSquareList& b, int32_t, int32_t) {
  constexpr int32_t kPlaced = M.placed_count, kFree = M.free_count;
  constexpr int32_t kMen = 2 + kPlaced + kFree;
  int32_t sq[kMen];
  EGTBReadMen(M, a, b, sq);
  if (!EGTBSquaresDistinct(sq, kMen)) return EGTB_INVALID_INDEX;
  EGTBNormalisePawnless(sq, kMen);

  const int32_t stm_king = sq[0], other_king = sq[1];
  const int32_t pair = egtb_kk_nopawn[stm_king][other_king];
  if (pair == EGTB_NO_KING_PAIR) return EGTB_INVALID_INDEX;
  uint32_t placed_number = static_cast<uint32_t>(pair);
  if constexpr (kPlaced > 0) {
    int32_t p[3] = {0, 0, 0};
    for (int32_t i = 0; i < kPlaced; i++) {
      p[i] = EGTBPlacementNumber(M.placed[i].type, other_king, stm_king, sq[2 + i]);
      if (p[i] < 0) return EGTB_INVALID_INDEX;
    }
    uint32_t combined = 0;
    EachGroup(std::make_integer_sequence<int32_t, M.placed_groups>{}, [&](auto g) {
      constexpr int32_t start = M.placed_start[g], size = M.placed_size[g];
      if constexpr (g > 0) {
        const uint32_t r = static_cast<uint32_t>(
            EGTBPlacementRange(M.placed[start].type, other_king, stm_king));
        combined *= size == 1 ? r : size == 2 ? EGTBChoose2(r) : EGTBChoose3(r);
      }
      combined += EGTBGroupNumber(p + start, size);
    });
    placed_number = static_cast<uint32_t>(PairOffsets<M>()[pair]) + combined;
  }

  uint32_t free_number = 0;
  EachGroup(std::make_integer_sequence<int32_t, M.free_groups>{}, [&](auto g) {
    constexpr int32_t counted = 2 + kPlaced + M.free_start[g], size = M.free_size[g];
    int32_t q[3] = {0, 0, 0};
    for (int32_t j = 0; j < size; j++) {
      const int32_t s = sq[counted + j];
      q[j] = s - EGTBCountBelow(s, sq, counted);
    }
    free_number += EGTBGroupNumber(q, size) * M.free_weight[g];
  });
  return uint64_t(placed_number) * M.free_range + free_number;
}

}  // namespace

#define EGTB_ROW_PAWNLESS(row, name, flags, entries_wtm, entries_btm) \
  EGTB_INDEX_ROW(EGTBPawnlessMember, MakePawnlessMember, IndexPawnless, name, flags)
#define EGTB_ROW_TWO_ONE_NOPAWN EGTB_ROW_PAWNLESS
#define EGTB_ROW_THREE_NONE_NOPAWN EGTB_ROW_PAWNLESS
#define EGTB_ROW_TWO_TWO_NOPAWN EGTB_ROW_PAWNLESS
#define EGTB_ROW_THREE_ONE_NOPAWN EGTB_ROW_PAWNLESS
#include "egtb/catalogue.def"
#undef EGTB_ROW_PAWNLESS
