// The hooks and the settings of engine/host.h, with the values they hold before the program
// changes them.
#include <cstdlib>

#include "engine/engine.h"

namespace {

int NoInputWaiting() { return 0; }
void NoInputToCheck(int) {}
int NoBookMove(search_block*, int, int) { return 0; }
void EndThreadsAndProcess(int code) {
  // The search threads end first, because exit() destroys static objects that a thread still
  // running could be using.
  EndSearchThreadsAtExit();
  exit(code);
}

}  // namespace

// Each hook starts with a real function rather than null, so callers such as IterativeDeepening
// call through it without a test.
int (*input_waiting_hook)() = NoInputWaiting;
void (*check_input_hook)(int ply) = NoInputToCheck;
int (*book_move_hook)(search_block* tree, int wtm, int root_list_prepared) = NoBookMove;
void (*exit_program_hook)(int code) = EndThreadsAndProcess;

void EndProgram(int code) {
  exit_program_hook(code);
  // EndProgram is declared [[noreturn]], so coming back to its caller would be undefined
  // behaviour.
  abort();  // a hook that returns
}

// Game and protocol state.
shared_setting<int> searching_own_move = 0;
// PonderOnOpponentTime sets this and clears searching_own_move, so the elapsed-time stop in
// IterativeDeepening does not end a ponder search.
shared_setting<int> searching_ponder = 0;
shared_setting<int> searching_for_ponder_move = 0;
shared_setting<int> game_move_number = 1;
shared_setting<int> predicted_count = 0;
shared_setting<int> force_mode = 0;
shared_setting<int> game_finished = 0;
shared_setting<int> quit_requested = 0;
// PonderOnOpponentTime returns 1 for kind 1, 3 for kind 2 and 2 for any other value.
shared_setting<int> interrupt_kind = 0;
shared_setting<int32_t> last_opponent_move = 0;
shared_setting<int> analysis_mode = 0;
shared_setting<int> annotating = 0;
shared_setting<int> book_search_active = 0;
shared_setting<int> server_mode = 0;
shared_setting<int> tournament_mode = 0;
shared_setting<int> opponent_is_computer = 0;
FILE* move_record_file = nullptr;

// Output switches.
shared_setting<int> post_on = 0;
shared_setting<int> kibitz_level = 0;
shared_setting<int> kibitz_channel = 0;
shared_setting<char> channel_title[kChannelTitleSize];
shared_setting<int> line_length = 80;
shared_setting<int32_t> noise_level = 200000;

// Engine settings.
shared_setting<int> ponder_enabled = 1;
// Helpers are ended after a search only if this is on and ponder_enabled is 0, so with both at 1
// they stay.
shared_setting<int> smpnice_on = 1;
shared_setting<int> swindle_on = 1;
shared_setting<int> trace_depth = 0;

// Clocks and time control.
shared_setting<int32_t> clock_left[2] = {180000, 180000};
shared_setting<int32_t> moves_to_control[2] = {60, 60};
shared_setting<int32_t> control_moves = 60;
shared_setting<int32_t> control_time = 180000;
shared_setting<int32_t> second_control_moves = 30;
// 90000 centiseconds over 30 moves keeps the first control's average of 30 seconds a move.
shared_setting<int32_t> second_control_time = 90000;
shared_setting<int32_t> clock_increment = 0;
shared_setting<int32_t> time_control_kind = 0;
shared_setting<int32_t> operator_reserve = 0;
shared_setting<int32_t> time_surplus = 0;
shared_setting<int32_t> usage_percent = 0;
shared_setting<int32_t> timebook_factor = 0;
shared_setting<int32_t> timebook_span = 0;
// Outside analysis, a non-zero value divides the node check interval by 100: at 1000000 nodes a
// second, 10000 nodes.
shared_setting<int32_t> fixed_move_time = 0;
