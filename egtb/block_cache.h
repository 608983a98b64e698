// The block cache that every table read goes through: 8192-byte blocks named by row, side and
// block number, 32 hash buckets per table side and one recently-used list over all entries,
// shared by all search threads.
#pragma once

#include <cstddef>
#include <cstdint>

#include "egtb/egtb.h"
#include "platform/spin_lock.h"

// Bytes of an entry's data area (a block and the slack the decoder may write past its end) and
// of an entry in all, its header included: the caller's memory of n bytes holds n / 8260
// entries, the n headers first and the data areas after them.
constexpr int32_t EGTB_CACHE_DATA_BYTES = 8228;
constexpr int32_t EGTB_CACHE_ENTRY_BYTES = 8260;
constexpr int32_t EGTB_BUCKETS = 32;
// No entry: the end of a list or chain.
constexpr int32_t EGTB_NO_ENTRY = -1;

// One cache entry's header. Links are entry numbers (EGTB_NO_ENTRY for none), which keeps the
// header within its 32 bytes; the data area of entry i is EGTBCacheData(i).
struct EGTBCacheEntry {
  int32_t row;
  int32_t side;
  uint32_t block;       // block number within the side, over all parts
  int32_t lru_next;     // toward the least recently used end; in the free list, the next free
  int32_t lru_prev;     // toward the most recently used end
  int32_t bucket_next;
  int32_t bucket_prev;  // EGTB_NO_ENTRY for the chain's first
  int32_t spare;
};
static_assert(sizeof(EGTBCacheEntry) == EGTB_CACHE_ENTRY_BYTES - EGTB_CACHE_DATA_BYTES,
              "an entry's header and data area take 8260 bytes");

// A hash bucket of a table side: block b lies in bucket b % 32. The chain holds only entries of
// its own side, the most recently found or inserted first.
struct EGTBBucket {
  spin_lock lock;
  int32_t head;
};

// Entries of the cache; 0 means that the cache is off.
extern int32_t egtb_cache_entries;
// The caller's memory: the headers, then the data areas.
extern EGTBCacheEntry* egtb_cache_headers;
extern uint8_t* egtb_cache_data;
// The recently-used list (head most recent, tail the next victim) and the free list, all under
// egtb_lru_lock with every entry's lru links.
extern int32_t egtb_lru_head, egtb_lru_tail, egtb_free_list;
extern spin_lock egtb_lru_lock;
// Over egtb_decode_pool.
extern spin_lock egtb_pool_lock;

inline uint8_t* EGTBCacheData(int32_t entry) {
  return egtb_cache_data + size_t(entry) * EGTB_CACHE_DATA_BYTES;
}

// Makes a side's 32 buckets: locks free, chains empty.
EGTBBucket* EGTBNewBuckets();
// Frees the paths of the parts that failed reads dropped (while no thread probes).
void EGTBFreeDroppedPaths();
// Empties the cache (every entry free, every chain empty) and closes all part files.
void EGTBResetCache();
// The byte at offset (0-8191) of the block as a signed value, or EGTB_NO_VALUE when the block
// cannot be read. The side is the one whose file holds the table; the cache must be on, the
// side registered and the block inside the side. A read that fails drops the part for the rest
// of the program; a reader that finds no entry or decode block free answers EGTB_NO_VALUE and
// drops nothing.
int32_t EGTBCacheRead(int32_t row, int32_t side, uint32_t block, int32_t offset);
