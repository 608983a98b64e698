// The book file format: the little-endian packers and readers against bytes written by hand, the
// book key rule with its fixed keys, the annotation marks, and the cluster reader on files that
// are damaged, truncated, foreign or plain random.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "game/game.h"
#include "tests/support/book_files.h"
#include "tests/support/engine_setup.h"

using book_files::Entry;
using book_files::Status;

namespace {

// Writes the bytes under the shared temporary directory and returns the path; using a name again
// replaces the earlier file.
std::string WriteBook(const std::string& name, const std::vector<unsigned char>& bytes) {
  const std::string path = book_files::TempDirectory() + "/" + name;
  book_files::WriteFile(path, bytes);
  return path;
}

// The bucket is the top 15 bits of the key, so 0x0002 in the top 16 bits gives bucket 1 and 0xFFFF
// gives 32767. Keys A and B share a bucket and land in one cluster.
const uint64_t kKeyA = 0x00020000000000A1ull;  // bucket 1
const uint64_t kKeyB = 0x00020000000000B2ull;  // bucket 1
const uint64_t kKeyC = 0xFFFF0000000000C3ull;  // bucket 32767

}  // namespace

// The expected bytes are written out by hand, so a packer and a reader that were wrong in the same
// way would still fail.
TEST(BookFormat, PackersWriteLittleEndianBytes) {
  unsigned char bytes[8];
  PackBookWord(0x12345678u, bytes);
  EXPECT_EQ(std::vector<unsigned char>(bytes, bytes + 4), (std::vector<unsigned char>{0x78, 0x56, 0x34, 0x12}));
  EXPECT_EQ(ReadBookWord(bytes), 0x12345678u);
  PackBookKey(0x0102030405060708ull, bytes);
  EXPECT_EQ(std::vector<unsigned char>(bytes, bytes + 8),
            (std::vector<unsigned char>{8, 7, 6, 5, 4, 3, 2, 1}));
  EXPECT_EQ(ReadBookKey(bytes), 0x0102030405060708ull);
  PackBookFloat(1.5f, bytes);  // 0x3FC00000
  EXPECT_EQ(std::vector<unsigned char>(bytes, bytes + 4), (std::vector<unsigned char>{0, 0, 0xC0, 0x3F}));
  EXPECT_EQ(ReadBookFloat(bytes), 1.5f);
  PackBookFloat(-0.25f, bytes);  // 0xBE800000
  EXPECT_EQ(ReadBookWord(bytes), 0xBE800000u);
}

TEST(BookFormat, RecordsReadAndWrittenAsTheLayoutHasThem) {
  const std::vector<Entry> entries = {{kKeyA, Status(0x80, 3), 0.5f}, {kKeyB, Status(0x22, 1), -1.25f}};
  const std::vector<unsigned char> bytes = book_files::Encode(entries);
  // The file is opened for update because the test reads the cluster and then writes into the same
  // stream.
  FILE* file = fopen(WriteBook("records.bin", bytes).c_str(), "rb+");
  ASSERT_NE(file, nullptr);
  int count = 0;
  const long offset = ReadBookCluster(file, 1, &count);
  // The index holds 32768 slots of four bytes, so the first cluster starts right behind it at
  // 131072.
  EXPECT_EQ(offset, 4L * 32768);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(book_buffer[0].book_key, kKeyA);
  EXPECT_EQ(book_buffer[0].book_status, Status(0x80, 3));
  EXPECT_EQ(book_buffer[0].learn_value, 0.5f);
  EXPECT_EQ(book_buffer[1].book_key, kKeyB);
  EXPECT_EQ(book_buffer[1].learn_value, -1.25f);
  // Written back in place, the entries give the same bytes.
  ASSERT_EQ(fseek(file, offset + 4, SEEK_SET), 0);
  // The seek steps over the four-byte count to the first entry. C also requires a seek between
  // reading and writing on one stream.
  ASSERT_TRUE(WriteBookRecords(file, 2, book_buffer));
  // Closing flushes the written records, so it has to come before the file is read again.
  fclose(file);
  EXPECT_EQ(book_files::ReadFile(book_files::TempDirectory() + "/records.bin"), bytes);
}

