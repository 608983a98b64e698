// Measurement commands of the move generator: leaf counts (perft) and raw speed (perf).
#include <cstdio>
#include <cstdlib>

#include "engine/engine.h"
#include "game/commands.h"

// perft <depth>: the leaf count of the game position to that depth.
int PerftCommand(search_block*) {
  if (word_count < 2) {
    printf("usage:  perftest <depth>\n");
    fflush(stdout);
    return 1;
  }
  RunPerft(WordNumber(words[1], INT32_MIN, INT32_MAX));
  return 1;
}

// perf: moves generated, and generated/made/unmade, per second in the game position.
int PerfCommand(search_block*) {
  RunPerf();
  return 1;
}

// debug: the quiet checking moves of the side to move in the game position.
int DebugCommand(search_block*) {
  search_block* tree = search_blocks[0];
  tree->ply_states[1] = tree->ply_states[0];
  packed_move* const list = tree->move_buffer;
  const packed_move* end = GenerateQuietChecks(tree, side_to_move, list);
  for (const packed_move* m = list; m < end; m++) printf("%s\n", MoveToText(tree, *m, 1, side_to_move));
  fflush(stdout);
  return 1;
}
