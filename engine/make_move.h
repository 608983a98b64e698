// Making and unmaking moves, in a search and in the game.
#pragma once

#include "engine/search_block.h"

// Make and unmake.

void MakeMove(search_block* tree, int ply, packed_move move, int wtm);
void UnmakeMove(search_block* tree, int ply, packed_move move, int wtm);
void MakeGameMove(search_block* tree, packed_move move, int wtm);

// Game repetition lists keep at most this many keys per side; a search adds at most one key per
// ply and side on top of them.
constexpr int kGameRepetitionKeep = 64;
// Highest fifty-move count kept at the game level (a search adds at most 66 plies below it).
constexpr int kFiftyMoveCountCap = 150;
