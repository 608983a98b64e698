// The header of compressed table files: CRC, code lengths, decode tables, offsets and refusals.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>

#include "egtb/decompress.h"
#include "tests/support/decomp_encoder.h"

namespace {

// Opens the bytes as a file; the record is freed and the file closed by the caller's scope.
struct Opened {
  FILE* stream = nullptr;
  DecompFile* file = nullptr;
  int32_t code = -1;
  explicit Opened(const std::vector<uint8_t>& bytes) {
    stream = EncTempFile(bytes);
    code = DecompOpen(&file, stream);
  }
  ~Opened() {
    free(file);
    if (stream) fclose(stream);
  }
};

// A header with a small valid code and one block of `block` bytes.
EncHeader SmallHeader() {
  EncHeader h;
  h.code_lengths[65] = 1;
  h.code_lengths[256] = 2;
  h.code_lengths[270] = 2;
  h.compressed_lengths = {1};
  h.last_length = 16;
  return h;
}

std::vector<uint8_t> WithBlockData(std::vector<uint8_t> header, size_t data) {
  header.resize(header.size() + data, 0);
  return header;
}

}  // namespace

TEST(Crc32, TableAndVectors) {
  Crc32Init();
  EXPECT_TRUE(crc32_table_built);
  EXPECT_EQ(crc32_table[0], 0x2D02EF8Du);
  EXPECT_EQ(crc32_table[255], 0u);
  EXPECT_EQ(Crc32Update(nullptr, 0), 0u);
  EXPECT_EQ(Crc32Update(reinterpret_cast<const uint8_t*>("abc"), 3), 0xCADBBEC2u);
  std::mt19937 rng(7);
  std::vector<uint8_t> bytes(5000);
  for (auto& b : bytes) b = uint8_t(rng());
  EXPECT_EQ(Crc32Update(bytes.data(), bytes.size()), EncCrc(bytes.data(), bytes.size()));
}

TEST(DecompBanner, IsALineOf58Characters) {
  for (int i = 0; i < 58; i++) {
    EXPECT_GE(decomp_banner[i], 0x20) << i;
    EXPECT_LT(decomp_banner[i], 0x7F) << i;
  }
  EXPECT_EQ(decomp_banner[58], '\r');
  EXPECT_EQ(decomp_banner[59], '\n');
  for (int i = 60; i < 64; i++) EXPECT_EQ(decomp_banner[i], 0) << i;
}

// Bit streams written by hand, read with DecompReadCodeLengths.
TEST(DecompCodeLengths, PlainAndCodedForms) {
  struct Case {
    const char* name;
    std::function<void(EncBitWriter&)> write;
    int count;
    int32_t code;
    std::vector<std::pair<int, int>> expect;  // (symbol, length); all others 0
    int bits;                                 // bits the reader must have taken
  };
  const Case cases[] = {
      {"all zero flag", [](EncBitWriter& w) { w.Put(1, 1); }, 128, DECOMP_OK, {}, 1},
      // Width 3: lengths 5, 0 (+2 zeros), 7, then 0 as the last entry with its count 0.
      {"plain with zero runs",
       [](EncBitWriter& w) {
         w.Put(0, 1), w.Put(3, 5), w.Put(5, 3), w.Put(0, 3), w.Put(2, 4), w.Put(7, 3), w.Put(0, 3),
             w.Put(0, 4);
       },
       6, DECOMP_OK, {{0, 5}, {4, 7}}, 1 + 5 + 3 + 3 + 4 + 3 + 3 + 4},
      {"plain zero run past the end",
       [](EncBitWriter& w) { w.Put(0, 1), w.Put(3, 5), w.Put(5, 3), w.Put(0, 3), w.Put(5, 4); },
       6, DECOMP_ERR_LENGTH_RUN, {}, -1},
      {"plain width 0 gives zeros",
       [](EncBitWriter& w) { w.Put(0, 1), w.Put(0, 5), w.Put(15, 4), w.Put(0, 4); },
       17, DECOMP_OK, {}, 1 + 5 + 4 + 4},
      {"plain keeps the low eight bits of a wide length",
       [](EncBitWriter& w) { w.Put(0, 1), w.Put(20, 5), w.Put(0x80203, 20); },
       1, DECOMP_OK, {{0, 3}}, 26},
  };
  for (const Case& c : cases) {
    EncBitWriter w;
    c.write(w);
    std::vector<uint8_t> bytes = w.Finish();
    bytes.resize(bytes.size() + 8, 0);
    DecompBitReader r;
    DecompStartReader(&r, bytes.data(), bytes.data() + bytes.size());
    std::vector<uint8_t> lengths(size_t(c.count), 0xAA);
    EXPECT_EQ(DecompReadCodeLengths(&r, lengths.data(), c.count), c.code) << c.name;
    if (c.code) continue;
    std::vector<uint8_t> want(size_t(c.count), 0);
    for (auto [s, l] : c.expect) want[size_t(s)] = uint8_t(l);
    EXPECT_EQ(lengths, want) << c.name;
    EXPECT_EQ(DecompBitsConsumed(&r, bytes.data()), c.bits) << c.name;
  }
}

