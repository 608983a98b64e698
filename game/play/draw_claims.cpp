// The draws the game loop claims after a move: the fifty-move rule, the third occurrence of a
// position, and material with which neither side can win.
#include <cstdio>
#include <cstring>

#include "engine/engine.h"
#include "game/game.h"

namespace {

// Neither side can force mate: no pawns, the engine's last value at the draw score, and at most
// a minor piece each, or two knights against at most a minor piece (or two minors) when the two
// knights' side is ahead.
int InsufficientMaterial(const search_block* tree) {
  const position_record& p = tree->position;
  if (p.piece_counts[kWhite][kPawn] || p.piece_counts[kBlack][kPawn]) return 0;
  if (last_move_value != side_draw_score[side_to_move]) return 0;
  const int w = p.piece_counts[kWhite][0], b = p.piece_counts[kBlack][0];
  if (w <= 4 && b <= 4) return 1;
  if (w == 6 && !p.piece_counts[kWhite][kBishop] && (b <= 4 || b == 6) && p.material_evaluation > 0)
    return 1;
  if (b == 6 && !p.piece_counts[kBlack][kBishop] && (w <= 4 || w == 6) && p.material_evaluation < 0)
    return 1;
  return 0;
}

// Exactly two earlier positions of the side now to move equal the current one.
int ThirdRepetition(const search_block* tree, int to_move) {
  int found = 0;
  const int count = tree->repetition_counts[to_move];
  for (int i = 0; i < count && i < kRepetitionListSize; i++)
    found += tree->repetition_keys[to_move][i] == tree->position.hash_key;
  return found == 2;
}

void Claim(const char* text, int after_my_move, const char* result, char* results, int size) {
  ConsoleInverseColors();
  PrintLog(kDisplayGeneral, "I claim a draw %s%s.\n", text, after_my_move ? " after my move" : "");
  ConsoleNormalColors();
  if (!gui_mode) return;
  if (!results) {
    PrintLog(kDisplayAlways, "%s", result);
    return;
  }
  const size_t used = strlen(results);
  snprintf(results + used, static_cast<size_t>(size) - used, "%s", result);
}

}  // namespace

void ClaimDraws(search_block* tree, int ply, int mover, int after_my_move, int* value,
                char* results, int size) {
  if (tree->ply_states[ply].fifty_move_count >= 100) {
    Claim("by the 50 move rule", after_my_move, "1/2-1/2 {Drawn by 50-move rule}\n", results, size);
    *value = side_draw_score[side_to_move];
  } else if (ThirdRepetition(tree, mover ^ 1)) {
    Claim("by 3-fold repetition", after_my_move, "1/2-1/2 {Drawn by 3-fold repetition}\n", results,
          size);
    *value = side_draw_score[side_to_move];
  }
  if (InsufficientMaterial(tree))
    Claim("due to insufficient material", after_my_move, "1/2-1/2 {Insufficient material}\n",
          results, size);
}
