// The transposition table (three-entry buckets, ages, mate-score adjustment) and the pawn hash
// table: allocation, probe, store and clearing.
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "engine/engine.h"

tt_bucket* tt_table;
uint64_t tt_buckets = 65536;
int32_t tt_log2_buckets = 16;
uint64_t tt_mask = 65535;
pawn_table_slot* pawn_table;
uint64_t pawn_entries = 32768;
int32_t pawn_log2_entries = 15;
uint64_t pawn_mask = 32767;
int32_t trojan_check_on = 0;

void* (*table_allocation_override)(size_t bytes) = nullptr;

static void* tt_memory;
static void* pawn_memory;

namespace {

constexpr auto kRelaxed = std::memory_order_relaxed;

inline uint64_t PositionKey(const search_block* tree, int wtm) {
  return wtm ? tree->position.hash_key : ~tree->position.hash_key;
}

inline int EntryValue(uint64_t data) { return static_cast<int>(data & 0x1ffff) - 65536; }
inline int EntryDraft(uint64_t data) { return static_cast<int>((data >> 17) & 0x7fff); }
inline packed_move EntryMove(uint64_t data) { return static_cast<packed_move>((data >> 32) & 0x1fffff); }
inline int EntryBound(uint64_t data) { return static_cast<int>((data >> 59) & 3); }
inline int EntryAge(uint64_t data) { return static_cast<int>(data >> 61); }

inline void WriteEntry(tt_entry& entry, uint64_t data, uint64_t key) {
  entry.data_word.store(data, kRelaxed);
  entry.check_word.store(data ^ key, kRelaxed);
}

// The always-replace entry that belongs to a key: the bit just above the index bits picks it.
inline tt_entry& AlwaysReplaceEntry(tt_bucket& bucket, uint64_t key) {
  return bucket.entries[1 + ((key >> tt_log2_buckets) & 1)];
}

// Allocates count records of size bytes with align - 1 spare bytes; the raw block goes to raw.
void* AllocateAligned(uint64_t count, uint64_t size, uintptr_t align, void** raw) {
  const size_t bytes = count * size + align - 1;
  *raw = table_allocation_override ? table_allocation_override(bytes) : malloc(bytes);
  if (!*raw) return nullptr;
  return reinterpret_cast<void*>((reinterpret_cast<uintptr_t>(*raw) + align - 1) & ~(align - 1));
}

}  // namespace

int ProbeHashTable(search_block* tree, int ply, int depth, int wtm, int* alpha, int beta) {
  tree->ply_hash_moves[ply] = 0;
  if (!tt_table) return kHashMiss;
  const uint64_t key = PositionKey(tree, wtm);
  tt_bucket& bucket = tt_table[key & tt_mask];
  tt_entry* candidates[2] = {&bucket.entries[0], &AlwaysReplaceEntry(bucket, key)};
  int avoid_null = 0;
  for (tt_entry* entry : candidates) {
    uint64_t data = entry->data_word.load(kRelaxed);
    if ((data ^ entry->check_word.load(kRelaxed)) != key) continue;
    data = (data & ~(7ull << 61)) | (static_cast<uint64_t>(search_age) << 61);
    WriteEntry(*entry, data, key);
    if (!tree->ply_hash_moves[ply]) tree->ply_hash_moves[ply] = EntryMove(data);
    const int bound = EntryBound(data), draft = EntryDraft(data);
    int value = EntryValue(data);
    if ((bound == kUpperBound || bound == kExactBound) && draft >= depth - null_move_reduction - 1 &&
        value < beta)
      avoid_null = 1;
    if (draft < depth) continue;
    if (value > kMateThreshold) value += 1 - ply;
    else if (value < -kMateThreshold) value += ply - 1;
    switch (bound) {
      case kExactBound:
        *alpha = value;
        return draft == kTablebaseDraft ? kHashTablebase : kHashExact;
      case kUpperBound:
        if (*alpha >= value) return kHashUpper;
        break;
      case kLowerBound:
        if (value >= beta) return kHashLower;
        break;
    }
  }
  return avoid_null ? kHashAvoidNull : kHashMiss;
}

