// Small pieces shared by the quiescence, recursive and root searches.
#pragma once

#include "engine/engine.h"

namespace search_detail {

constexpr auto kRelaxed = std::memory_order_relaxed;

// Counts a node in the block; with count_down, also in the searching thread's countdown to its
// next time check, whose value is returned.
inline int32_t CountNode(search_block* tree, int count_down) {
  AddRelaxed(tree->node_count, uint64_t{1});
  if (!count_down) return 1;
  return --nodes_until_check[tree->owner_thread].left;
}

// Nodes of one thread between two of its time checks: the check interval shared out over the
// threads, so that the search as a whole checks (and thread 0 looks at the input) as often as
// one thread would.
inline int32_t NodeCheckInterval() {
  const int32_t interval = check_interval_nodes / SearchThreadCount();
  return interval > 0 ? interval : 1;
}

// Sorts a move list and its keys together, largest key first; equal keys keep their order.
inline void SortByKey(packed_move* moves, int32_t* keys, int count) {
  for (int i = 1; i < count; i++) {
    const packed_move move = moves[i];
    const int32_t key = keys[i];
    int j = i - 1;
    for (; j >= 0 && keys[j] < key; j--) {
      moves[j + 1] = moves[j];
      keys[j + 1] = keys[j];
    }
    moves[j + 1] = move;
    keys[j + 1] = key;
  }
}

// Records the node's window, value, side, depth and ply for a split of its remaining moves.
inline void RecordSplitNode(search_block* tree, int alpha, int beta, int wtm, int depth, int ply) {
  tree->split_alpha = alpha;
  tree->split_beta = beta;
  tree->split_value = alpha;
  tree->split_side = wtm;
  tree->split_depth = depth;
  tree->split_ply = ply;
}

// Draw by the fifty-move rule or by a repetition within the reach of the fifty-move counter:
// the newest min(count, (fifty + 1) / 2) keys of the list of the side to move, newest first.
inline int IsDrawByRule(const search_block* tree, int ply, int wtm) {
  const int fifty = tree->ply_states[ply].fifty_move_count;
  if (fifty > 99) return 1;
  const int count = tree->repetition_counts[wtm];
  const int reach = (fifty + 1) / 2 < count ? (fifty + 1) / 2 : count;
  const uint64_t key = tree->position.hash_key;
  const uint64_t* keys = tree->repetition_keys[wtm];
  for (int i = count - 1; i >= count - reach; i--)
    if (keys[i] == key) return 1;
  return 0;
}

// The line of the parent ends at this node: its move at ply - 1 and nothing after it.
inline void EndLineHere(search_block* tree, int ply, int end_kind) {
  variation_record& line = tree->variations[ply - 1];
  line.path[ply - 1] = tree->ply_moves[ply - 1];
  line.pathl = static_cast<uint8_t>(ply - 1);
  line.path_end_kind = static_cast<uint8_t>(end_kind);
  line.path_depth = static_cast<uint8_t>(iteration_depth);
}

// The node's own line is empty (standing pat is best so far).
inline void EmptyLine(search_block* tree, int ply) {
  variation_record& line = tree->variations[ply];
  line.pathl = static_cast<uint8_t>(ply - 1);
  line.path_end_kind = 0;
  line.path_depth = static_cast<uint8_t>(iteration_depth);
}

// Backs the line of this node up into the parent's, with the parent's move in front.
inline void BackUpLine(search_block* tree, int ply) {
  const variation_record& from = tree->variations[ply];
  variation_record& to = tree->variations[ply - 1];
  for (int p = ply; p <= from.pathl; p++) to.path[p] = from.path[p];
  to.path_end_kind = from.path_end_kind;
  to.pathl = from.pathl;
  to.path_depth = from.path_depth;
  to.path[ply - 1] = tree->ply_moves[ply - 1];
}

// A pawn move whose path ahead (own and adjacent files) holds no enemy pawn.
inline int IsPassedPawnPush(const search_block* tree, packed_move move, int wtm) {
  return MovePiece(move) == kPawn &&
         !(passed_pawn_mask[wtm][MoveTo(move)] & tree->position.side_bitboards[wtm ^ 1][kPawn]);
}

// The move may be reduced as a late move: a quiet move that is not a passed-pawn push, made
// by a side not in check, far enough from the frontier.
inline int MayReduce(const search_block* tree, packed_move move, int wtm, int depth, int in_check) {
  return depth - lmr_reduction - 1 >= lmr_min_distance && !in_check &&
         !(move & kCaptureOrPromoteMask) && !IsPassedPawnPush(tree, move, wtm);
}

// The depth change of a move just made at ply by wtm: the check extension for a checking move,
// the late-move reduction for a late quiet move (phase 8) that may be reduced, else 0. Sets the
// check flag of the next ply and counts what it decides.
inline int MoveExtension(search_block* tree, packed_move move, int wtm, int ply, int depth,
                         int phase) {
  if (InCheck(tree, wtm ^ 1)) {
    tree->check_flags[ply + 1] = 1;
    tree->check_extensions++;
    return check_extension;
  }
  tree->check_flags[ply + 1] = 0;
  if (phase != 8) return 0;
  tree->reduction_candidates++;
  if (!MayReduce(tree, move, wtm, depth, tree->check_flags[ply])) return 0;
  tree->reductions++;
  return -lmr_reduction;
}

// Futility near the leaves for a move made by a side not in check that neither was extended
// nor gives check, judged on the material balance after it: 1 when the move is to be searched
// in quiescence; the razoring margin at depth 4 takes one more ply off *step instead.
inline int FutileMove(const search_block* tree, int wtm, int depth, int alpha, int* step) {
  constexpr int kFutilityWindow = 32268;  // futility only while |alpha| is below this
  if (alpha <= -kFutilityWindow || alpha >= kFutilityWindow) return 0;
  const int material = wtm ? tree->position.material_evaluation : -tree->position.material_evaluation;
  if ((depth == 2 && material + futility_margin <= alpha) ||
      (depth == 3 && material + extended_futility_margin <= alpha))
    return 1;
  if (depth == 4 && material + razoring_margin <= alpha) *step -= 1;
  return 0;
}

// The search of a move's subtree at the next ply with the window (alpha, beta): quiescence when
// asked for or when the remaining depth is used up.
inline int SearchChild(search_block* tree, int alpha, int beta, int wtm, int depth, int ply,
                       int quiesce) {
  return quiesce || depth <= 0 ? -QuiesceWithChecks(tree, -beta, -alpha, wtm ^ 1, ply + 1)
                               : -AlphaBetaSearch(tree, -beta, -alpha, wtm ^ 1, depth, ply + 1, 1);
}

// This block's search must unwind: the whole search or its split subtree was stopped.
inline int Stopped(const search_block* tree) {
  return search_abort.load(kRelaxed) || tree->stop_flag.load(kRelaxed);
}

// The block has searched more than noise_level nodes (a setting a command may change meanwhile).
inline int PastNoise(const search_block* tree) {
  return static_cast<int64_t>(tree->node_count.load(kRelaxed)) > noise_level;
}

// Neither side has a castle right at the ply (a negative value records a castling done).
inline int NoCastleRights(const search_block* tree, int ply) {
  return tree->ply_states[ply].castle_rights[kWhite] <= 0 &&
         tree->ply_states[ply].castle_rights[kBlack] <= 0;
}

// A node without room for another move list in the block is taken as a leaf: its evaluation,
// the parent's line ending here when the value lies inside the window.
inline int LeafEvaluation(search_block* tree, int alpha, int beta, int wtm, int ply) {
  const int value = EvaluatePosition(tree, ply, wtm, alpha, beta);
  if (value > alpha && value < beta) EndLineHere(tree, ply, 0);
  return value;
}

}  // namespace search_detail
