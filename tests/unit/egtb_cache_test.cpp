// The block cache: its size arithmetic, hits and evictions, bucket chains, split and large files,
// short last blocks, failed reads dropping their part, and readers that find no entry or decode
// block free dropping nothing.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "egtb/block_cache.h"
#include "egtb/decompress.h"
#include "egtb/egtb.h"
#include "egtb/registration.h"
#include "tests/support/tb_files.h"

namespace {

using tb_files::Row;
using tb_files::ScratchDir;

const int kKqk = Row("kqk"), kKqkr = Row("kqkr");

// Entries on the free list and on the recently-used list (walked both ways), with the lists'
// links checked against each other.
struct ListCounts {
  int free = 0, used = 0;
  bool links_agree = true;
};

ListCounts Lists() {
  ListCounts c;
  for (int e = egtb_free_list; e != EGTB_NO_ENTRY; e = egtb_cache_headers[e].lru_next) c.free++;
  int previous = EGTB_NO_ENTRY;
  for (int e = egtb_lru_head; e != EGTB_NO_ENTRY; e = egtb_cache_headers[e].lru_next) {
    c.links_agree &= egtb_cache_headers[e].lru_prev == previous;
    previous = e;
    c.used++;
  }
  c.links_agree &= previous == egtb_lru_tail;
  return c;
}

// The blocks in a bucket's chain, first to last.
std::vector<uint32_t> Chain(int row, int side, int bucket) {
  std::vector<uint32_t> blocks;
  for (int e = egtb_table[row].bucket_array[side][bucket].head; e != EGTB_NO_ENTRY;
       e = egtb_cache_headers[e].bucket_next)
    blocks.push_back(egtb_cache_headers[e].block);
  return blocks;
}

// Overwrites one byte of a file on disk, behind the cache's back.
void Poke(const std::string& path, uint64_t offset, uint8_t value) {
  FILE* f = fopen(path.c_str(), "r+b");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(fseek(f, long(offset), SEEK_SET), 0);
  ASSERT_EQ(fputc(value, f), value);
  ASSERT_EQ(fclose(f), 0);
}

class EGTBCache : public ::testing::Test {
 protected:
  ScratchDir tb;
  std::vector<uint8_t> memory = std::vector<uint8_t>(1 << 20);
  std::vector<uint8_t> kqk_white = tb_files::Pattern(egtb_table[kKqk].entries[0], 1);

