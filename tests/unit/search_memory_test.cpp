// The search takes no memory from the heap while it runs: every operator new of the test binary
// is counted, and a whole fixed-depth search (after one that warmed up the tables) makes none.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/engine.h"
#include "tests/support/search_setup.h"

namespace {

std::atomic<bool> counting_allocations{false};
std::atomic<uint64_t> allocations{0};

// Every plain form of new and delete of the binary goes through these two (the aligned forms
// are left to the library): malloc and free, outside the view of the operators.
__attribute__((noinline)) void* CountedAllocation(std::size_t size) {
  if (counting_allocations.load(std::memory_order_relaxed))
    allocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size ? size : 1);
}

__attribute__((noinline)) void Release(void* p) { std::free(p); }

}  // namespace

void* operator new(std::size_t size) {
  if (void* p = CountedAllocation(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return ::operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return CountedAllocation(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return CountedAllocation(size); }
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Release(p); }

TEST(SearchMemory, FixedDepthSearchAllocatesNothing) {
  using namespace testing_support;
  const char* fens[] = {
      "r1bq1rk1/pp2bppp/2n2n2/3p4/3P4/2NBPN2/PP3PPP/R2QBRK1 w - -",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
      "8/P7/8/8/8/8/6kp/K7 w - -",  // promotions on both sides
  };
  for (const char* fen : fens) {
    QuietSearchSettings settings(6);
    ASSERT_TRUE(SetRoot(fen));
    SearchRoot();  // the first search may set up what lives for the program's life
    ClearHashTables();
    allocations = 0;
    counting_allocations = true;
    search_block* tree = search_blocks[0];
    searching_own_move = 1;
    IterativeDeepening(side_to_move, 1, 0);
    searching_own_move = 0;
    counting_allocations = false;
    EXPECT_GT(tree->node_count.load(), 1000u) << fen;
    EXPECT_EQ(allocations.load(), 0u) << fen;
  }
}
