// The root of every search: the root move list (ordered by a capture search, trimmed by the
// tablebases), one root search per aspiration window, the hand-out of root moves with the
// between-moves stop decision and the status line, and the recording of a new best move.
#include <cstring>

#include "engine/search_internal.h"

using namespace search_detail;

int32_t tb_swindle;
int32_t tb_root_unresolved;
int32_t best_change_depth;

namespace {

constexpr int kRemoved = -4000000;       // score of a move taken off the list
constexpr int kRemovedBelow = -3000000;  // scores at or below this leave the list
constexpr int kPreviousBestBonus = 2000000;
constexpr int kRootMoveMax = kMaxMovesPerPosition;

// The root is a table position whose probe is allowed: few men, no castle right at ply 1.
inline int TablebaseReach(const search_block* tree) {
  return tree->position.TotalAllPieces <= egtb_max_pieces && NoCastleRights(tree, 1);
}

inline int SideAhead(const search_block* tree, int wtm) {
  const int material = tree->position.material_evaluation;
  return wtm ? material > 0 : material < 0;
}

// Status line of the root move being searched, on standard output only.
void PrintRootStatus(search_block* tree, int wtm) {
  AcquireSpinLock(output_lock);
  const int index = tree->root_move_index;
  snprintf(tree->root_count_text, sizeof tree->root_count_text, "%d/%d", index + 1, root_list_size);
  const int32_t now = ClockCentiseconds();
  search_clock.store(now, kRelaxed);
  const int32_t elapsed = now - search_start_time;
  snprintf(tree->root_move_text, sizeof tree->root_move_text, "%-8s",
           MoveToText(tree, tree->ply_moves[1], 1, wtm));
  const uint64_t nodes = SearchNodeTotal();
  nps_estimate = static_cast<int32_t>(100 * nodes / static_cast<uint64_t>(elapsed > 1 ? elapsed : 1));
  PrintCurrentMoveStatus(tree, elapsed);
  ReleaseSpinLock(output_lock);
}

}  // namespace

void BuildRootMoveList(int wtm) {
  search_block* tree = search_blocks[0];
  const int opponent = wtm ^ 1;
  tb_swindle = 0;
  easy_move = 0;

  // A root found in the tables: a win keeps only the moves that keep the shortest win.
  int bound = 0;
  int value;
  if (egtb_max_pieces > 0 && TablebaseReach(tree) && ProbeTablebase(tree, 1, wtm, &value)) {
    if (swindle_on && value == side_draw_score[wtm] && SideAhead(tree, wtm)) tb_swindle = 1;
    bound = value > kMateThreshold ? -value - 1 : 0;
  }

  packed_move moves[kRootMoveMax];
  int32_t scores[kRootMoveMax];
  packed_move* end = GenerateCaptures(tree, 1, wtm, moves);
  end = GenerateQuietMoves(tree, 1, wtm, end);
  int count = static_cast<int>(end - moves);
  tree->move_bounds[1] = tree->move_buffer;
  tree->move_bounds[2] = tree->move_buffer;

  for (int i = 0; i < count; i++) {
    const packed_move move = moves[i];
    MakeMove(tree, 1, move, wtm);
    int score = kRemoved;
    if (!InCheck(tree, wtm)) {
      tree->ply_moves[1] = move;
      int removed = 0;
      if (TablebaseReach(tree)) {
        int after;
        if (tb_swindle) {
          removed = ProbeTablebase(tree, 2, opponent, &after) && after != side_draw_score[opponent];
        } else if (bound && ProbeTablebase(tree, 2, opponent, &after)) {
          const int draw = side_draw_score[opponent];
          removed = (bound > draw && bound > after) || (bound < draw && bound < after);
        }
      }
      if (!removed) {
        score = -QuiesceCaptures(tree, -kMateValue, kMateValue, opponent, 2);
        if (previous_variation.pathl >= 1 && move == previous_variation.path[1])
          score += kPreviousBestBonus;
        if (MovePromote(move) && MovePromote(move) != kQueen) score -= 50;
      }
    }
    UnmakeMove(tree, 1, move, wtm);
    scores[i] = score;
  }

  SortByKey(moves, scores, count);
  while (count > 0 && scores[count - 1] <= kRemovedBelow) count--;
  if (count > kRootListSize) count = kRootListSize;
  if (count > 0 && scores[0] > 1000000) scores[0] -= kPreviousBestBonus;

  // An easy move stands out by more than two pawns: a recapture, or a move that wins little.
  if (count > 1 && scores[0] > scores[1] + 200) {
    const packed_move best = moves[0];
    const int recapture = MoveCaptured(best) && MoveTo(best) == MoveTo(last_opponent_move) &&
                          MoveCaptured(best) == MovePiece(last_opponent_move);
    if (recapture || scores[0] < 100) easy_move = 1;
  }

  if (display_mask & kDisplayPly1) {
    PrintLog(kDisplayPly1, "%d moves at root\n", count);
    PrintLog(kDisplayPly1, "        move   score\n");
    for (int i = 0; i < count; i++) {
      PrintLog(kDisplayPly1, "%12s", MoveToText(tree, moves[i], 1, wtm));
      PrintLog(kDisplayPly1, "%8d\n", scores[i]);
    }
  }

  // A table win whose every move leaves the tables (or their values) cannot be followed.
  tb_root_unresolved = 0;
  if (bound) {
    tb_root_unresolved = 1;
    for (int i = 0; i < count && tb_root_unresolved; i++) {
      MakeMove(tree, 1, moves[i], wtm);
      int after;
      if (TablebaseReach(tree) && ProbeTablebase(tree, 2, opponent, &after) &&
          after != side_draw_score[opponent])
        tb_root_unresolved = 0;
      UnmakeMove(tree, 1, moves[i], wtm);
    }
  }

  for (int i = 0; i < count; i++) root_list[i] = root_move_entry(0, moves[i], 128);
  if (count > 0) root_list[0].flags = 0;
  root_list_size = count;
}

