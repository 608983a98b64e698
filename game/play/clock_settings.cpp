// The clocks and the time control that the time allocation reads and the clock commands set.
#include "game/game.h"

std::atomic<int32_t> clock_left[2] = {{180000}, {180000}};
int32_t moves_to_control[2] = {60, 60};
int32_t control_moves = 60;
int32_t control_time = 180000;
int32_t second_control_moves = 30;
int32_t second_control_time = 90000;
int32_t clock_increment = 0;
int32_t time_control_kind = 0;
int32_t operator_reserve = 0;
int32_t time_surplus = 0;
int32_t usage_percent = 0;
int32_t timebook_factor = 0;
int32_t timebook_span = 0;
std::atomic<int32_t> fixed_move_time{0};
