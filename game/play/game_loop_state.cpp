// State of the game loop that commands read and set.
#include "engine/engine.h"
#include "game/game.h"

// Holds the values that the game loop and the commands share, set for a game at move 1, and copies
// block 0's position for display.
int searching_own_move = 0;
int searching_ponder = 0;
int new_game_pending = 0;
int game_move_number = 1;
int move_played = 0;
int searching_for_ponder_move = 0;
int predicted_count = 0;
int force_mode = 0;
int game_finished = 0;
int interrupt_kind = 0;
int32_t last_opponent_move = 0;
position_record display_position;
int root_side = kBlack;
int32_t last_move_value = 0;
int draw_offer_pending = 0;
int32_t wait_start_time = 0, command_time = 0, opponent_time_used = 0, own_time_used = 0;
int rerun_after_search = 0;

// Does nothing while block 0 is unset; the copy then stays fixed until the next call.
void RefreshDisplayPosition() {
  if (search_blocks[0]) display_position = search_blocks[0]->position;
}
