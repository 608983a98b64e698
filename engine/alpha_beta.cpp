// The recursive search below the root: principal-variation alpha-beta with the transposition
// table, tablebase probes, null move, check extension, late-move reduction, futility pruning
// near the leaves and the split test of the parallel search; and the draw test of book selection.
#include "engine/search_internal.h"

using namespace search_detail;

namespace {

// On thread 0, runs the commands typed while the search runs.
inline void PollInput(const search_block* tree, int ply) {
  if (tree->owner_thread == 0 && input_waiting_hook()) check_input_hook(ply);
}

// A cutoff by move with value v: the quiet move becomes killer 1, the result a lower bound.
inline int Cutoff(search_block* tree, int ply, int depth, int wtm, packed_move move, int v,
                  int first_move) {
  UpdateKillers(tree, ply, move);
  StoreHashTable(tree, ply, depth, wtm, kLowerBound, v, move);
  tree->fail_highs++;
  if (first_move) tree->first_move_fail_highs++;
  return v;
}

// A tablebase value seen from the node: mate distances counted from the root, a table draw of
// draw score 0 moved one point toward the side ahead in material.
inline int TablebaseValue(const search_block* tree, int ply, int wtm, int score) {
  if (score > kMateThreshold) return score + 1 - ply;
  if (score < -kMateThreshold) return score + ply;
  if (score == 0) {
    const int material = wtm ? tree->position.material_evaluation : -tree->position.material_evaluation;
    return side_draw_score[wtm] + (material > 0) - (material < 0);
  }
  return score;
}

}  // namespace

