// Iterative deepening: the search as the rest of the program sees it, one root search per
// iteration with an aspiration window that widens in fixed steps; and pondering on the
// opponent's time with the move it is expected to play.
#include <cstring>

#include "engine/search_internal.h"

using namespace search_detail;

int32_t search_in_progress = 0;
int32_t book_move_played;
int32_t search_begin_time, search_end_time;
int32_t elapsed_start_time;
int32_t exit_count = 99;
packed_move solution_moves[kMaxSolutionMoves];
int32_t solution_count;
int32_t solution_is_avoid;
packed_move ponder_move;
packed_move ponder_replies[kMaxMovesPerPosition];
int32_t ponder_reply_count;
int32_t ponder_value;
char hint_text[16] = "none";

namespace {

constexpr int kMaxIterations = 60;
constexpr int kWindow = 40;  // half width of the first window of an iteration

// The early tablebase stop is allowed unless an en-passant capture may come up: the most
// advanced pawns of the two sides on adjacent files, one of them still able to pass the other.
int TablebaseStopAllowed(const search_block* tree) {
  const position_record& p = tree->position;
  const bitboard white = p.side_bitboards[kWhite][kPawn], black = p.side_bitboards[kBlack][kPawn];
  if (!white || !black) return 1;
  const int w = HighestSetBit(white), b = HighestSetBit(black);
  const int apart = FileOf(w) - FileOf(b);
  if (apart != 1 && apart != -1) return 1;
  if (RankOf(w) == 1 && RankOf(b) > 2) return 0;
  if (RankOf(b) == 6 && RankOf(w) < 5) return 0;
  if (tree->ply_states[1].ep_square) return 0;
  return 1;
}

// Writes the move of the previous line into the transposition table at each ply and plays it,
// so that the next iteration searches that line first; all moves are taken back afterwards.
void InstallPreviousLine(search_block* tree, int wtm) {
  const variation_record& line = tree->variations[0];
  int side = wtm;
  int made = 0;
  for (int p = 1; p <= line.pathl; p++) {
    const packed_move move = line.path[p];
    if (!IsLegalMove(tree, p, side, move)) {
      PrintLog(kDisplayAlways, "ERROR, not installing bogus pv info at ply=%d\n", p);
      PrintLog(kDisplayAlways, "not installing from=%d  to=%d  piece=%d\n", MoveFrom(move), MoveTo(move),
               MovePiece(move));
      PrintLog(kDisplayAlways, "pathlen=%d\n", line.pathl);
      break;
    }
    InstallHashMove(tree, side, move);
    MakeMove(tree, p, move, side);
    made = p;
    side ^= 1;
  }
  for (int p = made; p >= 1; p--) {
    side ^= 1;
    UnmakeMove(tree, p, line.path[p], side);
  }
}

// Moves both window bounds by the highest steps set on the first root move.
void WidenWindow() {
  const int flags = root_list[0].flags;
  if (flags & kRootFailLow3) root_alpha = -kInfiniteScore;
  else if (flags & kRootFailLow2) root_alpha -= 200;
  else if (flags & kRootFailLow1) root_alpha -= 100;
  if (flags & kRootFailHigh3) root_beta = kInfiniteScore;
  else if (flags & kRootFailHigh2) root_beta += 200;
  else if (flags & kRootFailHigh1) root_beta += 100;
}

// Sets the next of three steps (first, second, third) on the first root move; returns 1 to 3.
int NextStep(int first) {
  std::atomic<int32_t>& flags = root_list[0].flags;
  if (!(flags & first)) {
    flags |= first;
    return 1;
  }
  if (!(flags & (first << 1))) {
    flags |= first << 1;
    return 2;
  }
  flags |= first << 2;
  return 3;
}

// Root moves in order of their node counts (the first stays first), the heavy and late flags
// of the next iteration, and the table of root node counts. Every flag ends with the iteration;
// the next one's heavy and late moves follow this one's node counts, so the first quarter of the
// list is never reduced.
void ReorderRootList(search_block* tree, int wtm) {
  const int n = root_list_size;
  for (int done = 0; !done;) {
    done = 1;
    for (int i = 1; i + 1 < n; i++) {
      if (root_list[i].node_count >= root_list[i + 1].node_count) continue;
      const root_move_entry entry = root_list[i];
      root_list[i] = root_list[i + 1];
      root_list[i + 1] = entry;
      done = 0;
    }
  }
  if (display_mask & kDisplayNodes) {
    // Shown with the flags this iteration ended with, before they are reset.
    PrintLog(kDisplayGeneral, "       move       nodes      hi/low   reduce\n");
    uint64_t total = 0;
    for (int i = 0; i < n; i++) {
      const root_move_entry& e = root_list[i];
      PrintLog(kDisplayGeneral, " %10s  %10llu       %d   %d     %d\n", MoveToText(tree, e.move, 1, wtm),
               static_cast<unsigned long long>(e.node_count), (e.flags & kRootFailHighAny) != 0,
               (e.flags & (kRootFailLow1 | kRootFailLow2 | kRootFailLow3)) != 0, (e.flags & kRootLate) != 0);
      total += e.node_count;
    }
    PrintLog(kDisplayNodes, "      total  %10llu\n", static_cast<unsigned long long>(total));
  }
  for (int i = 0; i < n; i++) root_list[i].flags = 0;
  if (n > 0 && root_list[0].node_count > 1000) {
    for (int i = 0; i < n && i < 16; i++)
      if (root_list[i].node_count > root_list[0].node_count / 3) root_list[i].flags |= kRootHeavy;
    for (int i = n / 4 + 1; i < n; i++) root_list[i].flags |= kRootLate;
  }
  for (int i = 0; i < n; i++) root_list[i].node_count = 0;
}

// Whether the best move of the iteration is a solution of the test position (or avoids the
// moves to avoid).
int SolvedIteration(const search_block* tree) {
  if (solution_count <= 0) return solution_is_avoid;
  const packed_move best = tree->variations[0].path[1];
  int found = 0;
  for (int i = 0; i < solution_count && i < kMaxSolutionMoves; i++) found |= solution_moves[i] == best;
  return solution_is_avoid ? !found : found;
}

// The span of one search: personality changes made meanwhile wait, and are applied when it ends
// (no helper thread is inside the tree then). A search may run inside another, as the book's
// search of its candidates at the root does; once the inner one ends the outer one goes on, and
// the changes made from then on wait as well: the spans are counted.
struct search_span {
  search_span() { search_in_progress++; }
  ~search_span() {
    search_in_progress--;
    ApplyPendingPersonality();
  }
};

}  // namespace

