// The tablebase line: from the game position, the best move by the endgame tables at each step,
// to the mate, a repetition or a position the tables cannot score; printed as one text wrapped
// at the line length.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/engine.h"
#include "game/commands.h"

namespace {

constexpr int kMaxLineSteps = 1023;
constexpr size_t kLineTextSize = 16384;

// A step of the line, with what its take-back needs.
struct line_step {
  packed_move move;
  int side;
  uint64_t hash_key, pawn_hash_key;  // before the move
  ply_state state;                    // ply 1's state before the move
};
line_step line_steps[kMaxLineSteps];
uint64_t step_keys[kMaxLineSteps];  // the position at the start of each step
char line_text[kLineTextSize];
size_t line_length_used = 0;

void AppendToLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
void AppendToLine(const char* format, ...) {
  if (line_length_used >= kLineTextSize - 1) return;
  va_list args;
  va_start(args, format);
  const int n = vsnprintf(line_text + line_length_used, kLineTextSize - line_length_used, format, args);
  va_end(args);
  if (n > 0) line_length_used += static_cast<size_t>(n);
  if (line_length_used > kLineTextSize - 1) line_length_used = kLineTextSize - 1;
}

// The best move of side by the tables at ply 1 (0 when no move can be scored), how many legal
// moves there are, and whether no other move scores as well.
packed_move BestTableMove(search_block* tree, int side, int* legal, int* unique) {
  packed_move list[kMaxMovesPerPosition];
  packed_move* end = GenerateCaptures(tree, 1, side, list);
  end = GenerateQuietMoves(tree, 1, side, end);
  packed_move best_move = 0;
  int best = -32769;
  *legal = *unique = 0;
  for (const packed_move* m = list; m < end; m++) {
    MakeMove(tree, 1, *m, side);
    if (!InCheck(tree, side)) {
      ++*legal;
      int value = 0, scored = 1;
      if (tree->position.TotalAllPieces == 2) {
        value = side_draw_score[side];
      } else {
        int score;
        scored = ProbeTablebase(tree, 2, side ^ 1, &score);
        value = -score;
      }
      if (scored && value > best) {
        best = value;
        best_move = *m;
        *unique = 1;
      } else if (scored && value == best) {
        *unique = 0;
      }
    }
    UnmakeMove(tree, 1, *m, side);
  }
  return best_move;
}

// Prints the text; longer than the line length, it is cut at the first blank among its
// characters 64 to 79 (else after 80) and the rest handled alike.
void PrintWrapped(const char* text) {
  size_t left = strlen(text);
  while (left > 0 && static_cast<long>(left) > line_length) {
    size_t cut = 0;
    int blank = 0;
    for (size_t i = 64; i < 80 && i < left; i++) {
      if (text[i] == ' ') {
        cut = i;
        blank = 1;
        break;
      }
    }
    if (!blank) cut = left < 80 ? left : 80;
    printf("%.*s\n", static_cast<int>(cut), text);
    text += cut + blank;
    left -= cut + blank;
    if (left == 0) return;
  }
  printf("%s\n", text);
}

}  // namespace

void ShowTablebaseLine(search_block* tree, int wtm) {
  if (!egtb_enabled) return;
  tree->ply_states[1] = tree->ply_states[0];
  const ply_state& start = tree->ply_states[1];
  // The tables know no castling.
  if (start.castle_rights[kWhite] > 0 || start.castle_rights[kBlack] > 0) return;
  int score;
  if (!ProbeTablebase(tree, 1, wtm, &score)) return;

  const int numbers = display_mask & kDisplayMoveNumbers;
  int side = wtm, move_number = game_move_number;
  line_length_used = 0;
  line_text[0] = 0;
  if (numbers) AppendToLine("%d.", move_number);
  if (numbers && side == kBlack) AppendToLine(" ...");
  // The line is made at ply 1 step after step; the game's repetition lists are held at their
  // length, so that a long line cannot overrun them.
  const int32_t counts[2] = {tree->repetition_counts[kBlack], tree->repetition_counts[kWhite]};
  int made = 0;
  for (int step = 0; step < kMaxLineSteps; step++) {
    step_keys[step] = tree->position.hash_key;
    int legal, unique;
    const packed_move best = BestTableMove(tree, side, &legal, &unique);
    if (!best) break;
    if (numbers && step > 0 && side == kWhite) AppendToLine(" %d.", move_number);
    AppendToLine(" %s", MoveToText(tree, best, 1, side));
    if (!strchr(line_text, '#') && legal > 1 && unique) AppendToLine("!");
    line_steps[made] = {best, side, tree->position.hash_key, tree->position.pawn_hash_key, tree->ply_states[1]};
    MakeMove(tree, 1, best, side);
    tree->repetition_counts[side] = counts[side];
    tree->ply_states[1] = tree->ply_states[2];
    if (tree->ply_states[1].fifty_move_count > kFiftyMoveCountCap)
      tree->ply_states[1].fifty_move_count = kFiftyMoveCountCap;
    made++;
    side ^= 1;
    if (side == kWhite) move_number++;
    int repeated = 0;
    for (int earlier = step - 2; earlier >= 0 && !repeated; earlier -= 2)
      repeated = step_keys[earlier] == step_keys[step];
    if (repeated || strchr(line_text, '#')) break;
  }
  for (int i = made - 1; i >= 0; i--) {
    const line_step& s = line_steps[i];
    tree->ply_states[1] = s.state;
    tree->saved_hash_keys[1] = s.hash_key;
    tree->saved_pawn_hash_keys[1] = s.pawn_hash_key;
    tree->repetition_counts[s.side] = counts[s.side] + 1;
    UnmakeMove(tree, 1, s.move, s.side);
  }
  tree->repetition_counts[kBlack] = counts[kBlack];
  tree->repetition_counts[kWhite] = counts[kWhite];
  tree->ply_states[1] = tree->ply_states[0];
  if (made == 0) return;
  PrintWrapped(line_text);
  fflush(stdout);
}
