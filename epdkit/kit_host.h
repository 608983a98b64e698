// What the EPD Kit reads of the program around it: the game-history file of the game being
// played and the game's move number (the program owns both and engine/host.h declares them; the
// kit only reads them). With the engine's side to move they tell how many slots of the file hold
// the game. The referee link puts its own history file in move_record_file while it runs.
#pragma once

#include "engine/host.h"  // move_record_file, game_move_number

// The pause between the pages of epdhelp, set by the program at start-up: waits for the user
// to press return at a terminal and returns at once otherwise. Until set, there is no pause.
extern void (*glue_pause_hook)();
