// The table of search blocks and block 0, the main thread's block that holds the game position.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/engine.h"

search_block* search_blocks[kSearchBlockSlots];

variation_record previous_variation;
int32_t last_mate_score;
int32_t moves_out_of_book;

void ClearSearchBlock(search_block* block) {
  memset(static_cast<void*>(block), 0, sizeof *block);
  // All ones: a key no occupancy produces, so the first lookup of every square misses.
  memset(block->mobility_sets, 0xff, sizeof block->mobility_sets);
  block->in_use = 0;
  block->split_parent = nullptr;
  ReleaseSpinLock(block->block_lock);
  block->move_bounds[0] = block->move_buffer;
  block->move_bounds[1] = block->move_buffer;
}

void ClearStatistics(search_block* block) {
  block->fail_highs = block->first_move_fail_highs = block->evaluations = 0;
  block->egtb_probes = block->egtb_hits = block->check_extensions = block->qsearch_checks = 0;
  block->reduction_candidates = block->reductions = 0;
}

search_block* AllocateBlockZero() {
  if (search_blocks[0]) return search_blocks[0];
  void* raw = malloc(sizeof(search_block) + 127);
  if (!raw) {
    PrintLog(kDisplayAlways, "ERROR.  not enough memory for search block 0, exiting.\n");
    EndProgram(1);
  }
  const uintptr_t aligned = (reinterpret_cast<uintptr_t>(raw) + 127) & ~static_cast<uintptr_t>(127);
  search_block* block = reinterpret_cast<search_block*>(aligned);
  ClearSearchBlock(block);
  block->in_use = 1;
  block->stop_flag = 0;
  block->split_ply = 1;
  block->active_helpers = 0;
  block->owner_thread = 0;
  search_blocks[0] = block;
  return block;
}
