// Leaf counts and generator speed.
#pragma once

#include <cstdint>

#include "engine/search_block.h"

// Leaf counts and generator speed.

extern uint64_t perft_total;
void CountPerft(search_block* tree, int ply, int depth, int wtm);
// Counts the leaves of block 0's position to depth and prints "total moves=...  time=...".
void RunPerft(int depth);
// Measures the generators and make/unmake on block 0's position and prints the rates.
void RunPerf();