int IterativeDeepening(int wtm, int search_type, int root_list_prepared) {
  const search_span span;
  search_block* tree = search_blocks[0];
  const int ponder_move_search = search_type == 2;
  tree->ply_moves[0] = 0;
  side_draw_score[wtm] = draw_score;
  side_draw_score[wtm ^ 1] = -draw_score;
  time_abort_count.store(0, kRelaxed);
  search_abort.store(0, kRelaxed);
  book_move_played = 0;
  search_begin_time = search_start_time = elapsed_start_time = ClockCentiseconds();
  search_side = wtm;
  PrepareHashForSearch(tree);
  best_change_depth = 0;
  tree->node_count.store(0, kRelaxed);
  tree->fail_highs = tree->first_move_fail_highs = 0;
  split_count.store(0, kRelaxed);
  split_aborts.store(0, kRelaxed);
  blocks_in_use_max.store(0, kRelaxed);
  const int tablebase_stop_allowed = TablebaseStopAllowed(tree);

  // An annotation search always searches: a book move would stand for no depth and no score.
  if (!book_search_active && !annotating && book_move_hook(tree, wtm, root_list_prepared)) {
    book_move_played = 1;
    root_result = 0;
    root_value.store(0, kRelaxed);
    tree->variations[0] = tree->variations[1];
    if (analysis_mode) PostAnalysis(4, wtm, 0, 0, 0, 0, 0, post_text);
  } else if (!search_abort.load(kRelaxed)) {
    if (!root_list_prepared) BuildRootMoveList(wtm);
    egtb_search_pieces = (tb_swindle && !ponder_move_search && swindle_on) ? 0 : egtb_max_pieces;
    if (egtb_max_pieces && !egtb_search_pieces) PrintLog(kDisplayGeneral, "Drawn at root, trying for swindle.\n");
    next_progress_time = 1500;
    search_age = (search_age + 1) % 8;
    for (node_countdown& countdown : nodes_until_check) countdown.left = NodeCheckInterval();
    ClearStatistics(tree);
    search_side = wtm;

    if (root_list_size == 0) {
      // No legal move: mated or stalemated at the root.
      search_end_time = ClockCentiseconds();
      tree->variations[0].pathl = 0;
      tree->variations[0].path_depth = 0;
      const int value = InCheck(tree, wtm) ? 1 - kMateValue : side_draw_score[wtm];
      root_value.store(value, kRelaxed);
      PrintLog(kDisplayChanges | kDisplayVariation, "              depth   time  score   variation\n");
      PrintLog(kDisplayChanges | kDisplayVariation, "                                    (no moves)\n");
      tree->node_count.store(1, kRelaxed);
      if (!ponder_move_search) root_result = value;
      search_only_move = 0;
      return value;
    }

    AllocateMoveTime(search_type);
    iteration_depth = previous_variation.path_depth > 1 ? previous_variation.path_depth + 1 : 1;
    PrintLog(kDisplayChanges | kDisplayVariation, "              depth   time  score   variation (%d)\n", iteration_depth);
    time_abort_count.store(0, kRelaxed);
    search_abort.store(0, kRelaxed);
    tree->variations[0] = previous_variation;
    if (iteration_depth > 1) {
      root_alpha = previous_value - kWindow;
      root_beta = previous_value + kWindow;
    } else {
      root_alpha = -kInfiniteScore;
      root_beta = kInfiniteScore;
    }
    root_value.store(root_alpha, kRelaxed);

    // Helper threads, started when fewer are running than allowed.
    StartSearchThreads();

    noise_passed.store(0, kRelaxed);
    if (search_node_limit) check_interval_nodes = search_node_limit;
    int solved = 0;
    while (iteration_depth <= kMaxIterations) {
      // Every helper thread is idle here: personality changes typed meanwhile take effect.
      ApplyPendingPersonality();
      InstallPreviousLine(tree, wtm);
      if (trace_depth) {
        printf("==================================\n");
        printf("=      search iteration %2d       =\n", iteration_depth);
        printf("==================================\n");
      }

      // Nodes between two time and input checks: about a tenth of a second or less.
      int64_t interval;
      const uint64_t nodes = tree->node_count.load(kRelaxed);
      if (nodes) {
        const int32_t nps = nps_estimate.load(kRelaxed);
        if (analysis_mode) {
          interval = nps < 100000 ? nps : 100000;
        } else {
          interval = nps > 50000 ? nps : 50000;
          // A fixed time per move is kept to the hundredth of a second.
          if (move_time_target <= 50 || fixed_move_time.load()) interval /= 100;
          else if (move_time_target <= 100) interval /= 20;
          else if (move_time_target <= 300) interval /= 10;
        }
      } else {
        interval = check_interval_nodes;
      }
      if (search_node_limit) interval = static_cast<int64_t>(search_node_limit) - static_cast<int64_t>(nodes);
      if (interval > 3000000) interval = 3000000;
      if (interval < 1) interval = 1;
      check_interval_nodes = static_cast<int32_t>(interval);
      // A countdown still running from a longer interval (the last search's, or the first
      // iteration's) is cut to the new one: the clock is looked at as often from the start.
      // No helper is searching between two iterations.
      const int32_t per_thread = NodeCheckInterval();
      for (node_countdown& countdown : nodes_until_check)
        if (countdown.left > per_thread) countdown.left = per_thread;

      // Root searches until the value falls inside the window.
      thread_work[0].store(tree, kRelaxed);
      int v;
      for (;;) {
        for (int i = 0; i < root_list_size; i++) {
          if (root_list[i].flags & kRootTaken) continue;
          root_list[i].flags &= ~kRootLate;
          break;
        }
        v = SearchRootMoves(tree, root_alpha, root_beta, wtm, iteration_depth);
        noise_passed.store(PastNoise(tree), kRelaxed);
        if (search_abort.load(kRelaxed) || time_abort_count.load(kRelaxed)) break;
        if (v >= root_beta) {
          const int step = NextStep(kRootFailHigh1);
          WidenWindow();
          root_value.store(root_alpha, kRelaxed);
          root_list[0].flags &= ~kRootTaken;
          root_list[0].node_count = 0;
          PrintFailHighLowLine(tree, wtm, 1, step, root_list[0].move, v);
          continue;
        }
        if (v <= root_alpha && !(root_list[0].flags & kRootFailHighAny)) {
          const int step = NextStep(kRootFailLow1);
          WidenWindow();
          root_value.store(root_alpha, kRelaxed);
          root_list[0].flags &= ~kRootTaken;
          root_list[0].node_count = 0;
          easy_move = 0;
          PrintFailHighLowLine(tree, wtm, 0, step, root_list[0].move, v);
          continue;
        }
        break;
      }
      const int stopped = search_abort.load(kRelaxed) || time_abort_count.load(kRelaxed);
      const int value = root_value.load(kRelaxed);
      if (root_alpha < value && value < root_beta) root_result = value;

      solved = SolvedIteration(tree) ? solved + 1 : 0;

      const int32_t clock_now = ClockCentiseconds();
      search_clock.store(clock_now, kRelaxed);
      ReorderRootList(tree, wtm);
      const int elapsed = clock_now - search_start_time;
      nps_estimate = elapsed <= 10 ? 1000000
                                   : static_cast<int32_t>(100 * tree->node_count.load(kRelaxed) /
                                                          static_cast<uint64_t>(elapsed));
      if (!stopped && v != 1 - kMateValue &&
          (noise_passed.load(kRelaxed) || solved >= exit_count || v > kMateThreshold ||
           tree->variations[0].path_end_kind == 2))
        PrintVariation(tree, 5, wtm, elapsed, v, &tree->variations[0], 1);
      root_alpha = v - kWindow;
      root_value.store(root_alpha, kRelaxed);
      root_beta = v + kWindow;

      // The search ends on a mate within reach, a limit, a stop, the time target, a solved
      // test position or a root the tables resolve.
      if (iteration_depth > 3 && v >= kMateValue - 1 - iteration_depth && v > last_mate_score) break;
      if (search_depth_limit && iteration_depth >= search_depth_limit) break;
      if (stopped) break;
      if (searching_own_move && elapsed >= SearchStopTime()) break;
      if (solved >= exit_count) break;
      int table_value;
      if (iteration_depth > 3 && tree->position.TotalAllPieces <= egtb_max_pieces &&
          tablebase_stop_allowed && egtb_search_pieces && !tb_root_unresolved &&
          ProbeTablebase(tree, 1, wtm, &table_value))
        break;
      if (search_node_limit && tree->node_count.load(kRelaxed) >= static_cast<uint64_t>(search_node_limit))
        break;
      if (iteration_depth >= kMaxIterations) break;  // the last iteration stays the search's depth
      iteration_depth++;
    }

    // End of the search: the speed measured and the statistics.
    const int32_t now = ClockCentiseconds();
    search_clock.store(now, kRelaxed);
    search_elapsed = now - elapsed_start_time;
    if (search_elapsed > 10)
      nps_estimate = static_cast<int32_t>(100 * tree->node_count.load(kRelaxed) /
                                          static_cast<uint64_t>(search_elapsed));
    if (tree->evaluations < 1) tree->evaluations = 1;
    const int stopped_by_input = search_abort.load(kRelaxed) && !time_abort_count.load(kRelaxed);
    if (!stopped_by_input && !ponder_move_search) {
      tree->fail_highs++;
      tree->first_move_fail_highs++;
      PrintSearchStatistics(tree);
    }
  }

  // Helper threads end after the search unless they keep spinning for the next one.
  if (smpnice_on && !ponder_enabled && running_helpers.load(kRelaxed) > 0) {
    PrintLog(kDisplayGeneral, "terminating SMP processes.\n");
    EndHelperThreads(1);
  }
  search_only_move = 0;
  search_end_time = ClockCentiseconds();
  if (quit_requested) EndProgram(0);
  return root_result;
}

