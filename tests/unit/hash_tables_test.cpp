#include <gtest/gtest.h>

#include <string>

#include "engine/engine.h"
#include "tests/support/engine_setup.h"

using testing_support::BlockPtr;
using testing_support::NewBlock;

namespace {

// The data word as the table layout defines it, built here bit by bit.
uint64_t DataWord(int value, int draft, packed_move move, int bound, int age) {
  return uint64_t(value + 65536) | uint64_t(draft) << 17 | uint64_t(move) << 32 |
         uint64_t(bound) << 59 | uint64_t(age) << 61;
}

class HashTables : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_support::PrepareEngine();
    ASSERT_TRUE(AllocateTranspositionTable(10));
    ClearHashTables();
    block = NewBlock();
  }
  void TearDown() override {
    AllocateTranspositionTable(16);
    ClearHashTables();
  }
  // Positions are given by key alone: the table sees nothing else of them.
  void UseKey(uint64_t key) { block->position.hash_key = key; }
  tt_entry& Slot(uint64_t key, int index) { return tt_table[key & tt_mask].entries[index]; }
  int Probe(int ply, int depth, int wtm, int* alpha, int beta) {
    return ProbeHashTable(block.get(), ply, depth, wtm, alpha, beta);
  }
  BlockPtr block;
};

const packed_move kMove = PackMove(12, 28, kPawn, 0, 0);   // e2e4
const packed_move kOther = PackMove(6, 21, kKnight, 0, 0);  // g1f3

}  // namespace

TEST_F(HashTables, WhiteEntryIsNotFoundWithBlackToMove) {
  UseKey(0x123456789abcdef0ull);
  StoreHashTable(block.get(), 1, 4, 1, kExactBound, 17, kMove);
  int alpha = -100;
  EXPECT_EQ(Probe(1, 4, 1, &alpha, 100), kHashExact);
  EXPECT_EQ(alpha, 17);
  alpha = -100;
  EXPECT_EQ(Probe(1, 4, 0, &alpha, 100), kHashMiss);
  EXPECT_EQ(block->ply_hash_moves[1], 0);
  // Black's key is the complement: the entry lives in the complemented key's bucket.
  const uint64_t key = 0x0fedcba987654321ull;
  UseKey(key);
  StoreHashTable(block.get(), 2, 3, 0, kLowerBound, 50, kOther);
  EXPECT_EQ(Slot(~key, 0).data_word.load() ^ Slot(~key, 0).check_word.load(), ~key);
}

TEST_F(HashTables, StoredWordMatchesLayout) {
  const uint64_t key = 0x5555aaaa5555aaaaull;
  UseKey(key);
  search_age = 5;
  StoreHashTable(block.get(), 1, 7, 1, kUpperBound, -321, kMove);
  const tt_entry& e = Slot(key, 0);
  EXPECT_EQ(e.data_word.load(), DataWord(-321, 7, kMove, kUpperBound, 5));
  EXPECT_EQ(e.check_word.load(), DataWord(-321, 7, kMove, kUpperBound, 5) ^ key);
  search_age = 0;
}

// Two keys share a bucket; A's always-replace slot is [1] (bit 10 clear), B's is [2].
TEST_F(HashTables, NegativeDepthIsStoredAsDraftZero) {
  const uint64_t key = 0x3c3c3c3c5a5a5a5aull;
  UseKey(key);
  StoreHashTable(block.get(), 1, -3, 1, kExactBound, 40, kMove);
  int alpha = -100;
  EXPECT_EQ(Probe(1, 5, 1, &alpha, 100), kHashMiss);
  EXPECT_EQ(block->ply_hash_moves[1], kMove);
  EXPECT_EQ(Probe(1, 0, 1, &alpha, 100), kHashExact);
  EXPECT_EQ(alpha, 40);
}