// The coded form by hand: code A = {4: "0", 32 (a run of zeros): "1"}, code B = {41: "0",
// 31: "10", 32: "11"}. Runs of 33 (r = 31) and 34 (r = 32) take no extra bits; r = 41 takes 9.
TEST(DecompCodeLengths, CodedRuns) {
  std::vector<uint8_t> ab(128, 0);
  ab[4] = 1;
  ab[32] = 1;
  ab[64 + 31] = 2;
  ab[64 + 32] = 2;
  ab[64 + 41] = 1;
  EncBitWriter w;
  w.Put(0, 1);
  EncWritePlainLengths(w, ab.data(), 128);
  w.Put(0, 1);                // length 4 at 0
  w.Put(1, 1), w.Put(2, 2);   // 33 zeros: 1..33
  w.Put(0, 1);                // length 4 at 34
  w.Put(1, 1), w.Put(3, 2);   // 34 zeros: 35..68
  // 955 zeros: 2^9 + x + 33 = 955 gives x = 410.
  w.Put(1, 1), w.Put(0, 1), w.Put(410, 9);
  uint64_t bits = w.BitCount();
  std::vector<uint8_t> bytes = w.Finish();
  bytes.resize(bytes.size() + 8, 0);
  DecompBitReader r;
  DecompStartReader(&r, bytes.data(), bytes.data() + bytes.size());
  std::vector<uint8_t> lengths(1024, 0xAA);
  ASSERT_EQ(DecompReadCodeLengths(&r, lengths.data(), 1024), DECOMP_OK);
  std::vector<uint8_t> want(1024, 0);
  want[0] = want[34] = 4;
  EXPECT_EQ(lengths, want);
  EXPECT_EQ(DecompBitsConsumed(&r, bytes.data()), int64_t(bits));

  // One zero more than the list holds is refused.
  EncBitWriter past;
  past.Put(0, 1);
  EncWritePlainLengths(past, ab.data(), 128);
  past.Put(0, 1), past.Put(1, 1), past.Put(2, 2), past.Put(0, 1), past.Put(1, 1), past.Put(3, 2);
  past.Put(1, 1), past.Put(0, 1), past.Put(411, 9);
  bytes = past.Finish();
  bytes.resize(bytes.size() + 8, 0);
  DecompStartReader(&r, bytes.data(), bytes.data() + bytes.size());
  EXPECT_EQ(DecompReadCodeLengths(&r, lengths.data(), 1024), DECOMP_ERR_LENGTH_RUN);
}

