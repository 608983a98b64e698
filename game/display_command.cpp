// The display command: alone it prints the game position as a board diagram.
#include <cstdio>

#include "engine/engine.h"
#include "game/commands.h"

int DisplayCommand(search_block*) {
  if (word_count < 2) {
    // SEAM(game loop): print display_position, the game position the loop saves at the head
    // of each pass; until a search can run, block 0 always holds the game position here.
    PrintBoard(stdout, search_blocks[0]->position);
    fflush(stdout);
    return 1;
  }
  // SEAM(output switches): the option words that set and clear display_mask bits, and "*".
  return 1;
}
