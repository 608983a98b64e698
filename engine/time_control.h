// Time allocation and stop decision, and the clock readings of the running search.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/search_block.h"
#include "engine/shared_setting.h"

// Clock readings and limits of the running search. The target and the cap are set by the time
// allocation on the main thread (also by the `tt` command during a search), and the start is
// moved when the predicted move comes during a search, while every search thread's stop
// decision reads them: shared settings.

extern shared_setting<int32_t> move_time_target, move_time_cap;  // centiseconds
extern std::atomic<int32_t> time_abort_count;
// Clock readings of the running search (centiseconds): its start, the latest progress point
// (root moves and new best lines), and the elapsed time of the whole search.
extern shared_setting<int32_t> search_start_time;
extern std::atomic<int32_t> search_clock;
extern int32_t search_elapsed;

// Time allocation and stop decision.

// Centiseconds from a monotonic clock counted from the program's start; tests may install a clock
// of their own in clock_override (NULL: the system clock).
int32_t ClockCentiseconds();
extern int32_t (*clock_override)();
// "%3u:%02u" (minutes, seconds) from one minute on, else "%6.2f" seconds; a buffer per thread.
const char* TimeToText(uint32_t centiseconds);
// A time as the time formatters take it: a negative time shows as 0.
inline uint32_t ShownTime(int64_t centiseconds) {
  return centiseconds <= 0 ? 0 : centiseconds >= UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(centiseconds);
}
// Sets move_time_target and move_time_cap for the search about to start; search_type 2 is the
// short search for a move to ponder. Returns the target before a target below 2 is raised to 1.
int AllocateMoveTime(int search_type);
// The elapsed time at which a search with a fixed time per move (a target of target) stops: early
// enough that the move reaches the interface within the time given, with room for the node
// countdown between two clock checks and for sending the move.
int32_t FixedTimeStopPoint(int32_t target);
// The elapsed time at which a search of the engine's own move ends: the target, or with a fixed
// time per move its stop point.
int32_t SearchStopTime();
// 1 when the search must stop now (or, with between_moves 1, before the next root move).
// between_moves: 1 when called between root moves, 0 from the node countdown.
int ShouldStopSearch(search_block* tree, int between_moves);
// Charges a played move's time to side's clock and moves its time control on.
void ChargeClock(int32_t time, int side);
