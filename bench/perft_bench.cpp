// Prints the perft leaf count and time of a position (the start position by default) and the
// generator speed figures: tolvin_perft_bench [depth] [fen fields...]
#include <cstdlib>
#include <cstring>

#include "engine/engine.h"

int main(int argc, char** argv) {
  BuildAllBitboardTables();
  search_block* tree = AllocateBlockZero();
  SetupStartPosition(tree);
  const int depth = argc > 1 ? atoi(argv[1]) : 6;
  if (argc > 2) SetPositionFromFen(tree, argc - 2, argv + 2, 0);
  RunPerft(depth);
  RunPerf();
  return 0;
}
