// State of the game loop that commands read and set.
#include "game/game.h"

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