TEST(DecompBuildDecodeTable, AcceptsOnlyCompleteCodes) {
  struct Case {
    std::vector<uint8_t> lengths;
    int32_t code;
  } cases[] = {
      {{0, 0, 0}, DECOMP_OK},           // empty code
      {{0, 1, 0}, DECOMP_OK},           // one symbol of length 1
      {{0, 2, 0}, DECOMP_ERR_CODE},     // one symbol of another length
      {{1, 1, 1}, DECOMP_ERR_CODE},     // over-full
      {{1, 2}, DECOMP_ERR_CODE},        // incomplete
      {{2, 2, 2, 2}, DECOMP_OK},
      {{1, 2, 3, 3}, DECOMP_OK},
      {{1, 32}, DECOMP_ERR_CODE},       // length of 32 or more
      {{1, 31, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13, 12, 11,
        10, 9, 8, 7, 6, 5, 4, 3, 2},
       DECOMP_OK},
  };
  for (const Case& c : cases) {
    std::vector<int16_t> table((1 << 8) + 2 * c.lengths.size());
    EXPECT_EQ(DecompBuildDecodeTable(table.data(), c.lengths.data(), int32_t(c.lengths.size()), 8),
              c.code);
  }
}

// Lengths 1, 2, 3, 3 with a one-bit first level: codes 0, 10, 110, 111.
TEST(DecompBuildDecodeTable, LaysOutFirstLevelAndTree) {
  const uint8_t lengths[4] = {1, 2, 3, 3};
  int16_t table[2 + 8];
  ASSERT_EQ(DecompBuildDecodeTable(table, lengths, 4, 1), DECOMP_OK);
  EXPECT_EQ(table[0], (0 << 5) | 1);
  EXPECT_EQ(table[1], -6);
  EXPECT_EQ(table[6], 1);
  EXPECT_EQ(table[7], -8);
  EXPECT_EQ(table[8], 2);
  EXPECT_EQ(table[9], 3);

  const uint8_t three[3] = {1, 2, 2};  // codes 0, 10, 11 under a two-bit first level
  int16_t small[4 + 6];
  ASSERT_EQ(DecompBuildDecodeTable(small, three, 3, 2), DECOMP_OK);
  const int16_t want[4] = {(0 << 5) | 1, (0 << 5) | 1, (1 << 5) | 2, (2 << 5) | 2};
  for (int x = 0; x < 4; x++) EXPECT_EQ(small[x], want[x]) << x;
}

// Random codes with long codes, written by the canonical encoder and read back through tables
// with short and long first levels.
TEST(DecompBuildDecodeTable, DecodesWhatTheCanonicalEncoderWrites) {
  std::mt19937 rng(11);
  for (int round = 0; round < 20; round++) {
    std::vector<uint64_t> freq(1024, 0);
    for (int s = 0; s < 1024; s++)
      if (rng() % 3) freq[size_t(s)] = 1 + (uint64_t(1) << (rng() % 28));
    std::vector<uint8_t> lengths = EncHuffmanLengths(freq, 31);
    EncCode code(lengths);
    std::vector<int> symbols;
    EncBitWriter w;
    for (int i = 0; i < 3000; i++) {
      int s = int(rng() % 1024);
      if (!lengths[size_t(s)]) continue;
      symbols.push_back(s);
      code.Emit(w, s);
    }
    std::vector<uint8_t> bytes = w.Finish();
    bytes.resize(bytes.size() + 8, 0);
    for (int F : {8, 13}) {
      std::vector<int16_t> table((size_t(1) << F) + 2048);
      ASSERT_EQ(DecompBuildDecodeTable(table.data(), lengths.data(), 1024, F), DECOMP_OK);
      DecompBitReader r;
      DecompStartReader(&r, bytes.data(), bytes.data() + bytes.size());
      for (size_t i = 0; i < symbols.size(); i++)
        ASSERT_EQ(DecompDecodeSymbol(&r, table.data(), F), symbols[i]) << round << " " << i;
      EXPECT_EQ(r.overrun, 0);
    }
  }
}

