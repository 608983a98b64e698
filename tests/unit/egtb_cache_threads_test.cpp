// Sixteen threads probing plain and compressed tables at once through a cache of two entries,
// while another closes the open files again and again: every answer is the one a single thread
// gets, and no part is dropped. Run under ThreadSanitizer by the test script.
#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>
#include <vector>

#include "egtb/block_cache.h"
#include "egtb/egtb.h"
#include "egtb/registration.h"
#include "tests/support/tb_files.h"

namespace {

using tb_files::Row;
using tb_files::ScratchDir;

struct Read {
  int row, side;
  uint64_t index;
  int32_t value;
};

TEST(EGTBCacheThreads, SixteenReadersShareTwoEntries) {
  ScratchDir tb;
  const int kqk = Row("kqk"), krk = Row("krk"), kpk = Row("kpk");
  // Plain and compressed sides, and one table with one of each.
  auto side = [&](int row, int s) {
    return tb_files::Pattern(egtb_table[row].entries[s], uint32_t(100 + row * 2 + s));
  };
  ASSERT_TRUE(tb_files::WriteBytes(tb / "kqk.nbw", side(kqk, 0)));
  ASSERT_TRUE(tb_files::WriteBytes(tb / "kqk.nbb", side(kqk, 1)));
  ASSERT_TRUE(tb_files::WriteBytes(tb / "krk.nbw.emd", tb_files::Compressed(side(krk, 0))));
  ASSERT_TRUE(tb_files::WriteBytes(tb / "krk.nbb.emd", tb_files::Compressed(side(krk, 1))));
  ASSERT_TRUE(tb_files::WriteBytes(tb / "kpk.nbw", side(kpk, 0)));
  ASSERT_TRUE(tb_files::WriteBytes(tb / "kpk.nbb.emd", tb_files::Compressed(side(kpk, 1))));
  ASSERT_EQ(EGTBInitialize(tb.path.c_str()), 3);

  // The answers of one thread with every block cached.
  std::vector<uint8_t> memory(1 << 20);
  ASSERT_EQ(EGTBSetCache(memory.data(), memory.size()), 1);
  std::vector<Read> reads;
  std::mt19937_64 random(5);
  for (int row : {kqk, krk, kpk})
    for (int s = 0; s < 2; s++)
      for (int n = 0; n < 400; n++) {
        const uint64_t index = random() % egtb_table[row].entries[s];
        reads.push_back({row, s, index, EGTBProbeValue(row, s, index)});
        ASSERT_NE(reads.back().value, EGTB_NO_VALUE);
      }

  ASSERT_EQ(EGTBSetCache(memory.data(), 2 * 8260), 1);
  ASSERT_EQ(egtb_cache_entries, 2);
  constexpr int kThreads = 16;
  std::atomic<int> wrong{0}, running{kThreads};
  std::atomic<long> busy{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; t++) {
    threads.emplace_back([&, t] {
      std::vector<Read> mine = reads;
      std::shuffle(mine.begin(), mine.end(), std::mt19937(unsigned(t)));
      mine.resize(mine.size() / 4);
      for (const Read& r : mine) {
        // A reader that finds both entries held by others answers no value; it asks again.
        int32_t value = EGTBProbeValue(r.row, r.side, r.index);
        for (int again = 0; value == EGTB_NO_VALUE && again < 1000000; again++) {
          busy.fetch_add(1, std::memory_order_relaxed);
          std::this_thread::yield();
          value = EGTBProbeValue(r.row, r.side, r.index);
        }
        if (value != r.value) wrong.fetch_add(1);
      }
      running.fetch_sub(1);
    });
  }
  // Closing the files while others read is safe: a reader opens them again.
  long closes = 0;
  while (running.load() > 0) {
    EGTBCloseFiles();
    closes++;
    std::this_thread::yield();
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
  for (int row : {kqk, krk, kpk})
    for (int s = 0; s < 2; s++) EXPECT_TRUE(EGTBIsAvailable(row, s)) << row << " " << s;
  for (DecodeBlock* block : egtb_decode_pool) EXPECT_NE(block, nullptr);
  // No entry is lost: each is on the recently-used list (no read failed, so none is free).
  int used = 0;
  for (int e = egtb_lru_head; e != EGTB_NO_ENTRY; e = egtb_cache_headers[e].lru_next) used++;
  EXPECT_EQ(used, 2);
  EXPECT_EQ(egtb_free_list, EGTB_NO_ENTRY);
  printf("%ld retries of a reader that found no entry free, %ld closes\n", busy.load(), closes);
  EGTBSetCache(nullptr, 0);
  EGTBInitialize(nullptr);
}

}  // namespace