int AlphaBetaSearch(search_block* tree, int alpha, int beta, int wtm, int depth, int ply,
                    int do_null) {
  // Node count, time check and (thread 0) input polling, each thread on its own countdown.
  if (CountNode(tree, 1) <= 0) {
    nodes_until_check[tree->owner_thread].left = NodeCheckInterval();
    if (ShouldStopSearch(tree, 0)) {
      time_abort_count.fetch_add(1, kRelaxed);
      search_abort.store(1, kRelaxed);
      return 0;
    }
    PollInput(tree, ply);
  }
  if (ply >= kMaxPly) return beta;

  // Draw by the fifty-move rule or by repetition.
  if (IsDrawByRule(tree, ply, wtm)) {
    const int value = side_draw_score[wtm];
    if (value < beta) EndLineHere(tree, ply, 0);
    return value;
  }

  // Transposition table.
  int hash_value = alpha;
  switch (ProbeHashTable(tree, ply, depth, wtm, &hash_value, beta)) {
    case kHashLower:
      return beta;
    case kHashUpper:
      return alpha;
    case kHashExact:
      if (hash_value < beta) EndLineHere(tree, ply, 1);
      return hash_value;
    case kHashTablebase:
      if (hash_value < beta) EndLineHere(tree, ply, 2);
      return hash_value;
    case kHashAvoidNull:
      do_null = 0;
      break;
  }

  // Tablebases, where a capture or promotion may have brought the position into them.
  const position_record& position = tree->position;
  if (ply <= iteration_depth && position.TotalAllPieces <= egtb_search_pieces &&
      NoCastleRights(tree, ply) && ((tree->ply_moves[ply - 1] & kCaptureOrPromoteMask) || ply < 3)) {
    tree->egtb_probes++;
    int score;
    if (ProbeTablebase(tree, ply, wtm, &score)) {
      tree->egtb_hits++;
      const int value = TablebaseValue(tree, ply, wtm, score);
      if (value < beta) EndLineHere(tree, ply, 2);
      StoreHashTable(tree, ply, kTablebaseDraft, wtm, kExactBound, value, 0);
      return value;
    }
  }

  tree->check_flags[ply + 1] = 0;
  tree->move_bounds[ply + 1] = tree->move_bounds[ply];
  if (!MoveBufferHasRoom(tree, ply)) return LeafEvaluation(tree, alpha, beta, wtm, ply);
  const int in_check = tree->check_flags[ply];

  // Null move: the opponent moves twice; if that still fails high, so will a real move.
  const int pieces = position.piece_counts[wtm][0];
  if (do_null && alpha == beta - 1 && !in_check && pieces && (pieces > 9 || depth < 7)) {
    tree->ply_moves[ply] = 0;
    tree->move_phases[ply] = 0;
    ply_state& next = tree->ply_states[ply + 1];
    next = tree->ply_states[ply];
    next.fifty_move_count = 0;  // no repetition is seen across the null move
    const uint64_t saved_key = tree->position.hash_key;
    if (next.ep_square) {
      tree->position.hash_key ^= enpassant_keys[next.ep_square];
      next.ep_square = 0;
    }
    const int null_depth = depth - null_move_reduction - 1;
    const int v = null_depth > 0
                      ? -AlphaBetaSearch(tree, -beta, -beta + 1, wtm ^ 1, null_depth, ply + 1, 0)
                      : -QuiesceWithChecks(tree, -beta, -beta + 1, wtm ^ 1, ply + 1);
    tree->position.hash_key = saved_key;
    if (Stopped(tree)) return 0;
    if (v >= beta) {
      StoreHashTable(tree, ply, depth, wtm, kLowerBound, v, 0);
      return v;
    }
  }

  // The moves.
  const int original_alpha = alpha;
  const uint64_t entry_nodes = tree->node_count.load(kRelaxed);
  int searched = 0;
  int upper = beta;  // the window's upper bound for the next move: beta, then a null window
  tree->next_status[ply].phase = 1;
  for (;;) {
    const int phase = in_check ? SelectNextEvasion(tree, ply, wtm) : SelectNextMove(tree, ply, wtm);
    if (!phase) break;
    tree->move_phases[ply] = static_cast<int8_t>(phase);
    const packed_move move = tree->ply_moves[ply];
    MakeMove(tree, ply, move, wtm);
    // Outside check, a move that leaves the own king attacked is illegal. In check the evasions
    // are legal; the hash move, not generated here, is tested as well.
    if ((!in_check || phase == 1) && InCheck(tree, wtm)) {
      if (!in_check) CountNode(tree, 0);
      UnmakeMove(tree, ply, move, wtm);
      continue;
    }

    // Extension or reduction, and futility near the leaves after the first move.
    const int extension = MoveExtension(tree, move, wtm, ply, depth, phase);
    int step = extension - 1;
    const int quiesce = searched && extension <= 0 && !in_check && !tree->check_flags[ply + 1] &&
                        FutileMove(tree, wtm, depth, alpha, &step);

    int v = SearchChild(tree, alpha, upper, wtm, depth + step, ply, quiesce);
    // A reduced move (late move or razoring margin) that beats alpha is searched again one ply
    // shallower than the node.
    if (v > alpha && step < -1)
      v = -AlphaBetaSearch(tree, -upper, -alpha, wtm ^ 1, depth - 1, ply + 1, 1);
    if (Stopped(tree)) {
      UnmakeMove(tree, ply, move, wtm);
      return 0;
    }

    if (v > alpha) {
      if (v >= beta) {
        UnmakeMove(tree, ply, move, wtm);
        return Cutoff(tree, ply, depth, wtm, move, v, searched == 0);
      }
      if (searched) {
        // A null-window result inside the window: the full window decides.
        v = SearchChild(tree, alpha, beta, wtm, depth + (step > -1 ? step : -1), ply, 0);
        if (Stopped(tree)) {
          UnmakeMove(tree, ply, move, wtm);
          return 0;
        }
        if (v >= beta) {
          UnmakeMove(tree, ply, move, wtm);
          return Cutoff(tree, ply, depth, wtm, move, v, 0);
        }
        if (v > alpha) alpha = v;
      } else {
        alpha = v;
      }
    }
    searched++;
    upper = alpha + 1;
    UnmakeMove(tree, ply, move, wtm);
    if (Stopped(tree)) return 0;

    // Split point: idle threads share the remaining moves of this node. The node's own count
    // is tested first: the idle count is written by every thread that goes idle or back to work.
    if (tree->node_count.load(kRelaxed) - entry_nodes >
            static_cast<uint64_t>(split_min_nodes.load()) &&
        idle_threads.load(kRelaxed) > 0) {
      RecordSplitNode(tree, alpha, beta, wtm, depth, ply);
      if (CreateSplitPoint(tree)) {
        if (Stopped(tree)) return 0;
        PollInput(tree, ply);
        const int s = tree->split_best;
        if (s >= beta) {
          UpdateKillers(tree, ply, tree->cutoff_move);
          StoreHashTable(tree, ply, depth, wtm, kLowerBound, s, tree->cutoff_move);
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

  if (!searched) {
    // Mate or stalemate.
    const int value = InCheck(tree, wtm) ? ply - kMateValue : side_draw_score[wtm];
    if (alpha <= value && value < beta) EndLineHere(tree, ply, 0);
    return value;
  }
  if (alpha == original_alpha) {
    StoreHashTable(tree, ply, depth, wtm, kUpperBound, alpha, 0);
    return alpha;
  }
  BackUpLine(tree, ply);
  const packed_move best = tree->variations[ply].path[ply];
  UpdateKillers(tree, ply, best);
  StoreHashTable(tree, ply, depth, wtm, kExactBound, alpha, best);
  return alpha;
}

int IsDrawByRuleOrRepetition(search_block* tree, int ply, int wtm) {
  if (tree->ply_states[ply].fifty_move_count > 99) return 1;
  const uint64_t key = tree->position.hash_key;
  for (int i = 0; i < tree->repetition_counts[wtm]; i++)
    if (tree->repetition_keys[wtm][i] == key) return 1;
  return 0;
}