TEST(BookFormat, KeysOfMovesRestOnTheFixedKeys) {
  search_block* tree = testing_support::SetFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
  // Squares count from a1 as 0, so 12 to 28 is e2 to e4, and 52 to 36 below is e7 to e5.
  const packed_move e4 = PackMove(12, 28, kPawn, 0, 0);
  const uint64_t before = tree->position.hash_key;
  MakeMove(tree, 0, e4, kWhite);
  const uint64_t after = tree->position.hash_key;
  const packed_move e5 = PackMove(52, 36, kPawn, 0, 0);
  MakeMove(tree, 1, e5, kBlack);
  const uint64_t after_e5 = tree->position.hash_key;
  // The moves are taken back in reverse order, each with the side that made it.
  UnmakeMove(tree, 1, e5, kBlack);
  UnmakeMove(tree, 0, e4, kWhite);
  // The top 16 bits come from the position before the move and the low 48 from the position after
  // it.
  EXPECT_EQ(BookKey(before, after, kWhite), (before & 0xFFFF000000000000ull) | (after & 0xFFFFFFFFFFFFull));
  // Black's moves take the key after the move complemented.
  EXPECT_EQ(BookKey(after, after_e5, kBlack), (after & 0xFFFF000000000000ull) | (~after_e5 & 0xFFFFFFFFFFFFull));
  // The bucket uses only bits taken from the position before the move, so all moves from one
  // position fall into the same cluster and one read finds them.
  EXPECT_EQ(BookBucket(BookKey(before, after, kWhite)), BookBucket(before));
  EXPECT_EQ(BookBucket(before), static_cast<int>((before >> 32) >> 17));
  // Books made by any build stay readable only while these keys stay as they are.
  EXPECT_EQ(before, 0x8114c53f387fbaf7ull);
  // The top 16 bits, 0x8114, are those of the key before the move; they put the start position in
  // bucket 16522.
  EXPECT_EQ(BookKey(before, after, kWhite), 0x811433464461e0ccull);
}

TEST(BookFormat, AnnotationMarks) {
  const struct {
    const char* text;
    uint32_t flags;
  } cases[] = {{"??", 0x01}, {"?", 0x02}, {"=", 0x04}, {"!", 0x08}, {"!!", 0x10}, {"?!", 0x0A}, {"!?", 0x0A},
               {"!!!", 0x18}, {"???", 0x03}, {"e4", 0}, {"", 0}, {"?=", 0x06}};
  for (const auto& c : cases) EXPECT_EQ(AnnotationFlags(c.text), c.flags) << c.text;
}

TEST(BookFormat, VersionWords) {
  // The major number fills the upper 16 bits and the minor number the lower 16, so 23 becomes 0x17
  // in the upper half.
  EXPECT_EQ(BookVersionWord(kVersionText), 0x170000u);
  EXPECT_EQ(BookVersionWord("23.0"), 0x170000u);
  EXPECT_EQ(BookVersionWord("1.2"), 0x10002u);
}