TEST_F(HashTables, DepthPreferredAndAlwaysReplaceSlotsWithAges) {
  const uint64_t a = 0x0000000000000155ull, b = 0x0000000000000555ull;
  ASSERT_EQ(a & tt_mask, b & tt_mask);
  search_age = 1;
  UseKey(a);
  StoreHashTable(block.get(), 1, 9, 1, kLowerBound, 30, kMove);
  UseKey(b);
  StoreHashTable(block.get(), 1, 5, 1, kLowerBound, 40, kOther);
  // Same search, shallower: B goes to its always-replace slot, A keeps [0].
  EXPECT_EQ(Slot(a, 0).data_word.load(), DataWord(30, 9, kMove, kLowerBound, 1));
  EXPECT_EQ(Slot(b, 2).data_word.load(), DataWord(40, 5, kOther, kLowerBound, 1));
  EXPECT_EQ(Slot(a, 1).data_word.load(), 0u);

  // Next search: B replaces [0]; A moves to its own always-replace slot [1], unchanged.
  search_age = 2;
  StoreHashTable(block.get(), 1, 5, 1, kLowerBound, 41, kOther);
  EXPECT_EQ(Slot(b, 0).data_word.load(), DataWord(41, 5, kOther, kLowerBound, 2));
  EXPECT_EQ(Slot(a, 1).data_word.load(), DataWord(30, 9, kMove, kLowerBound, 1));
  EXPECT_EQ(Slot(a, 1).check_word.load(), DataWord(30, 9, kMove, kLowerBound, 1) ^ a);

  // Finding A refreshes its age and keeps the key test true.
  UseKey(a);
  int alpha = 0;
  EXPECT_EQ(Probe(3, 9, 1, &alpha, 25), kHashLower);
  EXPECT_EQ(Slot(a, 1).data_word.load(), DataWord(30, 9, kMove, kLowerBound, 2));
  EXPECT_EQ(Slot(a, 1).data_word.load() ^ Slot(a, 1).check_word.load(), a);
  search_age = 0;
}

// A mate found at ply 7 is stored 6 further from the root and read at ply 3 2 nearer to it.
TEST_F(HashTables, MateScoresAreStoredRelativeToTheNode) {
  const struct {
    uint64_t key;
    int value, stored, read;
  } cases[] = {
      {0x7777000011112222ull, 32758, 32764, 32762},
      {0x7777000011113333ull, -32758, -32764, -32762},
      {0x7777000011114444ull, 32468, 32468, 32468},  // not a mate score: unchanged
  };
  for (const auto& c : cases) {
    UseKey(c.key);
    StoreHashTable(block.get(), 7, 3, 1, kExactBound, c.value, kMove);
    EXPECT_EQ(int(Slot(c.key, 0).data_word.load() & 0x1ffff) - 65536, c.stored) << c.value;
    int alpha = 0;
    EXPECT_EQ(Probe(3, 3, 1, &alpha, 1), kHashExact);
    EXPECT_EQ(alpha, c.read) << c.value;
  }
}

TEST_F(HashTables, BoundsDraftsAndTheNullMoveHint) {
  const struct {
    int bound, draft, value;
    int depth, alpha, beta;
    int result, alpha_after;
  } cases[] = {
      {kLowerBound, 6, 50, 6, 0, 40, kHashLower, 0},
      {kLowerBound, 6, 30, 6, 0, 40, kHashMiss, 0},     // below beta: no cutoff, no hint
      {kLowerBound, 5, 50, 6, 0, 40, kHashMiss, 0},     // too shallow
      {kUpperBound, 6, -10, 6, 0, 40, kHashUpper, 0},
      {kUpperBound, 6, 10, 6, 0, 40, kHashAvoidNull, 0},  // above alpha, but below beta
      {kUpperBound, 2, -10, 6, 0, 40, kHashAvoidNull, 0},  // draft 2 >= 6 - 3 - 1
      {kUpperBound, 1, -10, 6, 0, 40, kHashMiss, 0},
      {kUpperBound, 5, 50, 6, 0, 40, kHashMiss, 0},       // value not below beta: no hint
      {kExactBound, 6, 25, 4, 0, 40, kHashExact, 25},
      {kExactBound, 256, 7, 1, 0, 40, kHashTablebase, 7},
      {kExactBound, 256, 7, 256, 0, 40, kHashTablebase, 7},
      {kBoundNone, 9, 0, 6, 0, 40, kHashMiss, 0},
  };
  uint64_t key = 0x1000;
  for (const auto& c : cases) {
    key += 0x10001;
    UseKey(key);
    StoreHashTable(block.get(), 1, c.draft, 1, c.bound, c.value, kMove);
    int alpha = c.alpha;
    EXPECT_EQ(Probe(1, c.depth, 1, &alpha, c.beta), c.result) << c.bound << " " << c.draft;
    EXPECT_EQ(alpha, c.alpha_after);
    EXPECT_EQ(block->ply_hash_moves[1], kMove);
  }
}

