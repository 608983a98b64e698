// The engine's side of the tablebase probe: the position as piece counts and square lists, the
// table and side that hold it, and the stored value as a search score.
#include "egtb/egtb.h"
#include "engine/engine.h"

namespace {

// Counts of one colour's pawns to queens and their squares, highest square first, three slots
// per kind and the king last. 0 when a kind has more men than its three slots.
int FillSide(const position_record& p, int colour, int32_t counts[5], EGTBSquareList& squares) {
  for (int slot = 0; slot < 16; slot++) squares[slot] = 0;
  for (int kind = kPawn; kind <= kQueen; kind++) {
    bitboard men = p.side_bitboards[colour][kind];
    const int count = CountSetBits(men);
    if (count > 3) return 0;
    counts[kind - 1] = count;
    for (int i = 0; i < count; i++) {
      const int square = HighestSetBit(men);
      squares[3 * (kind - 1) + i] = square;
      men &= clear_mask[square];
    }
  }
  squares[EGTB_SLOT_KING] = p.king_squares[colour];
  return 1;
}

}  // namespace

int ProbeTablebase(search_block* tree, int ply, int wtm, int* score) {
  const position_record& p = tree->position;
  int32_t counts[10];
  EGTBSquareList white, black;
  if (!FillSide(p, kWhite, counts, white) || !FillSide(p, kBlack, counts + 5, black)) return 0;
  int32_t table = EGTBFindTable(counts);
  if (!table) return 0;
  int32_t side;
  const EGTBSquareList* first;
  const EGTBSquareList* second;
  int32_t mirror;
  if (table < 0) {
    // The table holds the position with the colours exchanged.
    table = -table;
    side = wtm;
    first = &black, second = &white, mirror = 1;
  } else {
    side = wtm ? 0 : 1;
    first = &white, second = &black, mirror = 0;
  }
  if (!EGTBIsAvailable(table, side)) return 0;
  const EGTBIndexFn index_function = EGTBIndexFunction(table, side);
  if (!index_function) return 0;
  const int ep = tree->ply_states[ply].ep_square;
  const uint64_t index = index_function(*first, *second, ep ? ep : EGTB_NO_EN_PASSANT, mirror);
  const int32_t j = EGTBProbeValue(table, side, index);
  if (j == EGTB_NO_VALUE) return 0;
  if (j >= 1) *score = 2 * j - 32766;
  else if (j < 0) *score = 2 * j + 32764;
  else *score = side_draw_score[wtm];
  return 1;
}