void StoreHashTable(search_block* tree, int ply, int depth, int wtm, int bound_type, int value,
                    packed_move move) {
  if (!tt_table) return;
  if (value > kMateThreshold) value += ply - 1;
  else if (value < -kMateThreshold) value -= ply - 1;
  const uint64_t data = static_cast<uint64_t>(value + 65536) & 0x1ffff;
  // The draft field holds 0..32767: a depth below 0 is stored as 0, never as a huge draft.
  const uint64_t draft = depth < 0 ? 0 : depth > 0x7fff ? 0x7fff : depth;
  const uint64_t word = data | (draft << 17) |
                        (static_cast<uint64_t>(move & 0x1fffff) << 32) |
                        (static_cast<uint64_t>(bound_type & 3) << 59) |
                        (static_cast<uint64_t>(search_age & 7) << 61);
  const uint64_t key = PositionKey(tree, wtm);
  tt_bucket& bucket = tt_table[key & tt_mask];
  tt_entry& preferred = bucket.entries[0];
  const uint64_t old_data = preferred.data_word.load(kRelaxed);
  const uint64_t old_key = old_data ^ preferred.check_word.load(kRelaxed);
  if (EntryAge(old_data) == search_age && EntryDraft(old_data) > depth) {
    WriteEntry(AlwaysReplaceEntry(bucket, key), word, key);
    return;
  }
  if (old_key != key) WriteEntry(AlwaysReplaceEntry(bucket, old_key), old_data, old_key);
  WriteEntry(preferred, word, key);
}

void InstallHashMove(search_block* tree, int wtm, packed_move move) {
  if (!tt_table) return;
  const uint64_t key = PositionKey(tree, wtm);
  tt_bucket& bucket = tt_table[key & tt_mask];
  const uint64_t move_field = static_cast<uint64_t>(move & 0x1fffff) << 32;
  for (tt_entry* entry : {&bucket.entries[0], &AlwaysReplaceEntry(bucket, key)}) {
    const uint64_t data = entry->data_word.load(kRelaxed);
    if ((data ^ entry->check_word.load(kRelaxed)) != key) continue;
    WriteEntry(*entry, (data & ~(0x1fffffull << 32)) | move_field, key);
    return;
  }
  const uint64_t value_zero = 65536;
  WriteEntry(AlwaysReplaceEntry(bucket, key),
             value_zero | move_field | (static_cast<uint64_t>(search_age & 7) << 61), key);
}

void ClearHashScores() {
  if (!tt_table) return;
  const uint64_t value_zero = 1ull << 16;
  for (uint64_t b = 0; b < tt_buckets; b++) {
    for (tt_entry& entry : tt_table[b].entries) {
      const uint64_t data = entry.data_word.load(kRelaxed);
      const uint64_t cleared = (data & hash_score_mask) | value_zero;
      entry.data_word.store(cleared, kRelaxed);
      entry.check_word.store(entry.check_word.load(kRelaxed) ^ data ^ cleared, kRelaxed);
    }
  }
}

void ClearHashTables() {
  search_age = 0;
  if (tt_table) memset(static_cast<void*>(tt_table), 0, tt_buckets * sizeof(tt_bucket));
  if (pawn_table) memset(static_cast<void*>(pawn_table), 0, pawn_entries * sizeof(pawn_table_slot));
}

// The trojan-horse pattern against one king: the enemy has a queen and a rook, and a minor
// piece sits on the g4/b4 square (seen from that king) beside the opened h- or a-file.
static int TrojanPattern(const search_block* tree, int side) {
  const position_record& p = tree->position;
  const int enemy = side ^ 1;
  if (!p.piece_counts[enemy][kQueen] || !p.piece_counts[enemy][kRook]) return 0;
  const int flip = side == kWhite ? 0 : 56;  // squares named from White's side, mirrored for Black
  const int own_pawn = side == kWhite ? kPawn : -kPawn;
  const int enemy_sign = side == kWhite ? -1 : 1;
  const int king = p.king_squares[side] ^ flip;
  auto enemy_minor = [&](int square) {
    const int piece = p.board[square ^ flip] * enemy_sign;
    return piece == kKnight || piece == kBishop;
  };
  // King side: king g1/h1, minor on g4, own pawn on h3, enemy pawn on h5.
  if ((king == 6 || king == 7) && enemy_minor(30) && p.board[23 ^ flip] == own_pawn &&
      p.board[39 ^ flip] == -own_pawn)
    return 1;
  // Queen side: king a1/b1, minor on b4, own pawn on a3, enemy pawn on a5.
  if ((king == 0 || king == 1) && enemy_minor(25) && p.board[16 ^ flip] == own_pawn &&
      p.board[32 ^ flip] == -own_pawn)
    return 1;
  return 0;
}

