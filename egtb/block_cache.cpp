// The block cache: look-up in the side's bucket, an entry taken from the free list or the tail of
// the recently-used list, the block read from its part file or decoded into the entry, and the
// entry inserted at the front of both.
//
// Locks, in the order they may be held together: a bucket's lock, then egtb_lru_lock; a side's
// side_lock, then egtb_pool_lock. The two groups never nest. An entry's data is read only under
// its bucket's lock, so an entry cannot be recycled while a reader uses it.
#include "egtb/block_cache.h"

#include <cstdlib>
#include <new>

#include "egtb/decompress.h"
#include "egtb/registration.h"

int32_t egtb_cache_entries = 0;
EGTBCacheEntry* egtb_cache_headers = nullptr;
uint8_t* egtb_cache_data = nullptr;
int32_t egtb_lru_head = EGTB_NO_ENTRY, egtb_lru_tail = EGTB_NO_ENTRY;
int32_t egtb_free_list = EGTB_NO_ENTRY;
spin_lock egtb_lru_lock{0};
spin_lock egtb_pool_lock{0};

namespace {

// Paths of parts dropped after a failed read: another reader may still be opening one, so each
// is kept until the next registration, when no thread probes.
char* dropped_paths[EGTB_ROWS + 1][2][EGTB_MAX_PARTS];

inline EGTBCacheEntry& Entry(int32_t i) { return egtb_cache_headers[i]; }

// Unlinks an entry from the recently-used list (egtb_lru_lock held).
inline void LruUnlink(int32_t e) {
  EGTBCacheEntry& entry = Entry(e);
  if (entry.lru_prev != EGTB_NO_ENTRY) Entry(entry.lru_prev).lru_next = entry.lru_next;
  else egtb_lru_head = entry.lru_next;
  if (entry.lru_next != EGTB_NO_ENTRY) Entry(entry.lru_next).lru_prev = entry.lru_prev;
  else egtb_lru_tail = entry.lru_prev;
}

// Puts an entry at the most recently used end (egtb_lru_lock held).
inline void LruPushFront(int32_t e) {
  EGTBCacheEntry& entry = Entry(e);
  entry.lru_prev = EGTB_NO_ENTRY;
  entry.lru_next = egtb_lru_head;
  if (egtb_lru_head != EGTB_NO_ENTRY) Entry(egtb_lru_head).lru_prev = e;
  else egtb_lru_tail = e;
  egtb_lru_head = e;
}

// Unlinks an entry from its bucket's chain (the bucket's lock held).
inline void ChainUnlink(EGTBBucket& bucket, int32_t e) {
  EGTBCacheEntry& entry = Entry(e);
  if (entry.bucket_prev != EGTB_NO_ENTRY) Entry(entry.bucket_prev).bucket_next = entry.bucket_next;
  else bucket.head = entry.bucket_next;
  if (entry.bucket_next != EGTB_NO_ENTRY) Entry(entry.bucket_next).bucket_prev = entry.bucket_prev;
}

inline void ChainPushFront(EGTBBucket& bucket, int32_t e) {
  EGTBCacheEntry& entry = Entry(e);
  entry.bucket_prev = EGTB_NO_ENTRY;
  entry.bucket_next = bucket.head;
  if (bucket.head != EGTB_NO_ENTRY) Entry(bucket.head).bucket_prev = e;
  bucket.head = e;
}

// Returns an entry to the free list.
void FreeEntry(int32_t e) {
  AcquireSpinLock(egtb_lru_lock);
  Entry(e).lru_next = egtb_free_list;
  egtb_free_list = e;
  ReleaseSpinLock(egtb_lru_lock);
}

// A failed read: the part is dropped for the rest of the program and the entry goes back to the
// free list.
int32_t FailRead(int32_t row, int32_t side, int32_t part, int32_t e) {
  AcquireSpinLock(egtb_lru_lock);
  if (char* path = egtb_table[row].file_path[side][part].exchange(nullptr, std::memory_order_relaxed))
    dropped_paths[row][side][part] = path;
  Entry(e).lru_next = egtb_free_list;
  egtb_free_list = e;
  ReleaseSpinLock(egtb_lru_lock);
  return EGTB_NO_VALUE;
}

// Takes an entry to fill: the first free one, or the least recently used one taken out of its
// bucket. EGTB_NO_ENTRY when every entry is held by another reader.
int32_t TakeEntry() {
  AcquireSpinLock(egtb_lru_lock);
  for (;;) {
    if (egtb_free_list != EGTB_NO_ENTRY) {
      const int32_t e = egtb_free_list;
      egtb_free_list = Entry(e).lru_next;
      ReleaseSpinLock(egtb_lru_lock);
      return e;
    }
    const int32_t victim = egtb_lru_tail;
    if (victim == EGTB_NO_ENTRY) {
      ReleaseSpinLock(egtb_lru_lock);
      return EGTB_NO_ENTRY;
    }
    const int32_t row = Entry(victim).row, side = Entry(victim).side;
    const uint32_t k = Entry(victim).block % EGTB_BUCKETS;
    ReleaseSpinLock(egtb_lru_lock);
    // The bucket lock comes first: let go of the list, take the bucket, take the list again and
    // make sure that the victim is still the tail and still in that bucket.
    EGTBBucket& bucket = egtb_table[row].bucket_array[side][k];
    AcquireSpinLock(bucket.lock);
    AcquireSpinLock(egtb_lru_lock);
    if (egtb_lru_tail == victim && Entry(victim).row == row && Entry(victim).side == side &&
        Entry(victim).block % EGTB_BUCKETS == k) {
      LruUnlink(victim);
      ReleaseSpinLock(egtb_lru_lock);
      ChainUnlink(bucket, victim);
      ReleaseSpinLock(bucket.lock);
      return victim;
    }
    ReleaseSpinLock(bucket.lock);
  }
}

// Fills the entry with block pb of the part, the side's lock held on entry and released here.
// 1 when the data stand, 0 when the read failed (the part is to be dropped), -1 when no decode
// block was free (nothing is wrong with the part).
int32_t FillEntry(EGTBDescriptor& d, int32_t row, int32_t side, int32_t part, uint32_t pb,
                  uint8_t* data) {
  FILE* file = d.part_file[side][part].load(std::memory_order_relaxed);
  if (!file) {
    const char* path = d.file_path[side][part].load(std::memory_order_relaxed);
    if (!path) {
      ReleaseSpinLock(d.side_lock[side]);
      return 0;
    }
    file = fopen(path, "rb");
    if (!file) {
      // Perhaps too many files are open: close them all and try once more.
      ReleaseSpinLock(d.side_lock[side]);
      EGTBCloseFiles();
      AcquireSpinLock(d.side_lock[side]);
      file = d.part_file[side][part].load(std::memory_order_relaxed);
      if (!file) file = fopen(path, "rb");
      if (!file) {
        ReleaseSpinLock(d.side_lock[side]);
        return 0;
      }
    }
    d.part_file[side][part].store(file, std::memory_order_relaxed);
  }

  // Every block but a part's last holds 8192 bytes; a read of fewer than the table says the
  // block holds fails, so that no stale bytes of another block are ever taken for it.
  const int32_t length = EGTBBlockLength(row, side, part, pb);
  const DecompFile* header = d.part_decomp[side][part];
  if (!header) {
    const bool read = length > 0 && fseek(file, long(pb) * EGTB_BLOCK_BYTES, SEEK_SET) == 0 &&
                      fread(data, 1, size_t(length), file) == size_t(length);
    ReleaseSpinLock(d.side_lock[side]);
    return read ? 1 : 0;
  }

  AcquireSpinLock(egtb_pool_lock);
  int32_t slot = 0;
  while (slot < EGTB_DECODE_POOL && !egtb_decode_pool[slot]) slot++;
  DecodeBlock* decoder = slot < EGTB_DECODE_POOL ? egtb_decode_pool[slot] : nullptr;
  if (decoder) egtb_decode_pool[slot] = nullptr;
  ReleaseSpinLock(egtb_pool_lock);
  if (!decoder) {
    ReleaseSpinLock(d.side_lock[side]);
    return -1;
  }
  bool good = length > 0 && DecodeBlockInit(decoder, data) == DECOMP_OK &&
              DecompReadBlock(decoder, header, file, pb) == DECOMP_OK;
  // Decoding needs no file: other readers of the side go on meanwhile.
  ReleaseSpinLock(d.side_lock[side]);
  good = good && decoder->block_length == length &&
         DecompDecodeBlock(decoder, header, decoder->block_length) == DECOMP_OK;
  AcquireSpinLock(egtb_pool_lock);
  egtb_decode_pool[slot] = decoder;
  ReleaseSpinLock(egtb_pool_lock);
  return good ? 1 : 0;
}

}  // namespace

