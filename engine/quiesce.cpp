// Quiescence search: standing pat on the evaluation, the captures that do not lose material
// (and, on the first quiescence ply, the quiet checks), and every evasion after a check.
#include "engine/search_internal.h"

using namespace search_detail;

namespace {

// Units of the captured man for the last-piece test: a pawn or a king is never the opponent's last
// piece, whose pieces count (knight and bishop 3, rook 5, queen 9) is what a capture must match.
const int kCapturedUnits[7] = {0, 1, 3, 3, 5, 9, 99};

// Generates the captures of the side to move at the ply, keeps those worth searching in place at
// the start of the list with their keys, sorted highest first, and sets the next ply's list
// start after them. Returns the number kept, or -1 when a capture takes the king (the move
// that led here was illegal).
int FilteredCaptures(search_block* tree, int ply, int wtm) {
  packed_move* const start = tree->move_bounds[ply];
  packed_move* const end = GenerateCaptures(tree, ply, wtm, start);
  const int enemy_pieces = tree->position.piece_counts[wtm ^ 1][0];
  int kept = 0;
  for (packed_move* m = start; m < end; m++) {
    const int captured = MoveCaptured(*m), mover = MovePiece(*m);
    if (captured == kKing) return -1;
    // Not cheaper than its victim, not the opponent's last piece, and losing: dropped.
    if (piece_values[mover] >= piece_values[captured] && enemy_pieces != kCapturedUnits[captured] &&
        StaticExchange(tree, MoveFrom(*m), MoveTo(*m), wtm) < 0)
      continue;
    tree->sort_keys[kept] = 128 * piece_values[captured] - piece_values[mover];
    start[kept++] = *m;
  }
  SortByKey(start, tree->sort_keys, kept);
  tree->move_bounds[ply + 1] = start + kept;
  return kept;
}

// Stand pat: returns the evaluation and sets best to it when it beats alpha (the node's line
// then empty), else to alpha.
inline int StandPat(search_block* tree, int alpha, int beta, int wtm, int ply, int* best) {
  const int s = EvaluatePosition(tree, ply, wtm, alpha, beta);
  *best = alpha;
  if (s > alpha) {
    *best = s;
    if (s < beta) EmptyLine(tree, ply);
  }
  return s;
}

// Draw by rule at a quiescence node: the value for the side to move, the parent's line ending
// here when it is below beta.
inline int DrawValue(search_block* tree, int beta, int wtm, int ply) {
  const int value = side_draw_score[wtm];
  if (value < beta) EndLineHere(tree, ply, 0);
  return value;
}

// Without room for another move list the node is a leaf: the stand-pat result, its line backed up.
inline int LeafValue(search_block* tree, int ply, int alpha, int best) {
  if (best != alpha) BackUpLine(tree, ply);
  return best;
}

}  // namespace

int QuiesceWithChecks(search_block* tree, int alpha, int beta, int wtm, int ply) {
  if (ply >= kMaxPly) return beta;
  CountNode(tree, 1);
  if (IsDrawByRule(tree, ply, wtm)) return DrawValue(tree, beta, wtm, ply);
  int best;
  if (StandPat(tree, alpha, beta, wtm, ply, &best) >= beta) return best;
  if (!MoveBufferHasRoom(tree, ply)) return LeafValue(tree, ply, alpha, best);

  const int kept = FilteredCaptures(tree, ply, wtm);
  if (kept < 0) return beta;
  const packed_move* const captures = tree->move_bounds[ply];
  for (int i = 0; i < kept; i++) {
    const packed_move move = captures[i];
    tree->ply_moves[ply] = move;
    MakeMove(tree, ply, move, wtm);
    if (!InCheck(tree, wtm)) {
      int v;
      if (InCheck(tree, wtm ^ 1)) {
        tree->qsearch_checks++;
        v = -QuiesceEvasions(tree, -beta, -best, wtm ^ 1, ply + 1);
      } else {
        v = -QuiesceCaptures(tree, -beta, -best, wtm ^ 1, ply + 1);
      }
      UnmakeMove(tree, ply, move, wtm);
      if (v > best) {
        if (v >= beta) return v;
        best = v;
      }
    } else {
      UnmakeMove(tree, ply, move, wtm);
    }
    if (tree->stop_flag.load(kRelaxed)) return 0;
  }

  // Quiet checks that do not lose the moving man, in the ply's stretch of the move buffer.
  packed_move* const checks = tree->move_bounds[ply];
  packed_move* const checks_end = GenerateQuietChecks(tree, wtm, checks);
  tree->move_bounds[ply + 1] = checks_end;
  for (const packed_move* m = checks; m < checks_end; m++) {
    const packed_move move = *m;
    tree->ply_moves[ply] = move;
    if (StaticExchange(tree, MoveFrom(move), MoveTo(move), wtm) < 0) continue;
    MakeMove(tree, ply, move, wtm);
    if (!InCheck(tree, wtm)) {
      tree->qsearch_checks++;
      const int v = -QuiesceEvasions(tree, -beta, -best, wtm ^ 1, ply + 1);
      UnmakeMove(tree, ply, move, wtm);
      if (v > best) {
        if (v >= beta) return v;
        best = v;
      }
    } else {
      UnmakeMove(tree, ply, move, wtm);  // illegal: changes nothing
    }
    if (tree->stop_flag.load(kRelaxed)) return 0;
  }
  if (best != alpha) BackUpLine(tree, ply);
  return best;
}