// n = 17, L = 1000, every block 100 bytes long.
TEST(DecompOpen, BuildsTheOffsetTables) {
  EncHeader h = SmallHeader();
  h.compressed_lengths.assign(17, 100);
  h.last_length = 8192;
  h.header_length = 1000;
  Opened o(WithBlockData(EncWriteHeader(h), 1700));
  ASSERT_EQ(o.code, DECOMP_OK);
  EXPECT_EQ(o.file->magic, DECOMP_FILE_MAGIC);
  EXPECT_EQ(o.file->block_count, 17);
  EXPECT_EQ(o.file->block_size, 8192);
  EXPECT_EQ(o.file->last_block_length, 8192);
  const int64_t anchors[3] = {1000, 2600, 2700};
  for (int j = 0; j < 3; j++) EXPECT_EQ(o.file->block_anchors[j], anchors[j]) << j;
  const uint32_t deltas[18] = {0,   100, 200, 300, 400, 500, 600, 700, 800,
                               700, 600, 500, 400, 300, 200, 100, 0,   100};
  for (uint32_t i = 0; i <= 17; i++) {
    EXPECT_EQ(o.file->block_deltas[i], deltas[i]) << i;
    EXPECT_EQ(DecompBlockOffset(o.file, i), 1000 + 100 * int64_t(i)) << i;
  }
  EXPECT_EQ(ftell(o.stream), 1000);
}

// Offsets for block counts at and around the group size, with blocks of uneven length and
// whole groups stored at the full block size (a backward delta of 65536).
TEST(DecompOpen, OffsetsForAnyBlockCount) {
  std::mt19937 rng(3);
  for (uint32_t n : {1u, 2u, 8u, 9u, 15u, 16u, 17u, 32u, 33u, 40u}) {
    EncHeader h = SmallHeader();
    h.compressed_lengths.clear();
    for (uint32_t i = 0; i < n; i++)
      h.compressed_lengths.push_back(i >= 8 && i < 16 ? 8192 : 1 + rng() % 8192);
    std::vector<uint8_t> header = EncWriteHeader(h);
    int64_t total = 0;
    for (uint32_t v : h.compressed_lengths) total += v;
    Opened o(WithBlockData(header, size_t(total)));
    ASSERT_EQ(o.code, DECOMP_OK) << n;
    EXPECT_EQ(o.file->last_block_length, 16);
    int64_t off = int64_t(header.size());
    for (uint32_t i = 0; i <= n; i++) {
      EXPECT_EQ(DecompBlockOffset(o.file, i), off) << n << " " << i;
      if (i < n) off += h.compressed_lengths[i];
    }
    EXPECT_EQ(o.file->block_anchors[n / 16 + 1], off);
  }
}

TEST(DecompOpen, ReadsDistancesAndFieldsOfZero) {
  EncHeader h = SmallHeader();
  h.block_bits = 10;
  for (int j = 0; j < 24; j++) h.distances[size_t(j)] = uint32_t(1000 - 37 * j);
  h.compressed_lengths = {1024, 5};
  h.last_length = 1024;
  Opened o(WithBlockData(EncWriteHeader(h), 1029));
  ASSERT_EQ(o.code, DECOMP_OK);
  for (int j = 0; j < 24; j++) EXPECT_EQ(o.file->distances[j], -(1000 - 37 * j)) << j;
  EXPECT_EQ(o.file->block_size, 1024);
  EXPECT_EQ(o.file->last_block_length, 1024);
  EXPECT_EQ(DecompBlockOffset(o.file, 1) - DecompBlockOffset(o.file, 0), 1024);
}