int PonderOnOpponentTime(int wtm) {
  search_block* tree = search_blocks[0];
  if (!ponder_enabled || force_mode || game_finished || input_waiting_hook()) return 0;
  // The moves below are tested and played from the game position.
  tree->ply_states[1] = tree->ply_states[0];
  snprintf(hint_text, sizeof hint_text, "none");
  auto ponder_move_bad = [&](int source) {
    if (!ponder_move || IsPseudoLegal(tree, 1, wtm, ponder_move)) return 0;
    PrintLog(kDisplayAlways, "ERROR.  ponder_move is illegal (%d).\n", source);
    PrintLog(kDisplayAlways, "ERROR.  PV pathl=%d\n", previous_variation.pathl);
    if (source < 3) PrintLog(kDisplayAlways, "ERROR.  move=%d  %x\n", ponder_move, ponder_move);
    return 1;
  };
  if (ponder_move_bad(1)) ponder_move = 0;

  // The move to expect: from the transposition table, else from a short search of its own.
  if (!ponder_move) {
    int value = -999999;
    ProbeHashTable(tree, 0, 0, wtm, &value, 999999);
    ponder_move = tree->ply_hash_moves[0];
    if (ponder_move_bad(2)) ponder_move = 0;
  }
  if (!ponder_move) {
    AllocateMoveTime(2);
    if (move_time_target < 20) return 0;
    searching_for_ponder_move = 1;
    PrintLog(kDisplayGeneral, "              puzzling over a move to ponder.\n");
    previous_variation.pathl = 0;
    previous_variation.path_depth = 0;
    memset(tree->killer_moves, 0, sizeof tree->killer_moves);
    IterativeDeepening(wtm, 2, 0);
    memset(tree->killer_moves, 0, sizeof tree->killer_moves);
    searching_for_ponder_move = 0;
    const variation_record& line = tree->variations[0];
    if (line.pathl < 1) return 0;
    ponder_move = line.path[1];
    for (int i = 1; i < line.pathl; i++) previous_variation.path[i] = line.path[i + 1];
    previous_variation.pathl = static_cast<uint8_t>(line.pathl - 1);
    previous_variation.path_depth = 0;
    if (ponder_move_bad(3)) return 0;
  }

  const char* text = MoveToText(tree, ponder_move, 1, wtm);
  PrintLog(kDisplayGeneral, "%s(%d): %s [pondering]\n", wtm ? "White" : "Black", game_move_number.load(), text);
  snprintf(hint_text, sizeof hint_text, "%s", text);
  if (post_on) {
    printf("Hint: %s\n", hint_text);
    fflush(stdout);
  }

  // The opponent's legal moves, for reading the move typed while the search runs.
  packed_move* end = GenerateCaptures(tree, 1, wtm, ponder_replies);
  end = GenerateQuietMoves(tree, 1, wtm, end);
  ponder_reply_count = static_cast<int32_t>(end - ponder_replies);
  for (packed_move* m = ponder_replies; m < end; m++) {
    const packed_move move = *m;
    MakeMove(tree, 1, move, wtm);
    const int illegal = InCheck(tree, wtm);
    UnmakeMove(tree, 1, move, wtm);
    if (illegal) *m = 0;
  }

  // Search the reply as if the expected move had been played.
  const packed_move expected = ponder_move;
  MakeMove(tree, 0, expected, wtm);
  const packed_move saved_opponent_move = last_opponent_move;
  last_opponent_move = expected;
  if (kibitz_level) snprintf(post_text, kPostTextSize, "n/a");
  searching_own_move = 0;
  searching_ponder = 1;
  // Counted back by one rather than restored, so that "mn" typed meanwhile stays in force.
  if (!wtm) game_move_number++;
  ponder_value = IterativeDeepening(wtm ^ 1, 1, 0);
  if (!wtm) game_move_number--;
  searching_ponder = searching_own_move = 0;
  last_opponent_move = saved_opponent_move;
  UnmakeMove(tree, 0, expected, wtm);
  tree->ply_states[1] = tree->ply_states[0];
  if (interrupt_kind == 1) return 1;
  if (interrupt_kind == 2) return 3;
  return 2;
}