TEST_F(HashTables, ClearHashScoresKeepsMovesButNoBounds) {
  const uint64_t key = 0x4242424242424242ull;
  UseKey(key);
  search_age = 3;
  StoreHashTable(block.get(), 1, 8, 1, kExactBound, 123, kMove);
  ClearHashScores();
  EXPECT_EQ(Slot(key, 0).data_word.load(), DataWord(0, 8, kMove, kBoundNone, 3));
  int alpha = -5;
  EXPECT_EQ(Probe(1, 8, 1, &alpha, 5), kHashMiss);
  EXPECT_EQ(alpha, -5);
  EXPECT_EQ(block->ply_hash_moves[1], kMove);
  // An empty entry becomes a value-0 entry of key 0.
  EXPECT_EQ(tt_table[7].entries[1].data_word.load(), 1ull << 16);
  EXPECT_EQ(tt_table[7].entries[1].check_word.load(), 1ull << 16);
  search_age = 0;
}

TEST_F(HashTables, FiftyMoveCountAbove80ClearsScoresBeforeEverySearch) {
  ASSERT_TRUE(testing_support::SetFen(block.get(), "4k3/8/8/8/8/8/4P3/4K3 w - -"));
  const struct {
    int fifty;
    int result;
  } cases[] = {{80, kHashExact}, {81, kHashMiss}, {81, kHashMiss}, {100, kHashMiss}};
  for (const auto& c : cases) {
    StoreHashTable(block.get(), 1, 4, 1, kExactBound, 60, kMove);
    block->ply_states[0].fifty_move_count = static_cast<uint8_t>(c.fifty);
    PrepareHashForSearch(block.get());
    int alpha = 0;
    EXPECT_EQ(Probe(1, 4, 1, &alpha, 100), c.result) << c.fifty;
    EXPECT_EQ(block->ply_hash_moves[1], kMove);
  }
}

TEST_F(HashTables, TrojanPatternSwitchesAndClearsScores) {
  const struct {
    const char* fen;
    int trojan;
  } cases[] = {
      {"r2q2k1/8/8/7p/6b1/7P/5PP1/6K1 w - -", 1},  // against White's king
      {"r2q2k1/8/8/7p/6b1/7P/5PP1/6K1 w - -", 1},  // unchanged: scores kept
      {"r5k1/8/8/7p/6b1/7P/5PP1/6K1 w - -", 0},    // no queen
      {"6k1/5pp1/7p/6B1/7P/8/8/R2Q2K1 b - -", 1},  // against Black's king, mirrored
      {"6k1/5pp1/7p/6N1/P6P/p7/8/R2Q3K b - -", 1},
      {"1k6/1pp5/p7/1N6/P7/8/8/R2Q3K b - -", 1},    // queen side
      {"1k6/1pp5/p7/1N6/8/P7/8/R2Q3K b - -", 0},    // white pawn on a3, not a4
  };
  trojan_check_on = 0;
  int previous = 0;
  for (const auto& c : cases) {
    ASSERT_TRUE(testing_support::SetFen(block.get(), c.fen)) << c.fen;
    StoreHashTable(block.get(), 1, 4, side_to_move, kExactBound, 60, kMove);
    PrepareHashForSearch(block.get());
    EXPECT_EQ(trojan_check_on, c.trojan) << c.fen;
    int alpha = 0;
    EXPECT_EQ(Probe(1, 4, side_to_move, &alpha, 100), c.trojan != previous ? kHashMiss : kHashExact)
        << c.fen;
    previous = c.trojan;
  }
  trojan_check_on = 0;
}

