#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "engine/engine.h"
#include "tests/support/fresh_process.h"

TEST(SearchState, DefaultsBeforeAnyCommand) {
  // Needs the program as it starts, whatever other tests of this binary did before.
  testing_support::ExpectInFreshProcess([] {
    const struct {
      const char* name;
      int32_t value, expected;
    } cases[] = {
        {"thread_limit", thread_limit, 0},
        {"split_group_limit", split_group_limit, 4},
        {"split_at_root", split_at_root, 1},
        {"split_min_nodes", split_min_nodes, 1000},
        {"nodes_until_check", nodes_until_check[0].left, 100000},
        {"nodes_until_check of thread 15", nodes_until_check[15].left, 100000},
        {"check_interval_nodes", check_interval_nodes, 1000000},
        {"nps_estimate", nps_estimate, 1000000},
        {"search_depth_limit", search_depth_limit, 0},
        {"search_node_limit", search_node_limit, 0},
        {"move_time_target", move_time_target, 100},
        {"move_time_cap", move_time_cap, 100},
        {"check_extension", check_extension, 1},
        {"null_move_reduction", null_move_reduction, 3},
        {"razoring_margin", razoring_margin, 300},
        {"futility_margin", futility_margin, 125},
        {"extended_futility_margin", extended_futility_margin, 300},
        {"lmr_min_distance", lmr_min_distance, 1},
        {"lmr_reduction", lmr_reduction, 1},
        {"draw_score", draw_score, 1},
    };
    for (const auto& c : cases) EXPECT_EQ(c.value, c.expected) << c.name;
  });
}

// Block 0 starts zeroed, in use, with split ply 1 and empty mobility caches; split-block slots
// of threads never started stay empty.
TEST(SearchState, BlockZeroStartsClean) {
  // Needs the program as it starts, whatever other tests of this binary did before.
  testing_support::ExpectInFreshProcess([] {
    search_block* block = AllocateBlockZero();
    ASSERT_EQ(block, search_blocks[0]);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 128, 0u);
    EXPECT_EQ(AllocateBlockZero(), block);
    EXPECT_EQ(block->in_use, 1);
    EXPECT_EQ(block->split_ply, 1);
    EXPECT_EQ(block->owner_thread, 0);
    EXPECT_EQ(block->stop_flag.load(), 0);
    EXPECT_EQ(block->split_parent, nullptr);
    for (int i = 64 + 1; i < kSearchBlockSlots; i++) ASSERT_EQ(search_blocks[i], nullptr) << i;
  });
}

// Every block starts as block 0 does: zeroed, free, unlinked, its mobility caches empty.
TEST(SearchState, ClearedBlockMatchesNoCachedKey) {
  search_block* block = static_cast<search_block*>(aligned_alloc(128, sizeof(search_block) + 128 - sizeof(search_block) % 128));
  memset(static_cast<void*>(block), 0x5a, sizeof *block);
  ClearSearchBlock(block);
  EXPECT_EQ(block->in_use, 0);
  EXPECT_EQ(block->split_parent, nullptr);
  EXPECT_EQ(block->block_lock.load(), 0);
  EXPECT_EQ(block->node_count.load(), 0u);
  EXPECT_EQ(block->move_bounds[1], block->move_buffer);
  EXPECT_EQ(block->pawn_entry_cache.key, 0u);
  for (int t = 0; t < 7; t++)
    for (int s = 0; s < 64; s++) ASSERT_EQ(block->mobility_sets[t][s], ~0ull);
  free(block);
}

TEST(SearchState, MoveBufferRoomForAWholeList) {
  search_block* block = AllocateBlockZero();
  const struct {
    int ply, offset, room;
  } cases[] = {
      {1, 0, 1},
      {1, kMoveBufferSize - kMaxMovesPerPosition, 1},
      {1, kMoveBufferSize - kMaxMovesPerPosition + 1, 0},
      {kPlySlots - 1, 0, 0},  // the last slot has no end bound after it
      {-1, 0, 0},
  };
  packed_move* saved = block->move_bounds[1];
  for (const auto& c : cases) {
    if (c.ply >= 0) block->move_bounds[c.ply] = block->move_buffer + c.offset;
    EXPECT_EQ(MoveBufferHasRoom(block, c.ply), c.room) << c.ply << " " << c.offset;
  }
  block->move_bounds[1] = saved;
  block->move_bounds[kPlySlots - 1] = nullptr;
}
