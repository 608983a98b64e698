// The bridge between the kit board and the engine: the engine's root position copied into the
// kit and back, engine moves and scores in kit terms, the engine's search of the kit position,
// and the kit's view of its own position and of the time. Main thread only, no search running.
#pragma once

#include <cstdint>

#include "epdkit/kit_board.h"

struct search_block;

// The kit position becomes the engine's root position (block 0, side_to_move, move number).
void EGRootToKit();
void EGPositionToKit(const search_block* block, int side);
// Sets kit_board and the first five fields of kit_environment and locates both kings. The
// position becomes the root: moves left on the stacks no longer lead to it and are dropped.
// Callers generate afterwards.
void EPDSetBoard(const int16_t* codes, int colour, int castling, int ep_target, int halfmove_clock,
                 int fullmove_number);
// Copies the kit position into the engine's root position and clears the game state left over
// from the engine's previous position (repetitions, killers, expected move, last line, mate
// score, book count, game end). The hash tables stay.
void EGKitToPosition();
// Searches the engine's root position (which must equal the kit position) for side; the kit
// position is kept, but for its clocks (half-move clock 0, move number 1 after it). The line
// goes to previous_variation and the value to previous_value.
int EGSearchCurrent(int side);
// The kit move of an engine packed_move in the kit position, flags 0.
EPDMove EGMoveToKit(int32_t move);
// An engine score as an EPD centipawn value: mate scores keep their parity (even for the side
// to move mating, odd for being mated), anything beyond the engine's range is held at its ends.
int16_t EGScoreToCentipawns(int value);

// The kit position, read.
int16_t EPDPieceAt(int square);
// A copy of kit_board, valid until the next call.
const int16_t* EPDBoardSnapshot();
int16_t EPDActiveColour();
int16_t EPDCastling();
int16_t EPDEpTarget();
int16_t EPDHalfmoveClock();
int16_t EPDFullmoveNumber();

// The calendar time in whole seconds.
int64_t EPDTime();
