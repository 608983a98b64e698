// What the EPD Kit reads of the program around it: the game-history file of the game being
// played and the game's move number (the program owns and defines both; the kit only reads
// them). With the engine's side to move they tell how many slots of the file hold the game.
// The referee link puts its own history file in move_record_file while it runs.
#pragma once

#include <cstdio>

extern FILE* move_record_file;  // the open game.NNN: "%9s\n" per half-move, or NULL
extern int game_move_number;    // from 1; grows when Black's move is played

// The pause between the pages of epdhelp, set by the program at start-up: waits for the user
// to press return at a terminal and returns at once otherwise. Until set, there is no pause.
extern void (*glue_pause_hook)();
