// Transposition and pawn hash tables.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "engine/search_block.h"

// Hash tables. Threads share both tables without locks: each entry holds its key combined by
// exclusive or with its data words, so an entry torn by two writers fails the key test. Every
// word is read and written as one relaxed 64-bit atomic access (a plain move on x86-64).

// Data word: value + 65536 (bits 0-16), draft (17-31), move (32-52), bound type (59-60), age
// (61-63). Check word: data word XOR key.
struct tt_entry {
  std::atomic<uint64_t> data_word;
  std::atomic<uint64_t> check_word;
};
// [0] depth-preferred, [1] and [2] always-replace.
struct tt_bucket {
  tt_entry entries[3];
};
static_assert(sizeof(tt_entry) == 16 && sizeof(tt_bucket) == 48, "hash entry layout");

// A pawn_tt_entry in the shared table: its four 8-byte words, the first holding the pawn hash
// key XOR the other three.
struct pawn_table_slot {
  std::atomic<uint64_t> words[4];
};
static_assert(sizeof(pawn_table_slot) == sizeof(pawn_tt_entry), "pawn slot layout");

enum { kBoundNone = 0, kLowerBound = 1, kUpperBound = 2, kExactBound = 3 };
// Results of ProbeHashTable.
enum { kHashMiss = 0, kHashLower = 1, kHashUpper = 2, kHashExact = 3, kHashAvoidNull = 4,
       kHashTablebase = 5 };
constexpr int kTablebaseDraft = 256;

extern tt_bucket* tt_table;  // NULL when missing
extern uint64_t tt_buckets;
extern int32_t tt_log2_buckets;
extern uint64_t tt_mask;
extern pawn_table_slot* pawn_table;  // NULL when missing
extern uint64_t pawn_entries;
extern int32_t pawn_log2_entries;
extern uint64_t pawn_mask;
extern int32_t trojan_check_on;

// 0 nothing usable, 1 lower bound >= beta, 2 upper bound <= alpha, 3 exact (alpha set), 4 the
// null move is useless, 5 exact tablebase result (alpha set). Sets ply_hash_moves[ply].
int ProbeHashTable(search_block* tree, int ply, int depth, int wtm, int* alpha, int beta);
void StoreHashTable(search_block* tree, int ply, int depth, int wtm, int bound_type, int value,
                    packed_move move);
void ClearHashTables();
void ClearHashScores();
void PrepareHashForSearch(search_block* tree);

// Allocates 2^log2 buckets (entries), all cleared, and then frees the table held before: 1 done.
// 0 when log2 is outside 0..40 (the table is freed: missing, with size, log2 and mask 0) or when
// the allocation failed (the table held before stays as it was; missing when there was none).
int AllocateTranspositionTable(int log2_buckets);
int AllocatePawnHashTable(int log2_entries);
// The allocation the two tables are taken from: NULL is malloc; tests may install one of their own
// (its blocks are released with free).
extern void* (*table_allocation_override)(size_t bytes);
// Start-up: both tables at their configured sizes, with the failure messages.
void AllocateHashTables();

// The pawn table's copy of a structure into entry (key in plain form): 1 when the slot holds
// key, else 0 (entry then holds the slot's words as read). Write-back of a rebuilt entry.
int LoadPawnEntry(uint64_t key, pawn_tt_entry* entry);
void StorePawnEntry(const pawn_tt_entry& entry);