  void SetUp() override { ASSERT_TRUE(tb_files::WriteBytes(tb / "kqk.nbw", kqk_white)); }
  void TearDown() override {
    EGTBSetCache(nullptr, 0);
    EGTBInitialize(nullptr);
  }
  void Register(int expected = 3) { ASSERT_EQ(EGTBInitialize(tb.path.c_str()), expected); }
  void Cache(size_t bytes) { ASSERT_EQ(EGTBSetCache(memory.data(), bytes), 1); }
};

TEST_F(EGTBCache, SizeArithmetic) {
  Register();
  const struct {
    size_t bytes;
    int32_t result, entries;
  } cases[] = {{0, 0, 0},   {31, 0, 0},     {32, 1, 0},       {8259, 1, 0},
               {8260, 1, 1}, {16520, 1, 2}, {1048576, 1, 126}};
  for (const auto& c : cases) {
    EXPECT_EQ(EGTBSetCache(memory.data(), c.bytes), c.result) << c.bytes;
    EXPECT_EQ(egtb_cache_entries, c.entries) << c.bytes;
    // A cache of no entries is off: the probe answers no value without reading.
    if (c.entries == 0) EXPECT_EQ(EGTBProbeValue(kKqk, 0, 0), EGTB_NO_VALUE) << c.bytes;
    else EXPECT_NE(EGTBProbeValue(kKqk, 0, 0), EGTB_NO_VALUE) << c.bytes;
  }
  // The headers come first, the data areas after them.
  Cache(1048576);
  EXPECT_EQ(static_cast<void*>(egtb_cache_headers), memory.data());
  EXPECT_EQ(egtb_cache_data, memory.data() + 126 * 32);
  EXPECT_EQ(EGTBCacheData(125) + EGTB_CACHE_DATA_BYTES, memory.data() + 126 * 8260);
  EXPECT_EQ(Lists().free, 126);
}

TEST_F(EGTBCache, HitsAndEviction) {
  Register();
  Cache(1 << 20);
  // The second read of a block is a hit: one entry used, and a change on disk is not seen.
  EXPECT_EQ(EGTBCacheRead(kKqk, 0, 0, 5), int8_t(kqk_white[5]));
  Poke(tb / "kqk.nbw", 5, 99);
  EXPECT_EQ(EGTBCacheRead(kKqk, 0, 0, 5), int8_t(kqk_white[5]));
  ListCounts lists = Lists();
  EXPECT_EQ(lists.used, 1);
  EXPECT_EQ(lists.free, 125);
  EXPECT_TRUE(lists.links_agree);
  EXPECT_NE(egtb_table[kKqk].part_file[0][0].load(), nullptr);
  // Setting the cache closes the files and empties it: the next read sees the disk.
  Cache(8260);
  EXPECT_EQ(egtb_table[kKqk].part_file[0][0].load(), nullptr);
  EXPECT_EQ(EGTBCacheRead(kKqk, 0, 0, 5), 99);
  // One entry: block 1 evicts block 0, and block 0 is read again.
  Poke(tb / "kqk.nbw", 5, 98);
  EXPECT_EQ(EGTBCacheRead(kKqk, 0, 0, 5), 99);
  EXPECT_EQ(EGTBCacheRead(kKqk, 0, 1, 7), int8_t(kqk_white[8192 + 7]));
  EXPECT_EQ(Chain(kKqk, 0, 0).size(), 0u);
  EXPECT_EQ(EGTBCacheRead(kKqk, 0, 0, 5), 98);
  lists = Lists();
  EXPECT_EQ(lists.used, 1);
  EXPECT_EQ(lists.free, 0);
  // The last block is shorter than 8192 bytes and reads normally.
  const size_t last = kqk_white.size() - 1;
  EXPECT_EQ(EGTBCacheRead(kKqk, 0, uint32_t(last / 8192), int32_t(last % 8192)), int8_t(kqk_white[last]));
}

TEST_F(EGTBCache, BucketChains) {
  const std::vector<uint8_t> bytes = tb_files::Pattern(egtb_table[kKqkr].entries[0], 2);
  ASSERT_TRUE(tb_files::WriteBytes(tb / "kqkr.nbw", bytes));
  Register(4);
  Cache(1 << 20);
  EXPECT_EQ(EGTBCacheRead(kKqkr, 0, 3, 0), int8_t(bytes[3 * 8192]));
  EXPECT_EQ(EGTBCacheRead(kKqkr, 0, 35, 1), int8_t(bytes[35 * 8192 + 1]));
  EXPECT_EQ(Chain(kKqkr, 0, 3), (std::vector<uint32_t>{35, 3}));
  EXPECT_EQ(EGTBCacheRead(kKqkr, 0, 3, 2), int8_t(bytes[3 * 8192 + 2]));
  EXPECT_EQ(Chain(kKqkr, 0, 3), (std::vector<uint32_t>{3, 35}));
  EXPECT_EQ(egtb_cache_headers[egtb_lru_head].block, 3u);
  EXPECT_EQ(egtb_cache_headers[egtb_lru_tail].block, 35u);
  // The other side's buckets and the other tables' are untouched.
  EXPECT_EQ(Chain(kKqk, 0, 3).size(), 0u);
  EXPECT_EQ(Lists().used, 2);
}

TEST_F(EGTBCache, SplitPartsAndLargeFiles) {
  // Block 2^18 of a split one-byte side is block 0 of part 1.
  const int split = Row("krbkbn");
  ASSERT_EQ(egtb_table[split].table_flags, EGTB_SPLIT);
  const std::vector<uint8_t> part0 = tb_files::Pattern(8192, 3), part1 = tb_files::Pattern(8192, 4);
  ASSERT_TRUE(tb_files::WriteBytes(tb / "krbkbn.0.nbw", part0));
  ASSERT_TRUE(tb_files::WriteBytes(tb / "krbkbn.1.nbw", part1));
  // In an unsplit two-byte side of more than 4 GiB, block 2^19 lies at byte 2^32.
  const int big = Row("krnknn");
  ASSERT_EQ(egtb_table[big].table_flags, EGTB_16BIT);
  ASSERT_GT(egtb_table[big].entries[0] * 2, (uint64_t(1) << 32) + 8192);
  const std::vector<uint8_t> far = tb_files::Pattern(8192, 5);
  const bool sparse = tb_files::WriteSparse(tb / "krnknn.nbw", (uint64_t(1) << 32) + 8192,
                                            uint64_t(1) << 32, far);
  Register(6);
  Cache(1 << 20);
  EXPECT_EQ(EGTBCacheRead(split, 0, 1 << 18, 0), int8_t(part1[0]));
  EXPECT_EQ(EGTBCacheRead(split, 0, (1 << 18) + 0, 8191), int8_t(part1[8191]));
  EXPECT_EQ(EGTBCacheRead(split, 0, 0, 8191), int8_t(part0[8191]));
  if (!sparse) GTEST_SKIP() << "no sparse file of 4 GiB could be written here";
  EXPECT_EQ(EGTBCacheRead(big, 0, 1 << 19, 0), int8_t(far[0]));
  EXPECT_EQ(EGTBCacheRead(big, 0, 1 << 19, 8191), int8_t(far[8191]));
  // The probe of that block's first entry: two bytes, low first.
  const uint64_t index = (uint64_t(1) << 19) * 4096;
  EXPECT_EQ(EGTBProbeValue(big, 0, index), int16_t(far[0] | far[1] << 8));
}

TEST_F(EGTBCache, FailedReadsDropThePart) {
  const int split = Row("krbkbn");
  ASSERT_TRUE(tb_files::WriteBytes(tb / "krbkbn.0.nbw", tb_files::Pattern(8192, 3)));
  ASSERT_TRUE(tb_files::WriteBytes(tb / "krnknn.nbw", tb_files::Pattern(8192 + 100, 6)));
  ASSERT_TRUE(tb_files::WriteBytes(tb / "kqk.nbb", tb_files::Pattern(egtb_table[kKqk].entries[1], 7)));
  Register(6);
  Cache(8260);
  // A part that is not registered: no value, and the entry (holding block 0 a moment before)
  // goes back to the free list.
  EXPECT_NE(EGTBCacheRead(split, 0, 0, 0), EGTB_NO_VALUE);
  EXPECT_EQ(EGTBCacheRead(split, 0, 1 << 18, 0), EGTB_NO_VALUE);
  EXPECT_EQ(Lists().free, 1);
  EXPECT_EQ(Lists().used, 0);
  EXPECT_TRUE(EGTBIsAvailable(kKqk, 1));
  // A block that the file holds only in part: fewer bytes than the side says is a failure, and
  // the part is dropped for good; the part's first block read before stays readable in place.
  const int big = Row("krnknn");
  EXPECT_NE(EGTBCacheRead(big, 0, 0, 0), EGTB_NO_VALUE);
  EXPECT_EQ(EGTBCacheRead(big, 0, 1, 0), EGTB_NO_VALUE);
  EXPECT_EQ(tb_files::RegisteredPath(big, 0), "");
  EXPECT_NE(EGTBProbeValue(big, 0, 0), EGTB_NO_VALUE);
  EXPECT_EQ(EGTBProbeValue(big, 0, 4096 + 1), EGTB_NO_VALUE);
  // A file removed after registration cannot be opened: no value, the part dropped.
  std::filesystem::remove(tb / "kqk.nbb");
  EXPECT_EQ(EGTBProbeValue(kKqk, 1, 0), EGTB_NO_VALUE);
  EXPECT_FALSE(EGTBIsAvailable(kKqk, 1));
  // The plain White-to-move side is untouched; an index at or beyond its entries has no value.
  EXPECT_EQ(EGTBProbeValue(kKqk, 0, 0) != EGTB_NO_VALUE, true);
  EXPECT_EQ(EGTBProbeValue(kKqk, 0, egtb_table[kKqk].entries[0]), EGTB_NO_VALUE);
  EXPECT_EQ(EGTBProbeValue(kKqk, 0, ~uint64_t(0)), EGTB_NO_VALUE);
  EXPECT_EQ(EGTBProbeValue(kKqk, 2, 0), EGTB_NO_VALUE);
  EXPECT_EQ(EGTBProbeValue(0, 0, 0), EGTB_NO_VALUE);
  EXPECT_EQ(EGTBProbeValue(441, 0, 0), EGTB_NO_VALUE);
}

TEST_F(EGTBCache, CorruptCompressedBlocks) {
  const std::vector<uint8_t> bytes = tb_files::Pattern(egtb_table[kKqk].entries[1], 8);
  const EncFile enc = EncCompress(bytes);
  ASSERT_EQ(enc.raw_blocks, 0);
  // The file cut inside block 2: blocks 0 and 1 read, block 2 fails and drops the file.
  std::vector<uint8_t> cut = enc.bytes;
  cut.resize(enc.header_length + enc.compressed_lengths[0] + enc.compressed_lengths[1] + 10);
  ASSERT_TRUE(tb_files::WriteBytes(tb / "kqk.nbb.emd", cut));
  // Block 1's compressed bytes turned to ones: decoded or refused, never past its area.
  std::vector<uint8_t> garbled = EncCompress(tb_files::Pattern(egtb_table[Row("krk")].entries[1], 9)).bytes;
  for (size_t i = garbled.size() - 200; i < garbled.size(); i++) garbled[i] = 0xFF;
  ASSERT_TRUE(tb_files::WriteBytes(tb / "krk.nbb.emd", garbled));
  Register();
  Cache(1 << 20);
  for (uint32_t block = 0; block < 2; block++)
    EXPECT_EQ(EGTBCacheRead(kKqk, 1, block, 100), int8_t(bytes[block * 8192 + 100]));
  EXPECT_EQ(EGTBCacheRead(kKqk, 1, 2, 100), EGTB_NO_VALUE);
  EXPECT_FALSE(EGTBIsAvailable(kKqk, 1));
  const int krk = Row("krk");
  for (uint32_t block = 0; block * 8192 < egtb_table[krk].entries[1]; block++)
    EGTBCacheRead(krk, 1, block, 0);
  // Every decode block is back in the pool.
  for (DecodeBlock* block : egtb_decode_pool) EXPECT_NE(block, nullptr);
}

TEST_F(EGTBCache, NoEntryOrDecodeBlockFree) {
  ASSERT_TRUE(tb_files::WriteBytes(tb / "kqk.nbb.emd", tb_files::Compressed(tb_files::Pattern(egtb_table[kKqk].entries[1], 10))));
  Register();
  Cache(8260);
  // The one entry held elsewhere: the reader answers no value and drops nothing.
  const int held = egtb_free_list;
  egtb_free_list = EGTB_NO_ENTRY;
  EXPECT_EQ(EGTBCacheRead(kKqk, 0, 0, 0), EGTB_NO_VALUE);
  EXPECT_TRUE(EGTBIsAvailable(kKqk, 0));
  egtb_free_list = held;
  EXPECT_EQ(EGTBCacheRead(kKqk, 0, 0, 0), int8_t(kqk_white[0]));
  // Every decode block lent out: no value, the compressed part kept, the entry freed.
  DecodeBlock* pool[EGTB_DECODE_POOL];
  for (int i = 0; i < EGTB_DECODE_POOL; i++) pool[i] = egtb_decode_pool[i], egtb_decode_pool[i] = nullptr;
  EXPECT_EQ(EGTBCacheRead(kKqk, 1, 0, 0), EGTB_NO_VALUE);
  EXPECT_TRUE(EGTBIsAvailable(kKqk, 1));
  EXPECT_EQ(Lists().free, 1);
  for (int i = 0; i < EGTB_DECODE_POOL; i++) egtb_decode_pool[i] = pool[i];
  EXPECT_NE(EGTBCacheRead(kKqk, 1, 0, 0), EGTB_NO_VALUE);
}

}  // namespace
