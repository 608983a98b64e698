// What the EPD Kit reads of the program around it: the game-history file of the game being
// played and the game's move number (the program owns and defines both; the kit only reads
// them). With the engine's side to move they tell how many slots of the file hold the game.
#pragma once

#include <cstdio>

extern FILE* move_record_file;  // the open game.NNN: "%9s\n" per half-move, or NULL
extern int game_move_number;    // from 1; grows when Black's move is played