TEST(DecompOpen, RefusesBrokenHeaders) {
  const std::vector<uint8_t> good = WithBlockData(EncWriteHeader(SmallHeader()), 1);
  struct Case {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> change;
    int32_t code;
  };
  auto put32 = [](std::vector<uint8_t>& f, size_t at, uint32_t v) { EncPutBigEndian32(&f[at], v); };
  const Case cases[] = {
      {"unchanged", [](std::vector<uint8_t>&) {}, DECOMP_OK},
      {"fewer than 80 bytes", [](std::vector<uint8_t>& f) { f.resize(79); }, DECOMP_ERR_SHORT_FIXED},
      {"L = 83", [&](std::vector<uint8_t>& f) { put32(f, 64, 83); }, DECOMP_ERR_HEADER_LENGTH},
      {"L at 2^31", [&](std::vector<uint8_t>& f) { put32(f, 64, 0x80000000u); },
       DECOMP_ERR_HEADER_LENGTH},
      {"b = 17", [](std::vector<uint8_t>& f) { f[70] = 17; }, DECOMP_ERR_BLOCK_BITS},
      {"b = 0", [](std::vector<uint8_t>& f) { f[70] = 0; }, DECOMP_ERR_BLOCK_BITS},
      {"23 distances", [](std::vector<uint8_t>& f) { f[71] = 23; }, DECOMP_ERR_DISTANCE_COUNT},
      {"format tag", [](std::vector<uint8_t>& f) { f[79] ^= 1; }, DECOMP_ERR_FORMAT_TAG},
      {"no blocks", [&](std::vector<uint8_t>& f) { put32(f, 72, 0); }, DECOMP_ERR_NO_BLOCKS},
      {"L past the file",
       [&](std::vector<uint8_t>& f) { put32(f, 64, uint32_t(f.size()) + 1); },
       DECOMP_ERR_PAST_FILE},
      {"huge L past the file", [&](std::vector<uint8_t>& f) { put32(f, 64, 0x7FFFFFFFu); },
       DECOMP_ERR_PAST_FILE},
      {"block count past L", [&](std::vector<uint8_t>& f) { put32(f, 72, 0xFFFFFFFFu); },
       DECOMP_ERR_LAYOUT},
      {"bit fields reaching the CRC",
       [&](std::vector<uint8_t>& f) { put32(f, 72, uint32_t(f.size() - 80) / 8); },
       DECOMP_ERR_LAYOUT},
      {"header CRC", [](std::vector<uint8_t>& f) { f[90] ^= 0x40; }, DECOMP_ERR_HEADER_CRC},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> f = good;
    c.change(f);
    int32_t before = egtb_ram_used;
    Opened o(f);
    EXPECT_EQ(o.code, c.code) << c.name;
    EXPECT_EQ(o.file == nullptr, c.code != DECOMP_OK) << c.name;
    if (c.code) {
      EXPECT_EQ(egtb_ram_used, before) << c.name;
    }
  }

  // Any one banner byte changed is a read error.
  for (size_t i = 0; i < 64; i++) {
    std::vector<uint8_t> f = good;
    f[i] ^= 0x20;
    Opened o(f);
    EXPECT_EQ(o.code, DECOMP_ERR_BANNER) << i;
  }

  DecompFile* record = reinterpret_cast<DecompFile*>(&record);
  EXPECT_EQ(DecompOpen(nullptr, nullptr), DECOMP_ERR_NO_SLOT);
  EXPECT_EQ(DecompOpen(&record, nullptr), DECOMP_ERR_NO_STREAM);
  EXPECT_EQ(record, nullptr);
}

// A file that ends anywhere before the end of its header could not be read whole: a read error,
// also where the header length itself is far beyond the file.
TEST(DecompOpen, FileCutInsideItsHeaderIsAReadError) {
  const std::vector<uint8_t> header = EncWriteHeader(SmallHeader());
  for (size_t cut = 0; cut < header.size(); cut++) {
    Opened o(std::vector<uint8_t>(header.begin(), header.begin() + long(cut)));
    EXPECT_EQ(o.code & 0xff, DECOMP_READ_ERROR) << cut;
    EXPECT_EQ(o.file, nullptr) << cut;
  }
  Opened whole(header);
  EXPECT_EQ(whole.code, DECOMP_OK);
}

// b = 16 is the header's largest block size; registration refuses it later.
TEST(DecompOpen, BlockBitsUpTo16) {
  EncHeader h = SmallHeader();
  h.block_bits = 16;
  h.last_length = 65536;
  Opened o(WithBlockData(EncWriteHeader(h), 1));
  ASSERT_EQ(o.code, DECOMP_OK);
  EXPECT_EQ(o.file->block_size, 65536);
  EXPECT_EQ(o.file->last_block_length, 65536);
}

