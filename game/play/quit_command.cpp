// end and quit: leave the program, after the running search (if any) has unwound.
#include "engine/engine.h"
#include "game/commands.h"

int EndCommand(search_block*) {
  search_abort = 1;
  quit_requested = 1;
  if (moves_out_of_book) {
    game_learn_value = root_side == kWhite ? last_move_value : -last_move_value;
    UpdateBookLearning();
  }
  if (!SearchRunning()) ExitProgram(0);
  return 1;
}
