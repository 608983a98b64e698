// The search block: the position and the per-ply state of one thread or split point.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/position.h"
#include "platform/spin_lock.h"

// Search block.

// Layout of one pawn hash entry (32 bytes).
struct pawn_tt_entry {
  uint64_t key;  // in the table: key XOR the three data words; in a thread's copy: the plain key
  int32_t score_mg;
  int32_t score_eg;
  uint8_t shelter[4][2];
  uint8_t pawn_files[2];
  uint8_t passed_files[2];
  uint8_t reserved[4];
};
static_assert(sizeof(pawn_tt_entry) == 32, "pawn_tt_entry is 32 bytes");

// Move-selection state of one ply.
struct next_status_entry {
  int32_t phase;
  int32_t remaining;
  packed_move* next;
};

// The deepest ply a search reaches; plies kMaxPly + 1 and + 2 are the scratch plies of move text.
constexpr int kMaxPly = 64;
constexpr int kPlySlots = kMaxPly + 3;  // plies 0..66

struct variation_record {
  packed_move path[kPlySlots];
  uint8_t path_end_kind;  // 0 normal, 1 hash hit, 2 tablebase hit
  uint8_t pathl;
  uint8_t path_depth;
};

struct mobility_score_cache {
  int32_t knight[64];
  int32_t bishop[2][64];
  int32_t rook[64];
  int32_t rook_second[64];
};

constexpr int kMoveBufferSize = 5120;
constexpr int kRepetitionListSize = 128;

struct search_block {
  position_record position;
  uint64_t saved_hash_keys[kPlySlots];
  uint64_t repetition_keys[2][kRepetitionListSize];
  uint64_t all_pawns;
  std::atomic<uint64_t> node_count;  // read by other threads for the status line
  uint64_t saved_pawn_hash_keys[kPlySlots];
  uint64_t mobility_sets[7][64];
  pawn_tt_entry pawn_entry_cache;
  ply_state ply_states[kPlySlots];
  next_status_entry next_status[kPlySlots];
  variation_record variations[kPlySlots];
  mobility_score_cache mobility_scores;
  int32_t repetition_counts[2];
  packed_move ply_moves[kPlySlots];
  packed_move ply_hash_moves[kPlySlots];
  packed_move* move_bounds[kPlySlots];
  int32_t fail_highs;
  int32_t first_move_fail_highs;
  int32_t evaluations;
  int32_t egtb_probes;
  int32_t egtb_hits;
  int32_t check_extensions;
  int32_t qsearch_checks;
  int32_t reduction_candidates;
  int32_t reductions;
  packed_move killer_moves[kPlySlots][2];
  packed_move move_buffer[kMoveBufferSize];
  int32_t sort_keys[kMaxMovesPerPosition];
  int8_t check_flags[kPlySlots];
  int8_t move_phases[kPlySlots];
  int32_t split_best;
  int32_t king_tropism[2];
  int32_t king_attack_on[2];
  int32_t score_mg, score_eg;
  int32_t root_move_index;
  spin_lock block_lock;
  int32_t owner_thread;
  std::atomic<int32_t> stop_flag;  // set by other threads that stop this subtree
  char root_move_text[16];
  char root_count_text[16];
  search_block* helpers[16];
  search_block* split_parent;
  std::atomic<int32_t> active_helpers;  // the owner spins on it
  int32_t split_alpha, split_beta, split_value, split_side, split_depth, split_ply;
  packed_move cutoff_move;
  std::atomic<int32_t> in_use;  // changed under split_lock; read by the node totals
  uint32_t mobility_generation;  // personality generation the mobility caches were scored under
};

// 1 when a whole move list (as many moves as any position has) still fits in the move buffer
// from move_bounds[ply] on: a search that finds no room takes the node as a leaf instead of
// overrunning the buffer.
inline int MoveBufferHasRoom(const search_block* tree, int ply) {
  if (ply < 0 || ply >= kPlySlots - 1) return 0;
  const uintptr_t used = reinterpret_cast<uintptr_t>(tree->move_bounds[ply]) -
                         reinterpret_cast<uintptr_t>(tree->move_buffer);
  return used <= (kMoveBufferSize - kMaxMovesPerPosition) * sizeof(packed_move);
}

constexpr int kSearchBlockSlots = 1025;
extern search_block* search_blocks[kSearchBlockSlots];

// Allocates block 0 (128-byte aligned, prepared as below, marked in use) once and returns it.
search_block* AllocateBlockZero();
// Clears a block whole and marks its mobility caches empty (no key matches), free and unlinked:
// the state in which block 0 and every split block start.
void ClearSearchBlock(search_block* block);
// Zeroes the block's statistics counters, fail_highs to reductions.
void ClearStatistics(search_block* block);
