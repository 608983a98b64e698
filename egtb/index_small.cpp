// Index functions of the three- and four-man tables (rows 1-35). The side to move's men are
// placed beside the other king; when it has its king alone, the other side's pawns are placed
// instead (pawns without attack exclusion). The remaining men take free-square numbers. kpkp
// adds an en-passant range after its normal indices.
#include "egtb/index_kernel.h"

namespace {

// One member of the family: a row and a side to move.
struct EGTBSmallMember {
  int8_t side;          // 0 the side named first to move, 1 the other
  bool pawns;           // a table with pawns
  bool turned;          // king pair and placement numbers on squares turned top to bottom
  bool en_passant;      // both sides have a pawn
  int8_t placed_count;  // placed men, most significant first
  EGTBMan placed[2];
  int8_t free_count;    // free men, in counting order, most significant first
  EGTBMan free[2];
  int8_t group_count;   // free groups (two like men form one) with their sizes and ranges
  int8_t group_size[2];
  uint32_t group_range[2];
  uint32_t free_range;  // product of the group ranges
};

constexpr bool IsPawn(int32_t type) { return type <= EGTB_PAWN; }

constexpr void AddMen(int8_t& count, EGTBMan* men, const EGTBSideMen& side, int32_t list,
                      bool pawns_only, bool pieces_only, bool as_free_pawn) {
  int32_t seen[6] = {};
  for (int32_t i = 0; i < side.count; i++) {
    int32_t type = side.type[i];
    if ((pawns_only && type != EGTB_PAWN) || (pieces_only && type == EGTB_PAWN)) continue;
    int32_t k = seen[type]++;
    men[count++] = EGTBMan{static_cast<int8_t>(as_free_pawn ? EGTB_PAWN_FREE : type),
                           static_cast<int8_t>(list), EGTBSlotOf(type, k)};
  }
}

constexpr EGTBSmallMember MakeSmallMember(const char* name, int32_t side, int32_t /*flags*/) {
  EGTBRowMen men = EGTBParseRowName(name);
  const EGTBSideMen& stm = men.side[side];
  const EGTBSideMen& other = men.side[1 - side];
  EGTBSmallMember m{};
  m.side = static_cast<int8_t>(side);
  m.pawns = men.pawns;
  if (stm.count > 0) {
    AddMen(m.placed_count, m.placed, stm, side, false, false, false);
    AddMen(m.free_count, m.free, other, 1 - side, false, false, false);
  } else if (men.pawns) {
    AddMen(m.placed_count, m.placed, other, 1 - side, true, false, true);
    AddMen(m.free_count, m.free, other, 1 - side, false, true, false);
  } else {
    AddMen(m.free_count, m.free, other, 1 - side, false, false, false);
  }
  // Free pieces are counted against every man counted before them, pawns only against pawns.
  int32_t placed_pawns = 0;
  for (int32_t i = 0; i < m.placed_count; i++) placed_pawns += IsPawn(m.placed[i].type);
  int32_t counted = 2 + m.placed_count, counted_pawns = placed_pawns;
  m.free_range = 1;
  for (int32_t i = 0; i < m.free_count;) {
    int32_t size = i + 1 < m.free_count && m.free[i].type == m.free[i + 1].type ? 2 : 1;
    bool pawn = IsPawn(m.free[i].type);
    uint32_t squares = pawn ? 48 - counted_pawns : 64 - counted;
    uint32_t range = size == 2 ? squares * (squares - 1) / 2 : squares;
    m.group_size[m.group_count] = static_cast<int8_t>(size);
    m.group_range[m.group_count++] = range;
    m.free_range *= range;
    counted += size;
    counted_pawns += pawn ? size : 0;
    i += size;
  }
  // Black to move turns the board where pawns are placed, so that they move up there too.
  m.turned = side == 1 && placed_pawns > 0;
  bool stm_pawn = false, other_pawn = false;
  for (int32_t i = 0; i < stm.count; i++) stm_pawn |= stm.type[i] == EGTB_PAWN;
  for (int32_t i = 0; i < other.count; i++) other_pawn |= other.type[i] == EGTB_PAWN;
  m.en_passant = stm_pawn && other_pawn;
  return m;
}

const int32_t* PairOffsets(const EGTBSmallMember& m) {
  int32_t t0 = m.placed[0].type, t1 = m.placed[1].type;
  if (m.placed_count == 1) return m.pawns ? egtb_offsets1_pawn[t0] : egtb_offsets1_nopawn[t0];
  return m.pawns ? egtb_offsets2_pawn[t0][t1] : egtb_offsets2_nopawn[t0][t1];
}

int32_t PairTotal(const EGTBSmallMember& m) {
  int32_t t0 = m.placed[0].type, t1 = m.placed[1].type;
  if (m.placed_count == 0) return m.pawns ? EGTB_PAWN_KING_PAIRS : EGTB_NOPAWN_KING_PAIRS;
  if (m.placed_count == 1) return m.pawns ? egtb_total1_pawn[t0] : egtb_total1_nopawn[t0];
  return m.pawns ? egtb_total2_pawn[t0][t1] : egtb_total2_nopawn[t0][t1];
}

// The rule of the family. sq holds, in this order: the side-to-move king, the other king, the
// placed men, the free men.
template <const EGTBSmallMember& M>
uint64_t IndexSmall(const EGTBSquareList& a, const EGTBSquareList& b, int32_t ep, int32_t flip) {
  constexpr int32_t kPlaced = M.placed_count, kFree = M.free_count;
  constexpr int32_t kMen = 2 + kPlaced + kFree;
  const EGTBSquareList* lists[2] = {&a, &b};
  int32_t sq[kMen];
  EGTBReadMen(M, a, b, sq);
  if (!EGTBSquaresDistinct(sq, kMen)) return EGTB_INVALID_INDEX;
  for (int32_t i = 0; i < kPlaced; i++) {
    if (IsPawn(M.placed[i].type) && !EGTBPawnRankOk(sq[2 + i])) return EGTB_INVALID_INDEX;
  }
  for (int32_t i = 0; i < kFree; i++) {
    if (IsPawn(M.free[i].type) && !EGTBPawnRankOk(sq[2 + kPlaced + i])) return EGTB_INVALID_INDEX;
  }
  if constexpr (M.pawns) {
    if (!EGTBNormalisePawns(sq, kMen, sq[0], flip)) return EGTB_INVALID_INDEX;
  } else {
    EGTBNormalisePawnless(sq, kMen);
  }

  if constexpr (M.en_passant) {
    if (ep != EGTB_NO_EN_PASSANT) {
      // kpkp: the side to move's pawn (placed) captures the other's (free) that just stepped.
      if (static_cast<uint32_t>(ep) > 63) return EGTB_INVALID_INDEX;
      int32_t e = ep ^ (sq[0] ^ (*lists[M.side])[EGTB_SLOT_KING]);
      bool first_named = M.side == 0;
      if (!EGTBEnPassantSquareOk(e, sq[2 + kPlaced], first_named, sq, kMen)) {
        return EGTB_INVALID_INDEX;
      }
      int32_t code = EGTBEnPassantCode(sq[2], e, first_named);
      if (code < 0) return EGTB_INVALID_INDEX;
      int32_t pair = egtb_kk_pawn[sq[0]][sq[1]];
      if (pair == EGTB_NO_KING_PAIR) return EGTB_INVALID_INDEX;
      uint64_t normal = uint64_t(PairTotal(M)) * M.free_range;
      return normal + uint64_t(pair) * 14 + code;
    }
  }

  // King pair and placed men, on turned squares where the member says so.
  constexpr int32_t kTurn = M.turned ? 56 : 0;
  int32_t stm_king = sq[0] ^ kTurn, other_king = sq[1] ^ kTurn;
  const int16_t(*kk)[64] = M.pawns ? egtb_kk_pawn : egtb_kk_nopawn;
  int32_t pair = kk[stm_king][other_king];
  if (pair == EGTB_NO_KING_PAIR) return EGTB_INVALID_INDEX;
  uint32_t placed_number = pair;
  if constexpr (kPlaced > 0) {
    int32_t p[2] = {0, 0};
    for (int32_t i = 0; i < kPlaced; i++) {
      p[i] = EGTBPlacementNumber(M.placed[i].type, other_king, stm_king, sq[2 + i] ^ kTurn);
      if (p[i] < 0) return EGTB_INVALID_INDEX;
    }
    uint32_t group = p[0];
    if constexpr (kPlaced == 2) {
      if constexpr (M.placed[0].type == M.placed[1].type) {
        int32_t lo = p[0] < p[1] ? p[0] : p[1], hi = p[0] < p[1] ? p[1] : p[0];
        group = lo + EGTBChoose2(hi);
      } else {
        group = p[0] * EGTBPlacementRange(M.placed[1].type, other_king, stm_king) + p[1];
      }
    }
    placed_number = PairOffsets(M)[pair] + group;
  }

  // Free men on normalised squares: pieces count every man counted so far, pawns only pawns.
  uint32_t free_number = 0;
  int32_t counted[kMen];
  int32_t counted_pawns[kMen];
  int32_t n_counted = 0, n_pawns = 0;
  for (int32_t i = 0; i < 2 + kPlaced; i++) {
    counted[n_counted++] = sq[i];
    if (i >= 2 && IsPawn(M.placed[i - 2].type)) counted_pawns[n_pawns++] = sq[i];
  }
  for (int32_t g = 0, i = 0; g < M.group_count; g++) {
    int32_t size = M.group_size[g];
    bool pawn = IsPawn(M.free[i].type);
    int32_t q[2] = {0, 0};
    for (int32_t j = 0; j < size; j++) {
      int32_t s = sq[2 + kPlaced + i + j];
      q[j] = pawn ? s - 8 - EGTBCountBelow(s, counted_pawns, n_pawns)
                  : s - EGTBCountBelow(s, counted, n_counted);
    }
    uint32_t group = q[0];
    if (size == 2) {
      int32_t lo = q[0] < q[1] ? q[0] : q[1], hi = q[0] < q[1] ? q[1] : q[0];
      group = lo + EGTBChoose2(hi);
    }
    free_number = free_number * M.group_range[g] + group;
    for (int32_t j = 0; j < size; j++) {
      counted[n_counted++] = sq[2 + kPlaced + i + j];
      if (pawn) counted_pawns[n_pawns++] = sq[2 + kPlaced + i + j];
    }
    i += size;
  }
  return uint64_t(placed_number) * M.free_range + free_number;
}

}  // namespace

#define EGTB_ROW_SMALL(row, name, flags, entries_wtm, entries_btm) \
  EGTB_INDEX_ROW(EGTBSmallMember, MakeSmallMember, IndexSmall, name, flags)
#include "egtb/catalogue.def"
