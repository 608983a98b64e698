// Tablebase probe speed on the tests' solved three-man tables (KQK, KRK, KPK), one thread:
//   tolvin_egtb_bench [search depth, default 14]
// - warm: every legal position (both colourings, both sides to move) in random order through
//   material lookup, availability, index function and probe, every block cached (1 MiB);
// - cold: the same through a cache of one entry, so that nearly every probe reads its block
//   again, from plain and from compressed files (the share of probes whose block differs from
//   the one before is printed);
// - the search in a KRK position and in a KRKP position whose captures lead into KRK, at a fixed
//   depth, tables on against off.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "egtb/egtb.h"
#include "engine/engine.h"
#include "game/game.h"
#include "tests/support/search_setup.h"
#include "tests/support/tb_files.h"

namespace {

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// A probe as the engine makes it: the counts, the two square lists and the side to move.
struct Probe {
  int32_t counts[10];
  EGTBSquareList lists[2];
  int wtm;
  uint32_t block_key;  // row, side and block, to count block changes
};

std::vector<Probe> AllProbes() {
  std::vector<Probe> probes;
  const tb_files::Tables& tables = tb_files::LaidOut();
  for (const tb_files::Table* table : tables.all) {
    const int slot = table->man == tb_solver::kQueen ? EGTB_SLOT_QUEEN
                     : table->man == tb_solver::kRook ? EGTB_SLOT_ROOK : EGTB_SLOT_PAWN;
    const int count = table->man == tb_solver::kQueen ? 4 : table->man == tb_solver::kRook ? 3 : 0;
    for (int stm = 0; stm < 2; stm++)
      for (int wk = 0; wk < 64; wk++)
        for (int bk = 0; bk < 64; bk++)
          for (int sq = 0; sq < 64; sq++) {
            if (table->solved->Byte(stm, wk, bk, sq) == tb_solver::kNotLegal) continue;
            const uint32_t index = table->index[size_t(tb_solver::At(stm, wk, bk, sq))];
            for (int swap = 0; swap < 2; swap++) {
              Probe p{};
              const int turn = swap ? 56 : 0, has = swap, lone = 1 - swap;
              p.counts[5 * has + count] = 1;
              for (int i = 0; i < 16; i++) p.lists[0][i] = p.lists[1][i] = 0;
              p.lists[has][slot] = sq ^ turn;
              p.lists[has][EGTB_SLOT_KING] = wk ^ turn;
              p.lists[lone][EGTB_SLOT_KING] = bk ^ turn;
              p.wtm = (stm == 0) != (swap == 1);
              p.block_key = uint32_t(table->row * 2 + stm) << 20 | index / 8192;
              probes.push_back(p);
            }
          }
  }
  return probes;
}

// The engine's order of calls for one probe; returns the value (or EGTB_NO_VALUE).
inline int32_t ProbeOnce(const Probe& p) {
  int32_t row = EGTBFindTable(p.counts);
  if (!row) return EGTB_NO_VALUE;
  int32_t side, flip, first = 0;
  if (row < 0) {
    row = -row, side = p.wtm, flip = 1, first = 1;
  } else {
    side = p.wtm ? 0 : 1, flip = 0;
  }
  if (!EGTBIsAvailable(row, side)) return EGTB_NO_VALUE;
  const EGTBIndexFn fn = EGTBIndexFunction(row, side);
  const uint64_t index = fn(p.lists[first], p.lists[1 - first], EGTB_NO_EN_PASSANT, flip);
  return EGTBProbeValue(row, side, index);
}

// Probes per second over the list, after one untimed pass when warm.
double ProbeRate(const std::vector<Probe>& probes, bool warm_first, int64_t* checksum) {
  if (warm_first)
    for (const Probe& p : probes) *checksum += ProbeOnce(p);
  const auto start = std::chrono::steady_clock::now();
  for (const Probe& p : probes) *checksum += ProbeOnce(p);
  return double(probes.size()) / Seconds(std::chrono::steady_clock::now() - start);
}

struct SearchFigures {
  uint64_t nodes;
  double seconds;
  int depth;
  int value;
};

SearchFigures Search(const char* fen, int depth, bool tables, int repeat) {
  egtb_max_pieces = tables ? 3 : 0;
  SearchFigures f{0, 0, 0, 0};
  for (int i = 0; i < repeat; i++) {
    testing_support::QuietSearchSettings settings(depth);
    testing_support::SetRoot(fen);
    const auto start = std::chrono::steady_clock::now();
    const testing_support::SearchOutcome outcome = testing_support::SearchRoot();
    f.seconds += Seconds(std::chrono::steady_clock::now() - start);
    f.nodes += outcome.nodes;
    f.depth = outcome.depth;
    f.value = outcome.value;
  }
  return f;
}

void PrintSearch(const char* what, const SearchFigures& on, const SearchFigures& off) {
  printf("%s\n", what);
  for (const auto& [name, f] : {std::pair<const char*, SearchFigures>{"tables on ", on}, {"tables off", off}})
    printf("  %s: depth %2d  value %6d  %10llu nodes  %7.3f s  %10.0f nodes/s\n", name, f.depth,
           f.value, static_cast<unsigned long long>(f.nodes), f.seconds, double(f.nodes) / f.seconds);
}

}  // namespace

