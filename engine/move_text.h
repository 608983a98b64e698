// Move text: SAN, long algebraic and coordinate moves in and out.
#pragma once

#include <cstdint>

#include "engine/bitboards.h"
#include "engine/search_block.h"
#include "engine/shared_setting.h"

// Move text.

// "output long": moves in long algebraic form; set by the main thread while the search threads
// print their lines.
extern shared_setting<int32_t> output_long;
const char* MoveToText(search_block* tree, packed_move move, int ply, int wtm);
packed_move TextToMove(search_block* tree, char* text, int ply, int wtm, int silent);
packed_move ParseCoordinateMove(search_block* tree, const char* text, int ply, int wtm, int silent);
void DisplayMoveFields(const char* text, packed_move move);
void DisplayTwoBitboards(bitboard a, bitboard b);
