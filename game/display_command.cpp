// The display command: alone it prints the game position as a board diagram.
#include <cstdio>

#include "engine/engine.h"
#include "game/commands.h"

int DisplayCommand(search_block*) {
  if (word_count < 2) {
    // The game position as the loop saw it: block 0 may be deep inside a search.
    PrintBoard(stdout, display_position);
    fflush(stdout);
    return 1;
  }
  // SEAM(output switches): the option words that set and clear display_mask bits, and "*".
  return 1;
}