int SearchRootMoves(search_block* tree, int alpha, int beta, int wtm, int depth) {
  tree->check_flags[1] = static_cast<int8_t>(InCheck(tree, wtm));
  int searched = 0;
  while (const int phase = SelectNextRootMove(tree, wtm)) {
    tree->move_phases[1] = static_cast<int8_t>(phase);
    const packed_move move = tree->ply_moves[1];
    MakeMove(tree, 1, move, wtm);
    const int extension = MoveExtension(tree, move, wtm, 1, depth, phase);

    const uint64_t nodes_before = tree->node_count.load(kRelaxed);
    const int child_depth = depth + extension - 1;
    int v;
    if (!searched) {
      v = SearchChild(tree, alpha, beta, wtm, child_depth, 1, 0);
    } else {
      v = SearchChild(tree, alpha, alpha + 1, wtm, child_depth, 1, 0);
      if (v > alpha && extension < 0) v = SearchChild(tree, alpha, alpha + 1, wtm, depth - 1, 1, 0);
      if (v > alpha && v < beta)
        v = SearchChild(tree, alpha, beta, wtm, depth + (extension > 0 ? extension : 0) - 1, 1, 0);
    }
    searched++;
    if (search_abort.load(kRelaxed)) {
      UnmakeMove(tree, 1, move, wtm);
      return 0;
    }
    SetRootMoveNodes(move, tree->node_count.load(kRelaxed) - nodes_before);
    if (v > alpha) {
      AcquireSpinLock(root_lock);
      RecordRootBest(tree, v, beta);
      ReleaseSpinLock(root_lock);
      if (v >= beta) {
        UpdateKillers(tree, 1, move);
        UnmakeMove(tree, 1, move, wtm);
        return v;
      }
      alpha = v;
    }
    root_value.store(alpha, kRelaxed);
    UnmakeMove(tree, 1, move, wtm);
    if (search_abort.load(kRelaxed)) return 0;

    // Root split: idle threads take the remaining root moves.
    if (split_at_root && idle_threads.load(kRelaxed) > 0 && RootSplitAllowed()) {
      RecordSplitNode(tree, alpha, beta, wtm, depth, 1);
      if (CreateSplitPoint(tree)) {
        if (search_abort.load(kRelaxed)) return 0;
        const int s = tree->split_best;
        if (s >= beta) {
          UpdateKillers(tree, 1, tree->cutoff_move);
          tree->fail_highs++;
          return s;
        }
        if (s > alpha) {
          alpha = s;
          break;
        }
      }
    }
  }

  if (search_abort.load(kRelaxed) || time_abort_count.load(kRelaxed)) return 0;
  if (!searched) {
    const int value = InCheck(tree, wtm) ? 1 - kMateValue : side_draw_score[wtm];
    if (alpha <= value && value < beta) {
      variation_record& line = tree->variations[1];
      line.pathl = 0;
      line.path_end_kind = 0;
      line.path_depth = static_cast<uint8_t>(iteration_depth);
      AcquireSpinLock(root_lock);
      RecordRootLine(tree, value, beta, 0);
      ReleaseSpinLock(root_lock);
    }
    return value;
  }
  UpdateKillers(tree, 1, tree->variations[1].path[1]);
  return alpha;
}