int QuiesceCaptures(search_block* tree, int alpha, int beta, int wtm, int ply) {
  if (ply >= kMaxPly) return beta;
  CountNode(tree, 1);
  tree->move_bounds[ply + 1] = tree->move_bounds[ply];
  int best;
  const int s = StandPat(tree, alpha, beta, wtm, ply, &best);
  if (s >= beta) return s;
  if (!MoveBufferHasRoom(tree, ply)) return LeafValue(tree, ply, alpha, best);

  const int kept = FilteredCaptures(tree, ply, wtm);
  if (kept < 0) return beta;
  if (kept == 0) {
    // Nothing to search: the evaluation itself, even below alpha.
    if (s > alpha) BackUpLine(tree, ply);
    return s;
  }
  const packed_move* const captures = tree->move_bounds[ply];
  for (int i = 0; i < kept; i++) {
    const packed_move move = captures[i];
    tree->ply_moves[ply] = move;
    MakeMove(tree, ply, move, wtm);
    const int v = -QuiesceCaptures(tree, -beta, -best, wtm ^ 1, ply + 1);
    UnmakeMove(tree, ply, move, wtm);
    if (v > best) {
      if (v >= beta) return v;
      best = v;
    }
    if (tree->stop_flag.load(kRelaxed)) return 0;
  }
  if (best != alpha) BackUpLine(tree, ply);
  return best;
}

int QuiesceEvasions(search_block* tree, int alpha, int beta, int wtm, int ply) {
  if (ply >= kMaxPly) return beta;
  CountNode(tree, 0);
  if (IsDrawByRule(tree, ply, wtm)) return DrawValue(tree, beta, wtm, ply);
  tree->move_bounds[ply + 1] = tree->move_bounds[ply];
  if (!MoveBufferHasRoom(tree, ply)) return LeafEvaluation(tree, alpha, beta, wtm, ply);
  tree->next_status[ply].phase = 1;
  tree->ply_hash_moves[ply] = 0;
  int best = alpha, searched = 0;
  while (const int phase = SelectNextEvasion(tree, ply, wtm)) {
    tree->move_phases[ply] = static_cast<int8_t>(phase);
    const packed_move move = tree->ply_moves[ply];
    MakeMove(tree, ply, move, wtm);
    const int v = -QuiesceCaptures(tree, -beta, -best, wtm ^ 1, ply + 1);
    UnmakeMove(tree, ply, move, wtm);
    searched++;
    if (v > best) {
      if (v >= beta) return v;
      best = v;
    }
    if (tree->stop_flag.load(kRelaxed)) return 0;
  }
  if (searched) {
    if (best != alpha) BackUpLine(tree, ply);
    return best;
  }
  // No evasion: mated, or (should the king not be attacked after all) stalemated.
  const int value = InCheck(tree, wtm) ? ply - kMateValue : side_draw_score[wtm];
  if (alpha <= value && value < beta) EndLineHere(tree, ply, 0);
  return value;
}
