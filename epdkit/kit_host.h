// What the EPD Kit reads of the program around it: the game-history file of the game being
// played and the game's move number (the program owns both and engine/host.h declares them; the
// kit only reads them). With the engine's side to move they tell how many slots of the file hold
// the game.
#pragma once

#include "engine/host.h"  // move_record_file, game_move_number