namespace {

// The next root move not yet taken, marked taken, or -1 when the root search is to end here
// (the first move failed low, or every move is taken). Caller holds root_lock.
int TakeNextRootMove() {
  // The first move failed low: the iteration loop widens the window at once.
  int taken = 0;
  for (int i = 0; i < root_list_size; i++) taken += (root_list[i].flags & kRootTaken) != 0;
  if (taken == 1 && (root_list[0].flags & kRootTaken) && root_value.load(kRelaxed) == root_alpha &&
      !(root_list[0].flags & kRootFailHighAny))
    return -1;
  for (int index = 0;; index++) {
    while (index < root_list_size && (root_list[index].flags & kRootTaken)) index++;
    if (index >= root_list_size) return -1;
    root_list[index].flags |= kRootTaken;
    if (!search_only_move || search_only_move == root_list[index].move) return index;
  }
}

}  // namespace

int SelectNextRootMove(search_block* tree, int wtm) {
  time_abort_count.fetch_add(ShouldStopSearch(tree, 1), kRelaxed);
  if (time_abort_count.load(kRelaxed)) return 0;
  if (!annotating && !searching_ponder && !book_search_active && root_list_size == 1 &&
      iteration_depth > 4) {
    search_abort.store(1, kRelaxed);
    return 0;
  }
  // The list is handed out and reordered under one lock: at a root split several threads take
  // moves while a new best move moves to the front.
  AcquireSpinLock(root_lock);
  const int index = TakeNextRootMove();
  const int late = index >= 0 && (root_list[index].flags & kRootLate);
  if (index >= 0) {
    tree->ply_moves[1] = root_list[index].move;
    tree->root_move_index = index;
  }
  ReleaseSpinLock(root_lock);
  if (index < 0) return 0;
  if (PastNoise(tree) && (display_mask & kDisplayMoves))
    PrintRootStatus(tree, wtm);
  return late ? 8 : 1;
}

void SetRootMoveNodes(packed_move move, uint64_t nodes) {
  AcquireSpinLock(root_lock);
  for (int i = 0; i < root_list_size; i++)
    if (root_list[i].move == move) root_list[i].node_count = nodes;
  ReleaseSpinLock(root_lock);
}

void ReleaseRootMove(packed_move move) {
  AcquireSpinLock(root_lock);
  for (int i = 0; i < root_list_size; i++)
    if (root_list[i].move == move) root_list[i].flags &= ~kRootTaken;
  ReleaseSpinLock(root_lock);
}

void RecordRootLine(search_block* tree, int value, int beta, int move_made) {
  if (PastNoise(tree)) noise_passed.store(1, kRelaxed);
  if (search_abort.load(kRelaxed)) return;
  best_change_depth = iteration_depth;
  if (move_made) {
    // The new best move goes to the front of the list.
    const packed_move move = tree->ply_moves[1];
    int i = 0;
    while (i < root_list_size && root_list[i].move != move) i++;
    if (i > 0 && i < root_list_size) {
      const root_move_entry entry = root_list[i];
      for (; i > 0; i--) root_list[i] = root_list[i - 1];
      root_list[0] = entry;
      easy_move = 0;
    }
  }
  const int32_t now = ClockCentiseconds();
  search_clock.store(now, kRelaxed);
  variation_record& line = tree->variations[1];
  const packed_move move = tree->ply_moves[1];
  if (move_made && (line.pathl < 1 || line.path[1] != move)) {
    // No line below the move (a fail high): the move alone.
    line.path[1] = move;
    line.path_end_kind = 0;
    line.pathl = 1;
    line.path_depth = static_cast<uint8_t>(iteration_depth);
  }
  if (value < beta) {
    // The line is printed from the root position.
    if (move_made) UnmakeMove(tree, 1, move, search_side);
    PrintVariation(tree, 6, search_side, now - search_start_time, value, &line);
    if (move_made) MakeMove(tree, 1, move, search_side);
  }
  tree->variations[0] = line;
  search_blocks[0]->variations[0] = line;
}

void RecordRootBest(search_block* tree, int value, int beta) { RecordRootLine(tree, value, beta, 1); }
