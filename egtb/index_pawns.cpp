// Index functions of the five- and six-man tables with pawns. Each family differs from the
// others only in the order in which the free pieces are counted and in the order of
// significance of the free groups; the kernel does the rest.
#include "egtb/index_kernel.h"

namespace {

template <EGTBFreeCounting kCounting, EGTBFreeSignificance kSignificance>
constexpr EGTBPawnMember MakePawnMember(const char* name, int32_t side, int32_t flags) {
  return EGTBPawnMemberFinish(EGTBPawnMemberBase(name, side, flags), kCounting, kSignificance);
}

// Two men against one: free pieces counted heaviest first, the more significant digits, a
// free pawn the least significant.
constexpr auto MakeTwoOnePawn = MakePawnMember<EGTB_COUNT_HEAVIEST_FIRST, EGTB_HEAVIEST_THEN_PAWNS>;

// Three men against a bare king: with Black to move the single pieces are counted first
// (heaviest first), a like pair after them; the heavier type is the more significant digit.
constexpr auto MakeThreeNonePawn =
    MakePawnMember<EGTB_COUNT_SINGLES_FIRST, EGTB_HEAVIEST_THEN_PAWNS>;

// Two men against two: the other side's pawns first, then its pieces lightest first; the first
// counted is the most significant.
constexpr auto MakeTwoTwoPawn =
    MakePawnMember<EGTB_COUNT_LIGHTEST_FIRST, EGTB_PAWNS_THEN_COUNTING_ORDER>;

// Three men against one: free pieces counted heaviest first, the more significant digits, the
// free pawns the least significant.
constexpr auto MakeThreeOnePawn =
    MakePawnMember<EGTB_COUNT_HEAVIEST_FIRST, EGTB_HEAVIEST_THEN_PAWNS>;

}  // namespace

#define EGTB_ROW_TWO_ONE_PAWN(row, name, flags, entries_wtm, entries_btm) \
  EGTB_INDEX_ROW(EGTBPawnMember, MakeTwoOnePawn, EGTBIndexPawns, name, flags)
#define EGTB_ROW_THREE_NONE_PAWN(row, name, flags, entries_wtm, entries_btm) \
  EGTB_INDEX_ROW(EGTBPawnMember, MakeThreeNonePawn, EGTBIndexPawns, name, flags)
#define EGTB_ROW_TWO_TWO_PAWN(row, name, flags, entries_wtm, entries_btm) \
  EGTB_INDEX_ROW(EGTBPawnMember, MakeTwoTwoPawn, EGTBIndexPawns, name, flags)
#define EGTB_ROW_THREE_ONE_PAWN(row, name, flags, entries_wtm, entries_btm) \
  EGTB_INDEX_ROW(EGTBPawnMember, MakeThreeOnePawn, EGTBIndexPawns, name, flags)
#include "egtb/catalogue.def"
