// The built-in benchmark positions and their searches, as the bench command runs them.
#include <cstdio>

#include "engine/engine.h"
#include "game/commands.h"

// Each row holds the FEN placement, the side to move, the castling letters (null for no rights)
// and the depth that the run's offset is added to.
const benchmark_position benchmark_positions[kBenchmarkPositions] = {
    {"3r1k2/4npp1/1ppr3p/p6P/P2PPPP1/1NR5/5K2/2R5", "w", nullptr, 15},
    {"rnbqkb1r/p3pppp/1p6/2ppP3/3N4/2P5/PPP1QPPP/R1B1KB1R", "w", "KQkq", 15},
    {"4b3/p3kp2/6p1/3pP2p/2pP1P2/4K1P1/P3N2P/8", "w", nullptr, 18},
    {"r3r1k1/ppqb1ppp/8/4p1NQ/8/2P5/PP3PPP/R3R1K1", "b", nullptr, 15},
    {"2r2rk1/1bqnbpp1/1p1ppn1p/pP6/N1P1P3/P2B1N1P/1B2QPP1/R2R2K1", "b", nullptr, 16},
    {"r1bqk2r/pp2bppp/2p5/3pP3/P2Q1P2/2N1B3/1PP3PP/R4RK1", "b", "kq", 15},
};

// Hash tables and the previous variation are emptied first, so that no position profits from the
// search before it and node counts stay comparable.
void SearchAsOwnMove(search_block* tree) {
  ClearHashTables();
  previous_variation.path_depth = 0;
  searching_own_move = 1;
  // The search starts at ply 1, while the position's state is taken from ply 0.
  tree->ply_states[1] = tree->ply_states[0];
  IterativeDeepening(side_to_move, 1, 0);
  searching_own_move = 0;
}

// Adds to both totals without resetting them, so the caller must pass them in as zero.
void SearchBenchmarkPositions(int offset, uint64_t* nodes, int64_t* centiseconds) {
  search_block* tree = search_blocks[0];
  for (const benchmark_position& position : benchmark_positions) {
    printf(".");
    fflush(stdout);
    // The field array takes writable text, so the constant table strings are copied into local
    // buffers first.
    char placement[96], side[4], castling[8];
    snprintf(placement, sizeof placement, "%s", position.placement);
    snprintf(side, sizeof side, "%s", position.side);
    snprintf(castling, sizeof castling, "%s", position.castling ? position.castling : "-");
    char* fields[3] = {placement, side, castling};
    // A null castling entry passes two fields only; the "-" in the buffer is then not read.
    SetPositionFromFen(tree, position.castling ? 3 : 2, fields, 0);
    // With offset -2, a row of depth 15 is searched to depth 13.
    search_depth_limit = offset + position.depth;
    SearchAsOwnMove(tree);
    *nodes += tree->node_count.load(std::memory_order_relaxed);
    *centiseconds += search_end_time - search_begin_time;
  }
}

// Overwrites global settings for the run and puts them back at the end; the game in progress is
// not kept.
void RunBenchmark(int offset) {
  const int32_t saved_mask = display_mask;
  const int32_t saved_depth = search_depth_limit;
  const int32_t saved_nodes = search_node_limit;
  const int32_t saved_time = fixed_move_time.load();
  const book_handles books = SetBooksAside();
  fixed_move_time = 90000;
  // From here PrintLog lets through only levels that have bit 0 set.
  display_mask = 1;
  search_node_limit = 0;  // a node limit would cut the searches short
  if (offset) PrintLog(kDisplayAlways, "Running benchmark %d. . .\n", offset);
  else PrintLog(kDisplayAlways, "Running benchmark. . .\n");

  uint64_t nodes = 0;
  int64_t centiseconds = 0;
  SearchBenchmarkPositions(offset, &nodes, &centiseconds);
  printf("\n");
  fflush(stdout);
  // The rate over at least one centisecond: a run too short to measure never divides by zero.
  const double seconds = centiseconds / 100.0;
  const double rate_seconds = centiseconds > 0 ? seconds : 0.01;
  // Adding 0.5 rounds to the nearest whole number: 1000000 nodes in 250 centiseconds give 400000
  // per second.
  const uint64_t rate = static_cast<uint64_t>(nodes / rate_seconds + 0.5);
  PrintLog(kDisplayAlways, "Total nodes: %llu\n", static_cast<unsigned long long>(nodes));
  PrintLog(kDisplayAlways, "Raw nodes per second: %llu\n", static_cast<unsigned long long>(rate));
  PrintLog(kDisplayAlways, "Total elapsed time: %.2f\n", seconds);

  exit_count = 99;
  display_mask = saved_mask;
  search_depth_limit = saved_depth;
  search_node_limit = saved_nodes;
  fixed_move_time = saved_time;
  RestoreBooks(books);
  // The board still holds the last benchmark position, so a new game is started once settings and
  // books are back.
  StartNewGame(0);
}

// bench, bench1, bench-1, bench2, bench-2, bench+1, bench+2: the offset of the row the command
// word reached, tried in the order of the command chain.
int BenchCommand(search_block*) {
  static const struct {
    const char* name;
    int offset;
  } kRows[] = {{"bench", 0},   {"bench1", -1}, {"bench-1", -1}, {"bench2", -2},
               {"bench-2", -2}, {"bench+1", 1}, {"bench+2", 2}};
  // The first matching row decides, so the order of the rows matters when a word could match
  // several.
  for (const auto& row : kRows) {
    if (KeywordMatches(row.name, words[0])) {
      RunBenchmark(row.offset);
      return 1;
    }
  }
  // A word that matches no row runs at the plain table depths.
  RunBenchmark(0);
  return 1;
}