void PrepareHashForSearch(search_block* tree) {
  const int32_t previous_trojan = trojan_check_on;
  trojan_check_on = TrojanPattern(tree, kWhite) || TrojanPattern(tree, kBlack);
  if (trojan_check_on != previous_trojan) {
    if (trojan_check_on) PrintLog(kDisplayGeneral, "              trojan check enabled\n");
    PrintLog(kDisplayGeneral, "              clearing hash tables\n");
    ClearHashScores();
  }
  if (tree->ply_states[0].fifty_move_count > 80) {
    ClearHashScores();
    PrintLog(kDisplayGeneral, "              clearing hash tables (50 moves fix)\n");
  }
}

// Allocates 2^log2 records of size bytes, aligned and cleared, and only then frees the table
// held before. A log2 out of range frees the table (missing, count, log2 and mask 0). When the
// allocation fails, the table held before stays as it was (and a missing table stays missing,
// with count, log2 and mask 0); NULL is returned either way.
static void* ReplaceTable(void** raw, void* current, int log2, uint64_t size, uintptr_t align,
                          uint64_t* count, int32_t* log2_out, uint64_t* mask) {
  const uint64_t records = log2 >= 0 && log2 <= 40 ? 1ull << log2 : 0;
  void* new_raw = nullptr;
  void* table = records ? AllocateAligned(records, size, align, &new_raw) : nullptr;
  if (!table && records && current) return nullptr;
  free(*raw);
  *raw = new_raw;
  if (!table) {
    *count = 0, *log2_out = 0, *mask = 0;
    return nullptr;
  }
  *count = records, *log2_out = log2, *mask = records - 1;
  memset(table, 0, records * size);
  return table;
}

int AllocateTranspositionTable(int log2_buckets) {
  void* table = ReplaceTable(&tt_memory, tt_table, log2_buckets, sizeof(tt_bucket), 16,
                             &tt_buckets, &tt_log2_buckets, &tt_mask);
  if (table || !tt_memory) tt_table = static_cast<tt_bucket*>(table);
  return table != nullptr;
}

int AllocatePawnHashTable(int log2_entries) {
  void* table = ReplaceTable(&pawn_memory, pawn_table, log2_entries, sizeof(pawn_table_slot), 32,
                             &pawn_entries, &pawn_log2_entries, &pawn_mask);
  if (table || !pawn_memory) pawn_table = static_cast<pawn_table_slot*>(table);
  return table != nullptr;
}

void AllocateHashTables() {
  if (!AllocateTranspositionTable(tt_log2_buckets))
    PrintLog(kDisplayGeneral, "malloc() failed, not enough memory (primary trans/ref table).\n");
  if (!AllocatePawnHashTable(pawn_log2_entries))
    PrintLog(kDisplayGeneral, "malloc() failed, not enough memory (pawn hash table).\n");
}

int LoadPawnEntry(uint64_t key, pawn_tt_entry* entry) {
  uint64_t words[4] = {0, 0, 0, 0};
  if (pawn_table) {
    const pawn_table_slot& slot = pawn_table[key & pawn_mask];
    for (int i = 0; i < 4; i++) words[i] = slot.words[i].load(kRelaxed);
  }
  memcpy(static_cast<void*>(entry), words, sizeof words);
  if (!pawn_table || (words[0] ^ words[1] ^ words[2] ^ words[3]) != key) return 0;
  entry->key = key;
  return 1;
}

void StorePawnEntry(const pawn_tt_entry& entry) {
  if (!pawn_table) return;
  uint64_t words[4];
  memcpy(words, &entry, sizeof words);
  words[0] = entry.key ^ words[1] ^ words[2] ^ words[3];
  pawn_table_slot& slot = pawn_table[entry.key & pawn_mask];
  for (int i = 0; i < 4; i++) slot.words[i].store(words[i], kRelaxed);
}
