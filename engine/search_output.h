// Search output: score, count and line texts, thinking lines, statistics and status.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/search_block.h"

// The search has passed noise_level nodes: variation and fail-high/low lines may be printed.
extern std::atomic<int32_t> noise_passed;

// Search output.

constexpr int kPostTextSize = 512;
// The last printed line without its score (server output, game record).
extern char post_text[kPostTextSize];

// Score from White's point of view: "%7.2f" pawns, "   Mate", "  Mat%.2d", " -Mat%.2d",
// " +infnty" and their signed forms; ScoreToCompactText without the padding. One buffer each
// per thread.
const char* ScoreToText(int score, int wtm);
const char* ScoreToCompactText(int score, int wtm);
// "%d" below 1000, "%dK" below a million, else "%.1fM"; a buffer per thread.
const char* CountToText(uint64_t count);
// Prints line (moves from ply 1, wtm to move at the root of tree) as a new best line (kind 6)
// or the line at the end of an iteration (kind 5); a line ending in a hash hit is extended from
// the table first (the extension stays in line). time in centiseconds.
void PrintVariation(search_block* tree, int kind, int wtm, int time, int value,
                    variation_record* line, int force = 0);
// Chess-server and xboard output of one result (kinds 1 mate announcement, 2 search result,
// 3 and 4 text, 5 iteration, 6 fail high).
void PostAnalysis(int kind, int wtm, int depth, int time, int value, uint64_t nodes,
                  int egtb_hits, const char* text);
// The fail-high (fail_high 1) or fail-low (0) line of step 1, 2 or 3 of the window with the
// root move concerned; prints only once noise_passed is set.
void PrintFailHighLowLine(search_block* tree, int wtm, int fail_high, int step, packed_move move,
                          int value);
// The statistics block after a search (display levels 8 and 16). The fail-high counters are
// shown counted one higher; the block's counters are left as they are.
void PrintSearchStatistics(search_block* tree);
// The current-move status line (depth, time, root moves started, move, speed) ending in a
// carriage return, on standard output only; the caller holds output_lock.
void PrintCurrentMoveStatus(const search_block* tree, int32_t elapsed);
