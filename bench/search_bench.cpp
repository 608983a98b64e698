// Fixed-depth searches on one thread over the built-in benchmark positions, with the nodes
// searched, the time and the nodes per second:
//   tolvin_search_bench [depth offset]        (default -5: each position 5 plies below its depth)
// and, for checking the time control by hand, one timed search of a position:
//   tolvin_search_bench --st <seconds> <fen fields...>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/engine.h"
#include "game/game.h"

namespace {

void PrepareEngine() {
  BuildAllBitboardTables();
  SetupStartPosition(AllocateBlockZero());
  AllocateHashTables();
  ClearHashTables();
  BuildKingSafetyTable();
  ponder_enabled = 0;
}

int TimedSearch(int argc, char** argv) {
  search_block* tree = search_blocks[0];
  const double seconds = atof(argv[2]);
  fixed_move_time.store(static_cast<int32_t>(seconds * 100), std::memory_order_relaxed);
  SetPositionFromFen(tree, argc - 3, argv + 3, 0);
  tree->ply_states[1] = tree->ply_states[0];
  searching_own_move = 1;
  const int32_t start = ClockCentiseconds();
  const int value = IterativeDeepening(side_to_move, 1, 0);
  const int32_t used = ClockCentiseconds() - start;
  searching_own_move = 0;
  const variation_record& line = tree->variations[0];
  printf("move %s  value %d  depth %d  nodes %llu  time %.2f s\n",
         line.pathl ? MoveToText(tree, line.path[1], 1, side_to_move) : "(none)", value,
         iteration_depth, static_cast<unsigned long long>(tree->node_count.load()), used / 100.0);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  PrepareEngine();
  if (argc > 3 && !strcmp(argv[1], "--st")) return TimedSearch(argc, argv);
  const int offset = argc > 1 ? atoi(argv[1]) : -5;
  fixed_move_time.store(90000, std::memory_order_relaxed);
  display_mask = 1;
  uint64_t nodes = 0;
  int64_t centiseconds = 0;
  SearchBenchmarkPositions(offset, &nodes, &centiseconds);
  const double seconds = centiseconds / 100.0;
  printf("\nTotal nodes: %llu\n", static_cast<unsigned long long>(nodes));
  printf("Total elapsed time: %.2f\n", seconds);
  printf("Raw nodes per second: %.0f\n", seconds > 0 ? nodes / seconds : 0.0);
  return 0;
}
