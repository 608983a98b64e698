// Speed of the tablebase index functions: nanoseconds per call for each family of rows whose
// functions exist, over positions within each function's domain, called through the row's
// function pointer as the probe calls them, rows of a family mixed.
//   tolvin_egtb_index_bench [millions of calls per family, default 20]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "egtb/egtb.h"

namespace {

struct Call {
  EGTBIndexFn fn;
  EGTBSquareList a, b;
};

struct Family {
  const char* name;
  int first_row, last_row;
  bool pawns;
};

const Family kFamilies[] = {
    {"three and four men", 1, 35, false},
    {"three and four men with pawns", 1, 35, true},
    {"five men, two against one", 36, 110, false},
    {"five men, two against one, with pawns", 36, 110, true},
    {"five men, three against none", 111, 145, false},
    {"five men, three against none, with pawns", 111, 145, true},
    {"six men, two against two", 146, 265, false},
    {"six men, two against two, with pawns", 146, 265, true},
    {"six men, three against one", 266, 440, false},
    {"six men, three against one, with pawns", 266, 440, true},
};

// Squares for every slot that a row's name fills; pawns on ranks 2-7, every man on its own square.
void RandomLists(const char* name, std::mt19937& rng, EGTBSquareList& a, EGTBSquareList& b) {
  uint64_t used = 0;
  int filled[2][6] = {};
  int side = -1;
  for (const char* c = name; *c; c++) {
    if (*c == 'k') side++;
    const int kind = int(strchr("pnbrqk", *c) - "pnbrqk");
    int sq;
    do {
      sq = kind == 0 ? 8 + int(rng() % 48) : int(rng() % 64);
    } while (used >> sq & 1);
    used |= uint64_t(1) << sq;
    EGTBSquareList& list = side == 0 ? a : b;
    list[kind == 5 ? 15 : kind * 3 + filled[side][kind]++] = sq;
  }
}

}  // namespace

int main(int argc, char** argv) {
  const long millions = argc > 1 ? atol(argv[1]) : 20;
  EGTBBuildIndexTables();
  std::mt19937 rng(99);
  double slowest = 0;
  const char* slowest_name = "";
  for (const Family& f : kFamilies) {
    std::vector<Call> calls;
    for (int row = f.first_row; row <= f.last_row; row++) {
      const EGTBDescriptor& d = egtb_table[row];
      if ((strchr(d.table_name, 'p') != nullptr) != f.pawns) continue;
      for (int side = 0; side < 2; side++) {
        if (d.index_fn[side] == nullptr) continue;
        for (int n = 0; n < 64;) {
          Call c{d.index_fn[side], {}, {}};
          RandomLists(d.table_name, rng, c.a, c.b);
          if (c.fn(c.a, c.b, EGTB_NO_EN_PASSANT, 0) == EGTB_INVALID_INDEX) continue;
          calls.push_back(c);
          n++;
        }
      }
    }
    if (calls.empty()) continue;
    std::shuffle(calls.begin(), calls.end(), rng);
    const size_t total = size_t(millions) * 1000000;
    uint64_t sum = 0;
    const auto start = std::chrono::steady_clock::now();
    for (size_t i = 0, k = 0; i < total; i++) {
      const Call& c = calls[k];
      sum += c.fn(c.a, c.b, EGTB_NO_EN_PASSANT, 0);
      if (++k == calls.size()) k = 0;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double ns = seconds * 1e9 / double(total);
    printf("%-42s %6zu positions  %6.2f ns per call  (checksum %llu)\n", f.name, calls.size(), ns,
           static_cast<unsigned long long>(sum % 1000));
    if (ns > slowest) slowest = ns, slowest_name = f.name;
  }
  printf("slowest family: %s, %.2f ns per call\n", slowest_name, slowest);
  return 0;
}