// An entry whose data word and check word come from two different writes matches neither key.
TEST_F(HashTables, TornEntryMisses) {
  const uint64_t a = 0x0000000000000321ull, b = 0x0000000000000721ull;
  ASSERT_EQ(a & tt_mask, b & tt_mask);
  UseKey(a);
  StoreHashTable(block.get(), 1, 6, 1, kExactBound, 11, kMove);
  const uint64_t a_check = Slot(a, 0).check_word.load();
  search_age = 1;
  UseKey(b);
  StoreHashTable(block.get(), 1, 6, 1, kExactBound, 22, kOther);
  search_age = 0;
  Slot(b, 0).check_word.store(a_check);  // b's data, a's check
  tt_table[a & tt_mask].entries[1].data_word.store(0);
  tt_table[a & tt_mask].entries[1].check_word.store(0);
  tt_table[a & tt_mask].entries[2].data_word.store(0);
  tt_table[a & tt_mask].entries[2].check_word.store(0);
  for (uint64_t key : {a, b}) {
    UseKey(key);
    int alpha = 0;
    EXPECT_EQ(Probe(1, 6, 1, &alpha, 100), kHashMiss);
    EXPECT_EQ(block->ply_hash_moves[1], 0);
  }
}

TEST_F(HashTables, MissingTableIsNeverTouched) {
  EXPECT_EQ(AllocateTranspositionTable(-1), 0);
  EXPECT_EQ(tt_table, nullptr);
  EXPECT_EQ(tt_buckets, 0u);
  EXPECT_EQ(tt_mask, 0u);
  UseKey(0x99);
  block->ply_hash_moves[2] = kMove;
  StoreHashTable(block.get(), 2, 4, 1, kExactBound, 5, kMove);
  int alpha = 0;
  EXPECT_EQ(Probe(2, 4, 1, &alpha, 100), kHashMiss);
  EXPECT_EQ(block->ply_hash_moves[2], 0);
  ClearHashScores();
  ClearHashTables();
  block->ply_states[0].fifty_move_count = 90;
  PrepareHashForSearch(block.get());
}

namespace {
void* NoMemory(size_t) { return nullptr; }
}  // namespace

// Start-up without the memory for the tables: each failure is reported and leaves that table
// missing with size, log2 and mask 0; the search then plays without it.
TEST_F(HashTables, StartUpAllocationFailureLeavesTheTablesMissing) {
  AllocateTranspositionTable(-1);
  AllocatePawnHashTable(-1);
  tt_log2_buckets = 16;
  pawn_log2_entries = 15;
  const int32_t saved_mask = display_mask;
  display_mask = 0xcff;
  table_allocation_override = NoMemory;
  testing::internal::CaptureStdout();
  AllocateHashTables();
  const std::string printed = testing::internal::GetCapturedStdout();
  table_allocation_override = nullptr;
  display_mask = saved_mask;
  EXPECT_EQ(printed,
            "malloc() failed, not enough memory (primary trans/ref table).\n"
            "malloc() failed, not enough memory (pawn hash table).\n");
  EXPECT_EQ(tt_table, nullptr);
  EXPECT_EQ(tt_buckets, 0u);
  EXPECT_EQ(tt_log2_buckets, 0);
  EXPECT_EQ(tt_mask, 0u);
  EXPECT_EQ(pawn_table, nullptr);
  EXPECT_EQ(pawn_entries, 0u);
  EXPECT_EQ(pawn_log2_entries, 0);
  EXPECT_EQ(pawn_mask, 0u);
  ASSERT_TRUE(AllocatePawnHashTable(15));
}

TEST(PawnHashTable, StoreLoadAndTornSlot) {
  testing_support::PrepareEngine();
  ASSERT_NE(pawn_table, nullptr);
  pawn_tt_entry entry = {};
  entry.key = 0xabcdef0123456789ull;
  entry.score_mg = -17;
  entry.score_eg = 42;
  entry.shelter[2][1] = 9;
  entry.passed_files[0] = 0x81;
  StorePawnEntry(entry);
  pawn_tt_entry copy;
  ASSERT_EQ(LoadPawnEntry(entry.key, &copy), 1);
  EXPECT_EQ(memcmp(&copy, &entry, sizeof entry), 0);
  EXPECT_EQ(LoadPawnEntry(entry.key ^ 1, &copy), 0);
  // One word of another write: the key test fails.
  pawn_table[entry.key & pawn_mask].words[2].fetch_xor(0x100);
  EXPECT_EQ(LoadPawnEntry(entry.key, &copy), 0);
  ClearHashTables();
}
