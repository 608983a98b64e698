// Time allocation before a search, the stop decision while it runs, and clock charging. Times are
// centiseconds; the allocation works in 64 bits and treats a move count of 0 or less as 1.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/search_internal.h"
#include "platform/platform.h"

int32_t (*clock_override)() = nullptr;

namespace {

constexpr auto kRelaxed = std::memory_order_relaxed;

const uint64_t clock_epoch = MonotonicMilliseconds();

inline int64_t AtLeastOne(int64_t count) { return count > 0 ? count : 1; }

inline int32_t ToInt32(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// Root moves handed out so far in this root search.
int RootMovesTaken() {
  int taken = 0;
  for (int i = 0; i < root_list_size; i++) taken += (root_list[i].flags & kRootTaken) != 0;
  return taken;
}

// The current-move status line, at most every 15 seconds of the search.
void PrintProgressLine(search_block* tree, int32_t elapsed) {
  AcquireSpinLock(output_lock);
  if (elapsed > next_progress_time) {
    PrintCurrentMoveStatus(tree, elapsed);
    next_progress_time = (elapsed / 1500) * 1500 + 1500;
  }
  ReleaseSpinLock(output_lock);
}

}  // namespace

int32_t ClockCentiseconds() {
  if (clock_override) return clock_override();
  return static_cast<int32_t>((MonotonicMilliseconds() - clock_epoch) / 10);
}

const char* TimeToText(uint32_t centiseconds) {
  thread_local char text[32];
  if (centiseconds >= 6000)
    snprintf(text, sizeof text, "%3u:%02u", centiseconds / 6000, (centiseconds / 100) % 60);
  else
    snprintf(text, sizeof text, "%6.2f", centiseconds / 100.0);
  return text;
}

int AllocateMoveTime(int search_type) {
  const int side = search_side;
  const int64_t clock = clock_left[side].load();
  const int64_t opponent_clock = clock_left[side ^ 1].load();
  const int64_t left = AtLeastOne(moves_to_control[side]);
  const int64_t reserve = int64_t{operator_reserve} * left;
  const int64_t inc = clock_increment;
  const int32_t fixed = fixed_move_time.load();

  // Base time m and the surplus s over the control's average.
  int64_t m, s = 0;
  if (time_control_kind == 1) {
    if (inc > 0) {
      const int64_t divisor = ponder_enabled ? 23 : 28;
      if (clock >= inc + 500) m = inc + (clock - reserve) / divisor;
      else if (clock >= inc + 250) m = inc;
      else m = inc / 2;
    } else {
      m = clock / (ponder_enabled ? 29 : 35);
    }
  } else {
    const int64_t average =
        game_move_number <= control_moves
            ? (control_time - reserve) / AtLeastOne(control_moves)
            : (second_control_time - reserve) / AtLeastOne(second_control_moves);
    s = std::max<int64_t>(clock - left * average - reserve, 0);
    const int64_t share = (left * inc - reserve + clock) / left;
    m = std::min(share, s < time_surplus ? average : 2 * average);
  }
  if (inc > 200 && moves_out_of_book < 2) m = std::llround(m * 1.2);
  if (m <= 0) m = 5;

  int64_t cap = std::min({clock / 2, 7 * m, s / 2 + (clock - reserve) / 4 + m});

  if (usage_percent != 0) m = std::llround(m * (1.0 + usage_percent / 100.0));
  if (!ponder_enabled) m = 3 * m / 4;

  // Extra time for the first moves after leaving the book.
  int64_t bonus = 0;
  const int64_t f = timebook_factor, n = timebook_span;
  if (f != 0 && moves_out_of_book < n) {
    bonus = m * (f + (n - moves_out_of_book) * f) / AtLeastOne(n) / 100;
    m += bonus;
  }

  int64_t target = m;
  if (tournament_mode != 1 && !opponent_is_computer) {
    static const struct {
      double factor;
      int divisor;
    } behind[] = {{32, 96}, {16, 48}, {8, 24}, {4, 12}, {2, 6}, {1.5, 3}};
    for (const auto& b : behind) {
      if (opponent_clock > b.factor * clock) {
        target = m / b.divisor;
        PrintLog(kDisplayGeneral, "tolvin is behind %4.1f on time, reducing by 1/%d.\n", b.factor, b.divisor);
        break;
      }
    }
    if (inc == 0 && clock < opponent_clock && clock < 3000) {
      if (clock >= 2000) target /= 2;
      else if (clock >= 1000) target /= 4;
      else target = 1;
    }
  }
  if (fixed != 0) target = cap = fixed;
  if (search_type == 2 || book_search_active) {
    target /= 10;
    cap = 3 * target;
  }
  if (time_control_kind == 0 && fixed == 0)
    target = std::min(3 * int64_t{control_time} / AtLeastOne(control_moves), target);

  if (search_type != 2) {
    if (time_control_kind != 1) PrintLog(kDisplayGeneral, "              time surplus %s  ", TimeToText(ShownTime(s)));
    else PrintLog(kDisplayGeneral, "              ");
    PrintLog(kDisplayGeneral, "time limit %s", ShortTimeToText(ShownTime(target)));
    PrintLog(kDisplayGeneral, " (+%s)", ShortTimeToText(ShownTime(bonus)));
    PrintLog(kDisplayGeneral, " (%s)", ShortTimeToText(ShownTime(cap)));
    if (usage_percent != 0) {
      PrintLog(kDisplayGeneral, "/");
      PrintLog(kDisplayGeneral, "(%d)", usage_percent.load());
    }
    if (easy_move) PrintLog(kDisplayGeneral, " [easy move]");
    PrintLog(kDisplayGeneral, "\n");
  }

  const int32_t computed = ToInt32(target);
  move_time_target = computed;
  move_time_cap = ToInt32(cap);
  if (move_time_target < 2) {
    move_time_target = 1;
    usage_percent = 0;
  }
  return computed;
}

int32_t FixedTimeStopPoint(int32_t target) {
  const int32_t margin = std::min<int32_t>(5 + target / 20, 50);
  return target - margin > 1 ? target - margin : 1;
}

int32_t SearchStopTime() {
  if (fixed_move_time.load() == 0) return move_time_target;
  return FixedTimeStopPoint(move_time_target);
}

int ShouldStopSearch(search_block* tree, int between_moves) {
  const int32_t elapsed = ClockCentiseconds() - search_start_time;
  const int64_t d = elapsed;
  const int64_t target = move_time_target;
  const int value = root_value.load(kRelaxed);
  const int last = root_result;
  // The root list is read under its lock: at a root split other threads take and reorder it.
  AcquireSpinLock(root_lock);
  const bool fail_low = (root_list[0].flags & kRootFailLowAny) != 0;
  const int taken = RootMovesTaken();
  const int easy = easy_move;
  ReleaseSpinLock(root_lock);

  // The node limit counts the nodes of every thread.
  if (search_node_limit != 0 && static_cast<int64_t>(SearchNodeTotal()) >= search_node_limit)
    return 1;
  if (root_list_size == 1 && !book_search_active && !annotating && !searching_ponder &&
      iteration_depth > 4)
    return 1;
  // While the first root move still runs, a stop that waits for a move boundary is taken now.
  if (taken == 1) between_moves = 1;
  if (iteration_depth < 3) return 0;
  if (search_detail::PastNoise(tree) && (display_mask & kDisplayMoves))
    PrintProgressLine(tree, elapsed);
  if (searching_ponder || analysis_mode) return 0;
  if (d > move_time_cap) return 1;
  const int32_t fixed = fixed_move_time.load();
  if (easy && fixed == 0 && target > 100 && d >= target / 3) return 1;
  if (fixed != 0) return d >= FixedTimeStopPoint(move_time_target);
  if (d < target) return 0;
  if (value == root_alpha && !fail_low && taken == 1) return 1;

  const int64_t clock = clock_left[search_side].load();
  if ((value >= last - 24 && !fail_low) || (value > 350 && value >= last - 50)) {
    if (d <= 2 * target) return between_moves;
    return 1;
  }
  // The score dropped: more time while the clock allows it.
  if (d < 2.5 * target && d + 500 < clock) return 0;
  if ((value >= last - 67 && !fail_low) || value > 550) return between_moves;
  if (d < 7 * target && d + 500 < clock) return 0;
  return 1;
}

void ChargeClock(int32_t time, int side) {
  int64_t clock = std::max<int64_t>(int64_t{clock_left[side].load()} - time, 0);
  // A count of 0 or less means, as for the allocation, that this move reaches the control.
  if (moves_to_control[side] <= 1) {
    if (time_control_kind == 2) time_control_kind = 1;
    moves_to_control[side] = second_control_moves;
    clock += second_control_time;
    PrintLog(kDisplayAlways, "time control reached (%s)\n", side == kWhite ? "white" : "black");
  } else {
    moves_to_control[side] -= 1;
  }
  clock += clock_increment;
  clock_left[side] = ToInt32(clock);
}
