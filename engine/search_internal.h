// Small pieces shared by the quiescence, recursive and root searches.
#pragma once

#include "engine/engine.h"

namespace search_detail {

constexpr auto kRelaxed = std::memory_order_relaxed;

// Counts a node in the block; with count_down, also in the shared countdown to the next check.
// The countdown is shared without a lock: a lost update only moves the next check by a node.
inline int32_t CountNode(search_block* tree, int count_down) {
  AddRelaxed(tree->node_count, uint64_t{1});
  if (!count_down) return 1;
  const int32_t left = nodes_until_check.load(kRelaxed) - 1;
  nodes_until_check.store(left, kRelaxed);
  return left;
}

// The block has searched more than noise_level nodes.
inline int PastNoise(const search_block* tree) {
  return static_cast<int64_t>(tree->node_count.load(kRelaxed)) > noise_level;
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