TEST(DecompOpen, RefusesBrokenCodeLengths) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> lengths;
    int32_t code;
  } cases[] = {
      {"one symbol of length 1", {{65, 1}}, DECOMP_OK},
      {"one symbol of length 2", {{65, 2}}, DECOMP_ERR_CODE},
      {"1, 1, 1", {{1, 1}, {2, 1}, {3, 1}}, DECOMP_ERR_CODE},
      {"1, 2", {{1, 1}, {2, 2}}, DECOMP_ERR_CODE},
      {"2, 2, 2, 2", {{1, 2}, {300, 2}, {700, 2}, {1023, 2}}, DECOMP_OK},
      {"empty", {}, DECOMP_OK},
  };
  for (const Case& c : cases) {
    EncHeader h = SmallHeader();
    h.code_lengths.assign(1024, 0);
    for (auto [s, l] : c.lengths) h.code_lengths[size_t(s)] = uint8_t(l);
    Opened o(WithBlockData(EncWriteHeader(h), 1));
    EXPECT_EQ(o.code, c.code) << c.name;
  }

  // Streams written by hand: a length of 40 in code A, and a run past the end of the list.
  auto stream_with = [](std::function<void(EncBitWriter&)> write) {
    EncHeader h = SmallHeader();
    EncBitWriter w;
    write(w);
    h.length_stream = w.Finish();
    return WithBlockData(EncWriteHeader(h), 1);
  };
  std::vector<uint8_t> ab(128, 0);
  ab[5] = 40;
  ab[6] = 1;
  Opened wide(stream_with([&](EncBitWriter& w) {
    w.Put(0, 1);
    EncWritePlainLengths(w, ab.data(), 128);
  }));
  EXPECT_EQ(wide.code, DECOMP_ERR_CODE);

  // Code A = {length 0 literal, run}, code B = {r = 41: 2^9 + x + 33}: 1023 zeros after one.
  std::vector<uint8_t> runs(128, 0);
  runs[0] = 1, runs[32] = 1, runs[64 + 41] = 1;
  Opened run(stream_with([&](EncBitWriter& w) {
    w.Put(0, 1);
    EncWritePlainLengths(w, runs.data(), 128);
    w.Put(0, 1), w.Put(1, 1), w.Put(1023 - 33 - 512 + 1, 9);
  }));
  EXPECT_EQ(run.code, DECOMP_ERR_LENGTH_RUN);
}

// Code lengths cut short by the end of the header: the reader must not run into the CRC.
TEST(DecompOpen, RefusesCodeLengthsPastTheHeader) {
  EncHeader h = SmallHeader();
  h.code_lengths.assign(1024, 0);
  for (int s = 0; s < 1024; s += 2) h.code_lengths[size_t(s)] = 9;
  EncBitWriter w;
  EncWriteCodedLengths(w, h.code_lengths);
  std::vector<uint8_t> full = w.Finish();
  h.length_stream = full;
  ASSERT_EQ(Opened(WithBlockData(EncWriteHeader(h), 1)).code, DECOMP_OK);
  for (size_t cut : {size_t(1), size_t(2), size_t(5), full.size() / 2}) {
    h.length_stream.assign(full.begin(), full.end() - long(cut));
    Opened o(WithBlockData(EncWriteHeader(h), 1));
    EXPECT_EQ(o.code & 0xFF, DECOMP_BROKEN) << cut;
  }
  // With nothing after the bit fields there is no room for code lengths at all.
  h.length_stream.assign(1, 0);
  std::vector<uint8_t> f = WithBlockData(EncWriteHeader(h), 1);
  uint32_t L = uint32_t(f.size() - 1) - 1;  // drop the one byte of code lengths
  f.erase(f.begin() + long(L) - 4);
  EncPutBigEndian32(&f[64], L);
  EncFixHeaderCrc(f);
  EXPECT_EQ(Opened(f).code, DECOMP_ERR_LAYOUT);
}

TEST(DecompOpen, CountsItsRecordInRamUsed) {
  int32_t before = egtb_ram_used;
  EncHeader h = SmallHeader();
  h.compressed_lengths.assign(40, 1);
  Opened o(WithBlockData(EncWriteHeader(h), 40));
  ASSERT_EQ(o.code, DECOMP_OK);
  EXPECT_EQ(egtb_ram_used - before,
            int32_t(sizeof(DecompFile) + (40 / 16 + 2) * sizeof(int64_t) + 41 * sizeof(uint32_t)));
}