void EGTBFreeDroppedPaths() {
  for (auto& row : dropped_paths)
    for (auto& side : row)
      for (char*& path : side) {
        free(path);
        path = nullptr;
      }
}

EGTBBucket* EGTBNewBuckets() {
  EGTBBucket* buckets = static_cast<EGTBBucket*>(EGTBAlloc(EGTB_BUCKETS * sizeof(EGTBBucket)));
  for (int32_t k = 0; k < EGTB_BUCKETS; k++) {
    new (&buckets[k].lock) spin_lock(0);
    buckets[k].head = EGTB_NO_ENTRY;
  }
  return buckets;
}

int32_t EGTBSetCache(void* memory, size_t size) {
  EGTBCloseFiles();
  egtb_lru_head = EGTB_NO_ENTRY;
  if (size < 32 || !memory) {
    egtb_cache_entries = 0;
    return 0;
  }
  const size_t n = size / EGTB_CACHE_ENTRY_BYTES;
  egtb_cache_entries = n < size_t(INT32_MAX) ? int32_t(n) : INT32_MAX;
  egtb_cache_headers = static_cast<EGTBCacheEntry*>(memory);
  egtb_cache_data = static_cast<uint8_t*>(memory) + size_t(egtb_cache_entries) * sizeof(EGTBCacheEntry);
  EGTBResetCache();
  return 1;
}

