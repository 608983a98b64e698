// Leaf counts of the EPD Kit's generator beside the engine's on the same position, with their
// speeds: tolvin_epdkit_perft_bench [depth] [fen fields...] (the start position, depth 5, by
// default). Figures are wall-clock and vary with the machine's load.
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/engine.h"
#include "epdkit/epdkit.h"
#include "tests/support/engine_setup.h"

namespace {

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void Report(const char* who, uint64_t leaves, double seconds) {
  printf("%-7s leaves=%" PRIu64 "  time=%.3f s  %.2f million leaves per second\n", who, leaves,
         seconds, seconds > 0 ? leaves / seconds / 1e6 : 0.0);
}

}  // namespace

int main(int argc, char** argv) {
  const int depth = argc > 1 ? atoi(argv[1]) : 5;
  std::string fen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";
  if (argc > 2) {
    fen.clear();
    for (int i = 2; i < argc; i++) fen += std::string(i > 2 ? " " : "") + argv[i];
  }

  EPDKitStartup();
  EPDRecord* record = EPDDecode(fen.c_str());
  if (!record) {
    fprintf(stderr, "not an EPD position: %s\n", fen.c_str());
    return 1;
  }
  EPDSetBoardFromRecord(record);
  EPDReleaseRecord(record);
  auto start = std::chrono::steady_clock::now();
  const uint64_t kit_leaves = EPDEnumerate(static_cast<int16_t>(depth));
  Report("kit", kit_leaves, Seconds(start));

  search_block* tree = testing_support::SetFen(fen);
  tree->move_bounds[1] = tree->move_buffer;
  perft_total = 0;
  start = std::chrono::steady_clock::now();
  CountPerft(tree, 1, depth, side_to_move);
  Report("engine", perft_total, Seconds(start));
  return 0;
}