int main(int argc, char** argv) {
  const int depth = argc > 1 ? atoi(argv[1]) : 14;
  printf("solving KQK, KRK and KPK ...\n");
  std::vector<Probe> probes = AllProbes();
  std::shuffle(probes.begin(), probes.end(), std::mt19937(1));
  size_t changes = 0;
  for (size_t i = 1; i < probes.size(); i++) changes += probes[i].block_key != probes[i - 1].block_key;

  int64_t checksum = 0;
  std::vector<uint8_t> memory(1 << 20);
  for (bool compressed : {false, true}) {
    tb_files::ScratchDir dir;
    if (!tb_files::WriteAll(dir.path, compressed) || EGTBInitialize(dir.path.c_str()) != 3) {
      fprintf(stderr, "cannot write or register the tables\n");
      return 1;
    }
    const char* kind = compressed ? "compressed" : "plain";
    EGTBSetCache(memory.data(), memory.size());
    const double warm = ProbeRate(probes, true, &checksum);
    printf("%-10s warm (1 MiB cache):  %12.0f probes/s  (%.0f ns per probe, %zu probes)\n", kind,
           warm, 1e9 / warm, probes.size());
    EGTBSetCache(memory.data(), 8260);
    std::vector<Probe> sample(probes.begin(), probes.begin() + (compressed ? 200000 : 500000));
    const double cold = ProbeRate(sample, false, &checksum);
    printf("%-10s cold (1-entry cache): %12.0f probes/s  (%.2f us per probe, %.1f%% new blocks)\n",
           kind, cold, 1e6 / cold, 100.0 * double(changes) / double(probes.size()));
  }
  printf("(checksum %lld)\n", static_cast<long long>(checksum));

  // The search, tables from plain files.
  tb_files::ScratchDir dir;
  tb_files::WriteAll(dir.path, false);
  testing_support::PrepareEngine();
  AllocateSplitBlocks(0);
  ponder_enabled = 0;
  EGTBInitialize(dir.path.c_str());
  EGTBSetCache(memory.data(), memory.size());
  const char* krk = "8/8/8/8/8/2k5/1R6/K7 w - -";
  PrintSearch("KRK, White to move (the tables end the search after its fourth iteration):",
              Search(krk, depth, true, 200), Search(krk, depth, false, 1));
  const char* krkp = "8/8/8/8/3k4/8/2Kp4/4R3 w - -";
  PrintSearch("KRKP, captures of the pawn lead into KRK:", Search(krkp, depth, true, 1),
              Search(krkp, depth, false, 1));
  EGTBSetCache(nullptr, 0);
  return 0;
}
