// Search-wide state shared by the search, the time control, the parallel search and the output,
// with the values it holds before any command changes it.
#include "engine/engine.h"

// What the threads write while others read it in every node stands on cache lines of its own
// (alignas(64)), away from the settings that all threads read.
alignas(64) std::atomic<search_block*> thread_work[kMaxThreads];
alignas(64) std::atomic<int32_t> idle_threads{0};
alignas(64) std::atomic<int32_t> running_helpers{0}, ready_threads{0};
std::atomic<int32_t> thread_limit{0};
shared_setting<int32_t> split_group_limit = 4;
shared_setting<int32_t> split_at_root = 1;
shared_setting<int32_t> split_min_nodes = 1000;
alignas(64) spin_lock split_lock{0};
std::atomic<int32_t> split_count{0}, blocks_in_use_max{0};
alignas(64) std::atomic<int32_t> split_aborts{0};
alignas(64) spin_lock root_lock{0};
alignas(64) spin_lock output_lock{0};
alignas(64) spin_lock numa_lock{0};
alignas(64) std::atomic<int32_t> search_abort{0};
alignas(64) std::atomic<int32_t> time_abort_count{0};
node_countdown nodes_until_check[kMaxThreads] = {{100000}, {100000}, {100000}, {100000},
                                                 {100000}, {100000}, {100000}, {100000},
                                                 {100000}, {100000}, {100000}, {100000},
                                                 {100000}, {100000}, {100000}, {100000}};
int32_t check_interval_nodes = 1000000;
std::atomic<int32_t> nps_estimate{1000000};
int32_t search_age = 0;
int32_t side_draw_score[2];
int32_t search_side;
int32_t iteration_depth;
int32_t root_alpha, root_beta;
alignas(64) std::atomic<int32_t> root_value{0};
int32_t root_result;
int32_t previous_value;
root_move_entry root_list[kRootListSize];
int32_t root_list_size;
std::atomic<int32_t> easy_move{0};
int32_t next_progress_time;
packed_move search_only_move;
shared_setting<int32_t> search_depth_limit = 0, search_node_limit = 0;
shared_setting<int32_t> move_time_target = 100, move_time_cap = 100;

// Search settings; personality rows 1 to 7 and 23 point at these.
int32_t check_extension = 1;
int32_t null_move_reduction = 3;
int32_t razoring_margin = 300;
int32_t futility_margin = 125;
int32_t extended_futility_margin = 300;
int32_t lmr_min_distance = 1;
int32_t lmr_reduction = 1;
int32_t draw_score = 1;

int32_t egtb_search_pieces, egtb_max_pieces;

shared_setting<int32_t> search_start_time = 0;
alignas(64) std::atomic<int32_t> search_clock{0};
alignas(64) std::atomic<int32_t> noise_passed{0};
alignas(64) int32_t search_elapsed;
