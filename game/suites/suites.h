// Test suites and measurement: test and evaluation-test files, the benchmark, leaf counts.
#pragma once

#include <cstdint>

struct search_block;

struct benchmark_position {
  const char* placement;
  const char* side;      // "w" or "b"
  const char* castling;  // NULL: no castling field
  int depth;             // search depth before the offset
};
constexpr int kBenchmarkPositions = 6;
extern const benchmark_position benchmark_positions[kBenchmarkPositions];
// Searches every built-in position in block 0 to its depth plus offset, each from cleared hash
// tables as a search on the engine's own time, and adds the nodes searched and the centiseconds
// taken. The caller sets the time per move (a fixed time long enough not to cut the searches)
// and the display mask; the last position stays set up.
void SearchBenchmarkPositions(int offset, uint64_t* nodes, int64_t* centiseconds);

// ---- Commands ------------------------------------------------------------------------------

int BenchCommand(search_block* tree);  // bench and its six variants
int DebugCommand(search_block* tree);
int EvtestCommand(search_block* tree);
int PerfCommand(search_block* tree);
int PerftCommand(search_block* tree);
int TestCommand(search_block* tree);