void EGTBResetCache() {
  if (egtb_cache_entries == 0) return;
  EGTBCloseFiles();
  const int32_t n = egtb_cache_entries;
  for (int32_t i = 0; i < n; i++) {
    EGTBCacheEntry* entry = new (&egtb_cache_headers[i]) EGTBCacheEntry{};
    entry->lru_next = i + 1 < n ? i + 1 : EGTB_NO_ENTRY;
    entry->lru_prev = entry->bucket_next = entry->bucket_prev = EGTB_NO_ENTRY;
  }
  for (int32_t row = 1; row <= EGTB_ROWS; row++) {
    for (int32_t side = 0; side < 2; side++) {
      EGTBBucket* buckets = egtb_table[row].bucket_array[side];
      if (!buckets) continue;
      for (int32_t k = 0; k < EGTB_BUCKETS; k++) {
        buckets[k].lock.store(0, std::memory_order_relaxed);
        buckets[k].head = EGTB_NO_ENTRY;
      }
    }
  }
  egtb_lru_head = egtb_lru_tail = EGTB_NO_ENTRY;
  egtb_free_list = 0;
}

int32_t EGTBCacheRead(int32_t row, int32_t side, uint32_t block, int32_t offset) {
  EGTBDescriptor& d = egtb_table[row];
  EGTBBucket& bucket = d.bucket_array[side][block % EGTB_BUCKETS];

  AcquireSpinLock(bucket.lock);
  for (int32_t e = bucket.head; e != EGTB_NO_ENTRY; e = Entry(e).bucket_next) {
    if (Entry(e).block != block) continue;
    AcquireSpinLock(egtb_lru_lock);
    if (egtb_lru_head != e) {
      LruUnlink(e);
      LruPushFront(e);
    }
    ReleaseSpinLock(egtb_lru_lock);
    if (bucket.head != e) {
      ChainUnlink(bucket, e);
      ChainPushFront(bucket, e);
    }
    const int32_t byte = int8_t(EGTBCacheData(e)[offset]);
    ReleaseSpinLock(bucket.lock);
    return byte;
  }
  ReleaseSpinLock(bucket.lock);

  const int32_t e = TakeEntry();
  if (e == EGTB_NO_ENTRY) return EGTB_NO_VALUE;
  EGTBCacheEntry& entry = Entry(e);
  entry.row = row;
  entry.side = side;
  entry.block = block;
  int32_t part = 0;
  uint32_t pb = block;
  if (d.table_flags & EGTB_SPLIT) {
    part = int32_t(block >> EGTB_PART_BLOCK_BITS);
    pb = block - (uint32_t(part) << EGTB_PART_BLOCK_BITS);
  }
  if (part >= EGTB_MAX_PARTS) {
    FreeEntry(e);
    return EGTB_NO_VALUE;
  }

  uint8_t* data = EGTBCacheData(e);
  AcquireSpinLock(d.side_lock[side]);
  const int32_t filled = FillEntry(d, row, side, part, pb, data);
  if (filled < 0) {
    FreeEntry(e);
    return EGTB_NO_VALUE;
  }
  if (filled == 0) return FailRead(row, side, part, e);

  AcquireSpinLock(bucket.lock);
  AcquireSpinLock(egtb_lru_lock);
  LruPushFront(e);
  ChainPushFront(bucket, e);
  const int32_t byte = int8_t(data[offset]);
  ReleaseSpinLock(bucket.lock);
  ReleaseSpinLock(egtb_lru_lock);
  return byte;
}
