// Fixed-depth searches over the built-in benchmark positions, with the nodes searched, the time
// and the nodes per second:
//   tolvin_search_bench [depth offset]        (default -5: each position 5 plies below its depth)
// on several thread counts, each run repeated, with the speed-up over the first count:
//   tolvin_search_bench --threads 1,2,4,8 [--repeat n] [--stats] [depth offset]
// (n rounds, each over every count; medians and ranges, speed-ups taken round by round)
// and, for checking the time control by hand, one timed search of a position:
//   tolvin_search_bench --st <seconds> <fen fields...>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "engine/engine.h"
#include "game/game.h"

namespace {

void PrepareEngine() {
  BuildAllBitboardTables();
  SetupStartPosition(AllocateBlockZero());
  AllocateHashTables();
  ClearHashTables();
  BuildKingSafetyTable();
  AllocateSplitBlocks(0);
  ponder_enabled = 0;
}

int TimedSearch(int argc, char** argv) {
  search_block* tree = search_blocks[0];
  const double seconds = atof(argv[2]);
  fixed_move_time = static_cast<int32_t>(seconds * 100);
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

struct bench_run {
  uint64_t nodes = 0;
  int64_t centiseconds = 0;
};

bench_run RunPositions(int offset) {
  bench_run run;
  SearchBenchmarkPositions(offset, &run.nodes, &run.centiseconds);
  return run;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Rounds of searches of the positions: each round runs every thread count once, so that a change
// of the machine's load falls on all counts alike; the speed-ups are taken round by round against
// the first count. Helpers are kept between the searches.
int ThreadsBenchmark(const char* counts, int repeat, int stats, int offset) {
  std::vector<int> threads;
  for (const char* p = counts; *p;) {
    threads.push_back(atoi(p));
    while (*p && *p != ',') p++;
    if (*p) p++;
  }
  smpnice_on = 0;
  display_mask = stats ? 1 | 16 : 1;
  printf("depth offset %d, %d round%s over the thread counts\n", offset, repeat, repeat == 1 ? "" : "s");
  const size_t n = threads.size();
  std::vector<std::vector<double>> nps(n), seconds(n), nps_ratio(n), time_ratio(n);
  std::vector<uint64_t> nodes(n);
  for (int r = 0; r < repeat; r++) {
    for (size_t i = 0; i < n; i++) {
      thread_limit = threads[i];
      EndHelperThreads(threads[i]);
      const bench_run run = RunPositions(offset);
      const double s = run.centiseconds / 100.0;
      nps[i].push_back(s > 0 ? run.nodes / s : 0);
      seconds[i].push_back(s);
      nodes[i] = run.nodes;
      nps_ratio[i].push_back(nps[0].back() > 0 ? nps[i].back() / nps[0].back() : 0);
      time_ratio[i].push_back(s > 0 ? seconds[0].back() / s : 0);
    }
    printf("\n");
  }
  for (size_t i = 0; i < n; i++) {
    const auto range = [](const std::vector<double>& v) {
      return std::make_pair(*std::min_element(v.begin(), v.end()), *std::max_element(v.begin(), v.end()));
    };
    const auto t = range(seconds[i]), k = range(nps[i]), a = range(nps_ratio[i]), b = range(time_ratio[i]);
    printf("threads %2d: nodes %llu (last round)  time %.2f s [%.2f..%.2f]  nps %.0f [%.0f..%.0f]"
           "  nps x%.2f [%.2f..%.2f]  time x%.2f [%.2f..%.2f]\n",
           threads[i], static_cast<unsigned long long>(nodes[i]), Median(seconds[i]), t.first,
           t.second, Median(nps[i]), k.first, k.second, Median(nps_ratio[i]), a.first, a.second,
           Median(time_ratio[i]), b.first, b.second);
  }
  fflush(stdout);
  EndHelperThreads(1);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  PrepareEngine();
  if (argc > 3 && !strcmp(argv[1], "--st")) return TimedSearch(argc, argv);
  fixed_move_time = 90000;
  const char* counts = nullptr;
  int repeat = 1, stats = 0, offset = -5;
  for (int i = 1; i < argc; i++) {
    if (!strcmp(argv[i], "--threads") && i + 1 < argc) counts = argv[++i];
    else if (!strcmp(argv[i], "--repeat") && i + 1 < argc) repeat = std::max(1, atoi(argv[++i]));
    else if (!strcmp(argv[i], "--stats")) stats = 1;
    else offset = atoi(argv[i]);
  }
  if (counts) return ThreadsBenchmark(counts, repeat, stats, offset);
  display_mask = 1;
  const bench_run run = RunPositions(offset);
  const double seconds = run.centiseconds / 100.0;
  printf("\nTotal nodes: %llu\n", static_cast<unsigned long long>(run.nodes));
  printf("Total elapsed time: %.2f\n", seconds);
  printf("Raw nodes per second: %.0f\n", seconds > 0 ? run.nodes / seconds : 0.0);
  return 0;
}
