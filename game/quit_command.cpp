// end and quit: leave the program, after the running search (if any) has unwound.
#include "engine/engine.h"
#include "game/commands.h"

int quit_requested = 0;

int EndCommand(search_block*) {
  search_abort = 1;
  quit_requested = 1;
  // SEAM(learning): when moves_out_of_book is not 0, game_learn_value = last_move_value (negated
  // when the engine played Black) and UpdateBookLearning.
  if (!SearchRunning()) ExitProgram(0);
  return 1;
}
