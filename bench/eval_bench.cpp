// Evaluations per second over a fixed set of positions, with the pawn hash warm (the shared
// table holds every structure) and cold (every call rebuilds the pawn structure).
// tolvin_eval_bench [evaluations]
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/engine.h"
#include "platform/platform.h"

namespace {

// Parses a fixed list of positions once, then cycles through them, copying each into one search
// tree and evaluating it at ply 1. An untimed run fills the caches, a timed run measures the warm
// rate, and a last run measures the cold rate after the pawn table has been changed. That change
// is not undone, so the cold run has to come last.
const char* const kPositions[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
    "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq -",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
    "r2q1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1BN2/PP3PPP/R2QKB1R w KQ -",
    "r4rk1/1b2qppp/p2p1n2/1p2p3/4P3/P1NB1Q2/1PP2PPP/R4RK1 w - -",
    "r1bq1rk1/ppp2ppp/2np1n2/2b1p3/2B1P3/2NP1N2/PPP2PPP/R1BQ1RK1 w - -",
    "rnbqk2r/ppp1bppp/4pn2/3p4/2PP4/2N2N2/PP2PPPP/R1BQKB1R w KQkq -",
    "r2qkb1r/pp1n1ppp/2p1pn2/3p1b2/2PP4/1QN1PN2/PP3PPP/R1B1KB1R w KQkq -",
    "2r3k1/1p3ppp/p3p3/3pP3/3P4/P4N2/1P3PPP/2R3K1 b - -",
    "3r2k1/pp3pp1/2p4p/8/3P4/2P2N2/P4PPP/4R1K1 w - -",
    "4r1k1/5ppp/8/8/8/8/5PPP/3R2K1 w - -",
    "6k1/5p2/6p1/8/7P/6P1/5PK1/2q5 b - -",
    "8/2b5/4k3/4p3/4P3/3K4/2B5/8 w - -",
    "8/5pk1/6p1/3P4/2K5/8/6PP/8 w - -",
    "8/8/4k3/8/2p5/8/1P2K3/8 w - -",
    "8/p4k2/1p6/8/8/1P6/P4K2/8 w - -",
    "8/8/8/4k3/8/8/3BN3/4K3 w - -",
    "r1b2rk1/2q1bppp/p2p1n2/np2p3/3PP3/5N1P/PPBN1PP1/R1BQR1K1 w - -",
    "r1bqr1k1/pp3pbp/2pp1np1/4p3/2PPP3/2N1BP2/PP1QN1PP/R3KB1R w KQ -",
    "2kr3r/pppq1ppp/2n1bn2/2b1p3/4P3/2NP1N2/PPP1BPPP/R1BQ1RK1 w - -",
};
constexpr int kCount = sizeof kPositions / sizeof *kPositions;

// What one evaluation needs from a parsed FEN, kept so that the timed loop copies it instead of
// parsing.
struct Position {
  position_record record;
  ply_state state;
  int wtm;
};

// Returns evaluations per second and stores the sum of the scores. The sum restarts at each call,
// so warm and cold runs of equal length can be compared by it.
double Run(search_block* tree, const Position* positions, long evaluations, bool cold,
           long* checksum) {
  const uint64_t start = MonotonicMilliseconds();
  long sum = 0;
  for (long n = 0; n < evaluations; n++) {
    const Position& p = positions[n % kCount];
    tree->position = p.record;
    tree->ply_states[0] = tree->ply_states[1] = p.state;
    // The tree holds a pawn entry of its own beside the shared table, so its key is reset before
    // each cold call too.
    if (cold) tree->pawn_entry_cache.key = 0;
    sum += EvaluatePosition(tree, 1, p.wtm, -99999, 99999);
  }
  *checksum = sum;
  const uint64_t elapsed = MonotonicMilliseconds() - start;
  // The clock counts whole milliseconds, so a run too short to register returns 0 instead of
  // dividing by zero. For example, 4000000 evaluations in 2000 ms give 2000000 per second.
  return elapsed ? evaluations * 1000.0 / elapsed : 0;
}

}  // namespace

int main(int argc, char** argv) {
  const long evaluations = argc > 1 ? atol(argv[1]) : 4000000;
  BuildAllBitboardTables();
  search_block* tree = AllocateBlockZero();
  AllocateHashTables();
  ClearHashTables();
  BuildKingSafetyTable();
  Position positions[kCount];
  for (int i = 0; i < kCount; i++) {
    SetPositionFromFen(tree, kPositions[i]);
    // side_to_move is a global, so it is saved here before the next FEN is set.
    positions[i] = {tree->position, tree->ply_states[0], side_to_move};
  }
  long checksum;
  // A tenth of the default is 400000 calls, 20000 for each of the 20 positions; below 200
  // evaluations this pass does not reach them all.
  Run(tree, positions, evaluations / 10, false, &checksum);  // warm the tables and caches
  const double warm = Run(tree, positions, evaluations, false, &checksum);
  printf("pawn hash warm: %.0f evaluations/s (checksum %ld)\n", warm, checksum);
  AllocatePawnHashTable(-1);
  const double cold = Run(tree, positions, evaluations, true, &checksum);
  printf("pawn hash cold: %.0f evaluations/s (checksum %ld)\n", cold, checksum);
  return 0;
}
