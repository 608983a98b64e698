// The tables and the generator that every search thread shares, driven from several threads at
// once (also run under ThreadSanitizer).
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "engine/engine.h"
#include "tests/support/engine_setup.h"

using testing_support::BlockPtr;
using testing_support::NewBlock;

namespace {

constexpr int kThreads = 4;

// What a writer stores for a key; a reader that finds the key must see exactly this.
int ValueFor(uint64_t key) { return static_cast<int>((key >> 20) % 2000) - 1000; }
packed_move MoveFor(uint64_t key) { return static_cast<packed_move>((key >> 7) & 0x1fffff) | 1; }

}  // namespace

TEST(SharedTablesThreads, TranspositionEntriesAreNeverSeenTorn) {
  testing_support::PrepareEngine();
  ASSERT_TRUE(AllocateTranspositionTable(3));  // 8 buckets: constant collisions
  // 48 keys over 8 buckets of 3 entries: writers keep evicting each other.
  uint64_t keys[48];
  for (int i = 0; i < 48; i++) keys[i] = 0x9e3779b97f4a7c15ull * (i + 1);
  std::atomic<int> bad{0}, hits{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; t++) {
    threads.emplace_back([t, &bad, &hits, &keys] {
      BlockPtr block = NewBlock();
      uint64_t x = 0x2545f4914f6cdd1dull * (t + 1);
      for (int i = 0; i < 100000; i++) {
        x ^= x << 13, x ^= x >> 7, x ^= x << 17;
        const uint64_t key = keys[(x >> 20) % 48];
        block->position.hash_key = key;
        if (i & 1) {
          StoreHashTable(block.get(), 1, 1 + (i & 15), 1, kExactBound, ValueFor(key), MoveFor(key));
        } else {
          int alpha = -32000;
          const int result = ProbeHashTable(block.get(), 1, 0, 1, &alpha, 32000);
          if (result == kHashExact) {
            hits++;
            if (alpha != ValueFor(key) || block->ply_hash_moves[1] != MoveFor(key)) bad++;
          } else if (result != kHashMiss && result != kHashAvoidNull) {
            bad++;
          }
        }
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(bad.load(), 0);
  EXPECT_GT(hits.load(), 0);
  ASSERT_TRUE(AllocateTranspositionTable(16));
}

TEST(SharedTablesThreads, SharedPawnTableGivesTheSameScores) {
  testing_support::PrepareEngine();
  side_draw_score[0] = side_draw_score[1] = 0;
  skill_level = 100;
  const char* fens[] = {
      "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq -",
      "8/5pk1/6p1/3P4/2K5/8/6PP/8 w - -",
      "2r3k1/1p3ppp/p3p3/3pP3/3P4/P4N2/1P3PPP/2R3K1 b - -",
      "r2q1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1BN2/PP3PPP/R2QKB1R w KQ -",
      "8/8/4k3/8/2p5/8/1P2K3/8 w - -",
      "6k1/5p2/6p1/8/7P/6P1/5PK1/2q5 b - -",
  };
  const int count = sizeof fens / sizeof *fens;
  std::vector<BlockPtr> blocks;
  std::vector<int> wtm, expected;
  for (const char* fen : fens) {
    blocks.push_back(NewBlock());
    ASSERT_TRUE(testing_support::SetFen(blocks.back().get(), fen));
    wtm.push_back(side_to_move);
    expected.push_back(EvaluatePosition(blocks.back().get(), 0, side_to_move, -99999, 99999));
  }
  ASSERT_TRUE(AllocatePawnHashTable(1));  // two slots for six structures
  std::atomic<int> bad{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; t++) {
    threads.emplace_back([&, t] {
      // Each thread evaluates copies of every position in blocks of its own.
      std::vector<BlockPtr> own;
      for (int i = 0; i < count; i++) {
        own.push_back(NewBlock());
        own.back()->position = blocks[i]->position;
        own.back()->ply_states[0] = blocks[i]->ply_states[0];
        own.back()->ply_states[1] = blocks[i]->ply_states[1];
      }
      for (int n = 0; n < 4000; n++) {
        const int i = (n * 7 + t) % count;
        own[i]->pawn_entry_cache.key = 0;  // always go to the shared table
        if (EvaluatePosition(own[i].get(), 0, wtm[i], -99999, 99999) != expected[i]) bad++;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(bad.load(), 0);
  ASSERT_TRUE(AllocatePawnHashTable(15));
}

TEST(SharedTablesThreads, Random32UnderConcurrentCalls) {
  std::vector<std::thread> threads;
  std::vector<uint32_t> firsts(kThreads * 1000);
  for (int t = 0; t < kThreads; t++)
    threads.emplace_back([t, &firsts] {
      for (int i = 0; i < 20000; i++) {
        const uint32_t r = Random32();
        if (i < 1000) firsts[t * 1000 + i] = r;
      }
    });
  for (auto& thread : threads) thread.join();
  // Not a stuck or torn state: the draws differ.
  int distinct = 0;
  for (size_t i = 1; i < firsts.size(); i++) distinct += firsts[i] != firsts[i - 1];
  EXPECT_GT(distinct, 3900);
}

// The skill level typed while threads evaluate (as during a search) never reaches them there: it
// waits for the top of the next iteration, where the threads are idle. Once it is applied every
// evaluation is the full score scaled to a fortieth with noise of 0 to 59.
TEST(SharedTablesThreads, SkillTypedWhileThreadsEvaluateWaitsForThem) {
  testing_support::PrepareEngine();
  const char* fen = "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq -";
  BlockPtr reference = NewBlock();
  ASSERT_TRUE(testing_support::SetFen(reference.get(), fen));
  const int full = EvaluatePosition(reference.get(), 1, kWhite, -99999, 99999);
  std::atomic<int> changed{0}, stop{0};
  std::atomic<int64_t> evaluations{0};
  std::vector<std::thread> threads;
  search_in_progress = 1;
  for (int t = 0; t < kThreads; t++) {
    threads.emplace_back([&] {
      BlockPtr block = NewBlock();
      memcpy(static_cast<void*>(&block->position), &reference->position, sizeof block->position);
      block->ply_states[0] = block->ply_states[1] = reference->ply_states[0];
      while (!stop.load()) {
        changed += EvaluatePosition(block.get(), 1, kWhite, -99999, 99999) != full;
        evaluations++;
      }
    });
  }
  while (evaluations.load() < int64_t{kThreads} * 20000)
    for (int level : {40, 60}) SetTermValue(skill_level, level);
  SetTermValue(skill_level, 40);
  stop = 1;
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(changed.load(), 0);
  EXPECT_EQ(skill_level, 100);
  ApplyPendingPersonality();
  search_in_progress = 0;
  EXPECT_EQ(skill_level, 40);
  for (int i = 0; i < 100; i++) {
    const int noise = EvaluatePosition(reference.get(), 1, kWhite, -99999, 99999) - full * 40 / 100;
    EXPECT_TRUE(noise >= 0 && noise <= 59) << noise;
  }
  skill_level = 100;
}
