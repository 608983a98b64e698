// Speed of the index functions of the tables with pawns, in nanoseconds per call, per family
// and for the slowest member of each, over random positions that the member accepts (half
// of them with an en-passant right where the member has an en-passant range).
//   tolvin_egtb_pawn_index_bench [passes, default 20] [family 1-4, default all]
// For instruction counts on a busy machine, run one pass of one family under callgrind with
// --toggle-collect=TimedCalls and divide by the calls it prints.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "egtb/egtb.h"

namespace {

constexpr int kPositions = 4096;

struct Position {
  EGTBSquareList a, b;
  int32_t ep;
};

// A random position of the row's material that the member indexes, with the other side's
// pawn right after a double step past ep when asked for.
bool RandomPosition(std::mt19937& rng, const std::string& name, int side, bool en_passant,
                    Position& p, EGTBIndexFn fn, uint64_t entries) {
  uint64_t occupied = 0;
  int used[2][6] = {};
  const size_t second_king = name.find('k', 1);
  int stepped_slot = -1, taker_slot = -1;
  for (int i = 0; i < 16; i++) p.a[i] = p.b[i] = -1;
  p.ep = EGTB_NO_EN_PASSANT;
  for (size_t i = 0; i < name.size(); i++) {
    int colour = i < second_king ? 0 : 1;
    int kind = int(std::string("pnbrqk").find(name[i]));
    int slot = kind == 5 ? 15 : kind * 3 + used[colour][kind]++;
    int sq;
    do {
      sq = kind == 0 ? 8 + int(rng() % 48) : int(rng() % 64);
    } while (occupied & (uint64_t(1) << sq));
    occupied |= uint64_t(1) << sq;
    (colour == 0 ? p.a : p.b)[slot] = sq;
    if (kind == 0 && colour != side) stepped_slot = slot;
    if (kind == 0 && colour == side) taker_slot = slot;
  }
  if (en_passant && stepped_slot >= 0 && taker_slot >= 0) {
    EGTBSquareList& theirs = side == 0 ? p.b : p.a;
    EGTBSquareList& mine = side == 0 ? p.a : p.b;
    int s = (side == 0 ? 4 : 3) * 8 + 1 + int(rng() % 6);
    int t = s + (rng() % 2 ? 1 : -1);
    occupied &= ~(uint64_t(1) << theirs[stepped_slot]) & ~(uint64_t(1) << mine[taker_slot]);
    int e = s + (side == 0 ? 8 : -8), from = 2 * e - s;
    if (occupied &
        ((uint64_t(1) << s) | (uint64_t(1) << t) | (uint64_t(1) << e) | (uint64_t(1) << from))) {
      return false;
    }
    theirs[stepped_slot] = s;
    mine[taker_slot] = t;
    p.ep = e;
  }
  uint64_t index = fn(p.a, p.b, p.ep, 0);
  return index < entries;
}

// The timed calls, kept out of line so that a profiler can count them alone.
__attribute__((noinline)) uint64_t TimedCalls(EGTBIndexFn fn,
                                              const std::vector<Position>& positions, int passes) {
  uint64_t sum = 0;
  for (int pass = 0; pass < passes; pass++) {
    for (const Position& p : positions) sum += fn(p.a, p.b, p.ep, 0);
  }
  return sum;
}

struct Family {
  const char* name;
  int first_row, last_row;
};

}  // namespace

int main(int argc, char** argv) {
  const int passes = argc > 1 ? atoi(argv[1]) : 20;
  const int only = argc > 2 ? atoi(argv[2]) : 0;
  EGTBBuildIndexTables();
  const Family families[] = {{"five men, two against one", 36, 110},
                             {"five men, three against none", 111, 145},
                             {"six men, two against two", 201, 265},
                             {"six men, three against one", 346, 440}};
  std::mt19937 rng(99);
  std::vector<Position> positions(kPositions);
  uint64_t sink = 0;
  for (const Family& f : families) {
    if (only != 0 && &f != &families[only - 1]) continue;
    double total_ns = 0, slowest_ns = 0;
    long calls = 0;
    std::string slowest;
    for (int row = f.first_row; row <= f.last_row; row++) {
      const EGTBDescriptor& d = egtb_table[row];
      const std::string name = d.table_name;
      if (name.find('p') == std::string::npos) continue;
      for (int side = 0; side < 2; side++) {
        EGTBIndexFn fn = d.index_fn[side];
        if (fn == nullptr) continue;
        for (int i = 0; i < kPositions;) {
          if (RandomPosition(rng, name, side, i % 2 == 1, positions[size_t(i)], fn,
                             d.entries[side]))
            i++;
        }
        const auto start = std::chrono::steady_clock::now();
        sink += TimedCalls(fn, positions, passes);
        const double ns =
            std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start)
                .count();
        const double per_call = ns / (double(passes) * kPositions);
        total_ns += ns;
        calls += long(passes) * kPositions;
        if (per_call > slowest_ns) slowest_ns = per_call, slowest = name + (side ? " btm" : " wtm");
      }
    }
    if (calls == 0) {
      printf("%-30s no index functions\n", f.name);
      continue;
    }
    printf("%-30s %6.1f ns/call   slowest %s %.1f ns/call   (%ld calls)\n", f.name,
           total_ns / double(calls), slowest.c_str(), slowest_ns, calls);
  }
  printf("(checksum %llu)\n", static_cast<unsigned long long>(sink));
  return 0;
}