// Every damaged cluster is no cluster: no entry is read, nothing outside the buffer is touched.
TEST(BookFormat, DamagedClustersAreNoClusters) {
  // The intact file has two clusters of one entry, 4 + 16 bytes each, so 40 bytes lie between the
  // index and the version word. A count of 3 needs 4 + 48 = 52 bytes and cannot fit.
  const std::vector<unsigned char> good = book_files::Encode({{kKeyA, Status(0x80, 1), 0}, {kKeyC, Status(0x80, 2), 0}});
  // Returns a copy of the good file with one little-endian word replaced at a byte offset; offset
  // 4 is the index slot of bucket 1.
  auto with_word = [&](size_t at, uint32_t value) {
    std::vector<unsigned char> bytes = good;
    for (int i = 0; i < 4; i++) bytes[at + i] = static_cast<unsigned char>(value >> (8 * i));
    return bytes;
  };
  // The slot of bucket 1 gives the offset of its cluster, whose first word is the count that two
  // of the cases overwrite.
  const size_t cluster = book_files::GetWord(good, 4 * 1);
  // These two files stand on either side of the limit: a cluster of exactly kBookClusterLimit
  // entries is read, and one more makes it no cluster.
  std::vector<unsigned char> big = book_files::Encode(std::vector<Entry>(kBookClusterLimit, {kKeyA, 1, 0}));
  std::vector<unsigned char> too_big = book_files::Encode(std::vector<Entry>(kBookClusterLimit + 1, {kKeyA, 1, 0}));
  const struct {
    const char* name;
    std::vector<unsigned char> bytes;
    int bucket;
    int count;  // entries read, 0 for no cluster
  } cases[] = {
      {"good", good, 1, 1},
      {"good last bucket", good, 32767, 1},
      {"empty bucket", good, 2, 0},
      {"slot 0", with_word(4, 0), 1, 0},
      {"slot inside the index", with_word(4, 100), 1, 0},
      {"slot past the end", with_word(4, static_cast<uint32_t>(good.size() + 10)), 1, 0},
      {"slot on the version word", with_word(4, static_cast<uint32_t>(good.size() - 4)), 1, 0},
      {"huge count", with_word(cluster, 0xFFFFFFFFu), 1, 0},
      {"count past the file", with_word(cluster, 3), 1, 0},
      {"a full cluster", big, 1, kBookClusterLimit},
      {"one entry too many", too_big, 1, 0},
      {"index only", std::vector<unsigned char>(good.begin(), good.begin() + 4 * 32768), 1, 0},
      {"truncated index", std::vector<unsigned char>(good.begin(), good.begin() + 1000), 1, 0},
      {"empty file", {}, 1, 0},
  };
  for (const auto& c : cases) {
    FILE* file = fopen(WriteBook("damaged.bin", c.bytes).c_str(), "rb");
    ASSERT_NE(file, nullptr);
    // Starting from -1 shows that the reader sets the count even when it finds no cluster.
    int count = -1;
    const long offset = ReadBookCluster(file, c.bucket, &count);
    EXPECT_EQ(count, c.count) << c.name;
    // The offset is zero exactly when no entry was read, so a caller may test either one.
    EXPECT_EQ(offset != 0, c.count != 0) << c.name;
    fclose(file);
  }
}

TEST(BookFormat, RandomBytesNeverOverrunTheReader) {
  std::vector<unsigned char> bytes(4 * 32768 + 50000);
  // A fixed seed gives the same bytes on every run. It must not be zero, because these shifts and
  // exclusive ors would then stay at zero.
  uint64_t state = 0x9E3779B97F4A7C15ull;
  for (unsigned char& b : bytes) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    b = static_cast<unsigned char>(state >> 56);
  }
  // Some slots point at plausible places with counts large and small.
  for (int bucket = 0; bucket < 32768; bucket += 7) {
    // Every seventh bucket gets a slot within the 50000 bytes behind the index; bucket 7 points 91
    // bytes past it, at 131163.
    const uint32_t slot = 4 * 32768 + (bucket * 13) % 50000;
    for (int i = 0; i < 4; i++) bytes[4 * bucket + i] = static_cast<unsigned char>(slot >> (8 * i));
  }
  FILE* file = fopen(WriteBook("random.bin", bytes).c_str(), "rb");
  ASSERT_NE(file, nullptr);
  for (int bucket = 0; bucket < 32768; bucket++) {
    int count = -1;
    const long offset = ReadBookCluster(file, bucket, &count);
    // This also fails if the reader leaves the count at -1.
    ASSERT_GE(count, 0);
    ASSERT_LE(count, kBookClusterLimit);
    if (offset) {
      // A cluster is a four-byte count and 16 bytes for each entry, and it must end before the
      // version word in the file's last four bytes. A count of 2 at 131072 ends at 131108, for
      // example.
      ASSERT_LE(offset + 4 + 16L * count, static_cast<long>(bytes.size()) - 4);
    }
  }
  fclose(file);
}
