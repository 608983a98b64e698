// Move selection in stages: the hash move, good captures, two killers, then the bad captures and
// the quiet moves, each stage generated only when it is reached; the sorted evasion list of a
// side in check; and the killer moves of each ply.
#include "engine/search_internal.h"

using search_detail::SortByKey;

namespace {

constexpr int kHashMoveKey = -999999;  // the hash move's place in a list: zeroed, sorted last

// Ordering key of a capture or evasion: MVV/LVA when the mover is worth less than the victim or
// the exchange does not lose, else the (negative) exchange value. Sets good for the former.
inline int OrderingKey(const search_block* tree, packed_move move, int wtm, int* good) {
  const int victim = piece_values[MoveCaptured(move)];
  const int mover = piece_values[MovePiece(move)];
  *good = 1;
  if (mover < victim) return 128 * victim - mover;
  const int exchange = StaticExchange(tree, MoveFrom(move), MoveTo(move), wtm);
  if (exchange >= 0) return 128 * victim - mover;
  *good = 0;
  return exchange;
}

// Keys every entry of [start, end) into sort_keys (counted from start); the hash move is zeroed
// (and, with forget_hash_move, no longer counts as the ply's hash move). Returns the number of
// good entries.
int KeyMoves(search_block* tree, int ply, int wtm, packed_move* start, packed_move* end,
             int forget_hash_move) {
  int good_count = 0;
  for (packed_move* m = start; m < end; m++) {
    int32_t& key = tree->sort_keys[m - start];
    if (*m == tree->ply_hash_moves[ply]) {
      *m = 0;
      key = kHashMoveKey;
      if (forget_hash_move) tree->ply_hash_moves[ply] = 0;
      continue;
    }
    int good;
    key = OrderingKey(tree, *m, wtm, &good);
    good_count += good;
  }
  return good_count;
}

// Hands out the entry at status.next and zeroes it.
inline packed_move TakeEntry(next_status_entry& status) {
  const packed_move move = *status.next;
  *status.next++ = 0;
  return move;
}

// The last stage: the next non-zero entry of the ply's list, zeroed (result 8), or 0 at its end.
inline int HandOutRemaining(search_block* tree, int ply) {
  next_status_entry& status = tree->next_status[ply];
  const packed_move* const end = tree->move_bounds[ply + 1];
  for (; status.next < end; status.next++) {
    if (!*status.next) continue;
    tree->ply_moves[ply] = TakeEntry(status);
    return 8;
  }
  return 0;
}

// Killer 1 (index 0) or 2 into ply_moves when it is playable here and not the hash move.
inline int HandOutKiller(search_block* tree, int ply, int wtm, int index) {
  const packed_move killer = tree->killer_moves[ply][index];
  if (killer == tree->ply_hash_moves[ply] || !IsPseudoLegal(tree, ply, wtm, killer)) return 0;
  tree->ply_moves[ply] = killer;
  return 1;
}

}  // namespace

int SelectNextMove(search_block* tree, int ply, int wtm) {
  next_status_entry& status = tree->next_status[ply];
  switch (status.phase) {
    case 1:
      status.phase = 2;
      if (tree->ply_hash_moves[ply] && IsPseudoLegal(tree, ply, wtm, tree->ply_hash_moves[ply])) {
        tree->ply_moves[ply] = tree->ply_hash_moves[ply];
        return 1;
      }
      [[fallthrough]];
    case 2: {
      status.phase = 3;
      packed_move* const start = tree->move_bounds[ply];
      packed_move* const end = GenerateCaptures(tree, ply, wtm, start);
      tree->move_bounds[ply + 1] = end;
      // A capture equal to the hash move was handed out already: it is zeroed here.
      status.remaining = KeyMoves(tree, ply, wtm, start, end, 1);
      SortByKey(start, tree->sort_keys, static_cast<int>(end - start));
      status.next = start;
    }
      [[fallthrough]];
    case 3:
      if (status.remaining > 0) {
        tree->ply_moves[ply] = TakeEntry(status);
        if (--status.remaining == 0) status.phase = 4;
        return 3;
      }
      status.phase = 4;
      [[fallthrough]];
    case 4:
      if (HandOutKiller(tree, ply, wtm, 0)) {
        status.phase = 5;
        return 4;
      }
      [[fallthrough]];
    case 5:
      status.phase = 6;
      if (HandOutKiller(tree, ply, wtm, 1)) return 5;
      [[fallthrough]];
    case 6:
      tree->move_bounds[ply + 1] = GenerateQuietMoves(tree, ply, wtm, tree->move_bounds[ply + 1]);
      status.phase = 8;
      status.next = tree->move_bounds[ply];
      [[fallthrough]];
    case 8:
      return HandOutRemaining(tree, ply);
    default:
      PrintLog(kDisplayAlways, "oops!  next_status.phase is bad! [normal %d]\n", status.phase);
      return 0;
  }
}

int SelectNextEvasion(search_block* tree, int ply, int wtm) {
  next_status_entry& status = tree->next_status[ply];
  switch (status.phase) {
    case 1:
      if (tree->ply_hash_moves[ply]) {
        status.phase = 7;
        if (IsPseudoLegal(tree, ply, wtm, tree->ply_hash_moves[ply])) {
          tree->ply_moves[ply] = tree->ply_hash_moves[ply];
          return 1;
        }
      }
      [[fallthrough]];
    case 7: {
      packed_move* const start = tree->move_bounds[ply];
      packed_move* const end = GenerateEvasions(tree, ply, wtm, start);
      tree->move_bounds[ply + 1] = end;
      status.phase = 8;
      KeyMoves(tree, ply, wtm, start, end, 0);
      SortByKey(start, tree->sort_keys, static_cast<int>(end - start));
      status.next = start;
    }
      [[fallthrough]];
    case 8:
      return HandOutRemaining(tree, ply);
    default:
      printf("oops!  next_status.phase is bad! [evasion %d]\n", status.phase);
      fflush(stdout);
      return 0;
  }
}

void UpdateKillers(search_block* tree, int ply, packed_move move) {
  if (!move || (move & kCaptureOrPromoteMask)) return;
  packed_move* killers = tree->killer_moves[ply];
  if (killers[0] == move) return;
  killers[1] = killers[0];
  killers[0] = move;
}
