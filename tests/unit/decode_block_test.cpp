// The block decoder: worked examples, round trips against the test encoder, partial decoding,
// large offsets, and broken blocks refused without reading or writing outside a buffer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <random>

#include "egtb/decompress.h"
#include "tests/support/decomp_encoder.h"

namespace {

// An opened file with one decode block. Every output area is allocated at exactly the block's
// length plus the decoder's slack, so that AddressSanitizer sees any write beyond it.
struct Decoder {
  FILE* stream = nullptr;
  DecompFile* file = nullptr;
  DecodeBlock* block = nullptr;
  std::unique_ptr<uint8_t[]> area;
  int32_t open_code = -1;

  explicit Decoder(const std::vector<uint8_t>& bytes) {
    stream = EncTempFile(bytes);
    open_code = DecompOpen(&file, stream);
    EXPECT_EQ(DecodeBlockCreate(&block), DECOMP_OK);
  }
  ~Decoder() {
    free(block);
    free(file);
    if (stream) fclose(stream);
  }
  int32_t LengthOf(uint32_t i) const {
    return i + 1 == uint32_t(file->block_count) ? file->last_block_length : file->block_size;
  }
  // Reads block i into a fresh area filled with 0xEE.
  int32_t Read(uint32_t i) {
    const int32_t size = LengthOf(i) + DECODE_OUTPUT_SLACK;
    area.reset(new uint8_t[size_t(size)]);
    memset(area.get(), 0xEE, size_t(size));
    EXPECT_EQ(DecodeBlockInit(block, area.get()), DECOMP_OK);
    return DecompReadBlock(block, file, stream, i);
  }
  // Decodes block i through the given lengths and then whole; the result is the block's bytes.
  int32_t Decode(uint32_t i, std::vector<uint8_t>* out, const std::vector<int32_t>& steps = {}) {
    int32_t code = Read(i);
    for (int32_t step : steps)
      if (!code) code = DecompDecodeBlock(block, file, std::min(step, block->block_length));
    if (!code) code = DecompDecodeBlock(block, file, block->block_length);
    if (out) out->assign(area.get(), area.get() + LengthOf(i));
    return code;
  }
};

// The worked examples' code: 'A' = 0, copy (d0, length 1) = 10, copy (d0, length 15) = 11.
EncHeader ExampleHeader(int second_copy_symbol, uint32_t block_length) {
  EncHeader h;
  h.code_lengths[65] = 1;
  h.code_lengths[256] = 2;
  h.code_lengths[size_t(second_copy_symbol)] = 2;
  h.last_length = block_length;
  return h;
}

std::vector<uint8_t> Slice(const std::vector<uint8_t>& data, size_t at, size_t length) {
  return std::vector<uint8_t>(data.begin() + long(at), data.begin() + long(at + length));
}

std::vector<uint8_t> RandomBytes(size_t size, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> v(size);
  for (auto& b : v) b = uint8_t(rng());
  return v;
}

}  // namespace

TEST(DecodeBlock, WorkedExamples) {
  // 0x60 = 0 11 00000: "A", then 15 bytes from one back.
  Decoder one(EncWriteFile(ExampleHeader(270, 16), {{0x60}}));
  ASSERT_EQ(one.open_code, DECOMP_OK);
  std::vector<uint8_t> out;
  ASSERT_EQ(one.Decode(0, &out), DECOMP_OK);
  EXPECT_EQ(out, std::vector<uint8_t>(16, 'A'));
  EXPECT_EQ(one.block->out_pos, one.area.get() + 16);
  EXPECT_EQ(one.area[16], 0xEE);

  // 0x7C = 0 11 11 10 00 with 259 (length 4): "A", copies of 4, 4 and 1; the last copy writes
  // four bytes, three of them past the end.
  Decoder two(EncWriteFile(ExampleHeader(259, 10), {{0x7C}}));
  ASSERT_EQ(two.open_code, DECOMP_OK);
  ASSERT_EQ(two.Decode(0, &out), DECOMP_OK);
  EXPECT_EQ(out, std::vector<uint8_t>(10, 'A'));
  EXPECT_EQ(two.block->out_pos, two.area.get() + 10);
  for (int i = 10; i < 13; i++) EXPECT_EQ(two.area[size_t(i)], 'A') << i;
  EXPECT_EQ(two.area[13], 0xEE);
}

// Copies at the edges: distance 1 with length 20; a copy of 16 that starts one byte before the
// end and so writes 15 bytes past it (the area has exactly those 15 bytes of slack).
TEST(DecodeBlock, CopiesAtTheEdges) {
  EncHeader h;
  h.code_lengths[66] = 1;                   // 'B'        = 0
  h.code_lengths[256 + 16] = 2;             // length 18-21 = 10, two extra bits
  h.code_lengths[256 + 14] = 3;             // length 15  = 110
  h.code_lengths[256 + 15] = 3;             // length 16-17 = 111, one extra bit
  EncBitWriter w;
  w.Put(0, 1), w.Put(2, 2), w.Put(2, 2);    // 'B', then 20 more from one back
  h.last_length = 21;
  Decoder twenty(EncWriteFile(h, {w.Finish()}));
  ASSERT_EQ(twenty.open_code, DECOMP_OK);
  std::vector<uint8_t> out;
  ASSERT_EQ(twenty.Decode(0, &out), DECOMP_OK);
  EXPECT_EQ(out, std::vector<uint8_t>(21, 'B'));

  EncBitWriter edge;
  edge.Put(0, 1), edge.Put(6, 3), edge.Put(7, 3), edge.Put(0, 1);  // 'B', 15, then 16
  h.last_length = 17;
  Decoder past(EncWriteFile(h, {edge.Finish()}));
  ASSERT_EQ(past.open_code, DECOMP_OK);
  ASSERT_EQ(past.Decode(0, &out), DECOMP_OK);
  EXPECT_EQ(out, std::vector<uint8_t>(17, 'B'));
  EXPECT_EQ(past.block->out_pos, past.area.get() + 32);
  for (int i = 17; i < 32; i++) EXPECT_EQ(past.area[size_t(i)], 'B') << i;
}

// Round trips through the test encoder, each block decoded whole, in the steps 100, 1000 and
// whole, and in random steps.
TEST(DecodeBlock, RoundTrips) {
  std::mt19937 rng(5);
  std::vector<uint8_t> zero_runs(12 * 8192 + 300, 0);
  for (size_t i = 0; i < zero_runs.size(); i += 1 + rng() % 3000) zero_runs[i] = uint8_t(rng());
  std::vector<uint8_t> alphabet(9 * 8192 + 4000);
  for (auto& b : alphabet) b = "abcab"[rng() % 5];
  for (size_t i = 0; i + 40 < alphabet.size(); i += 1 + rng() % 500)
    memset(&alphabet[i], alphabet[i], 1 + rng() % 40);
  std::vector<uint8_t> skewed(24 * 8192);
  for (auto& b : skewed) b = rng() % 64 ? uint8_t(__builtin_ctz(rng() | 0x80000000u)) : uint8_t(rng());

  EncOptions normal;
  EncOptions short_copies;
  short_copies.min_match = 1;
  EncOptions literals_only;
  literals_only.min_match = 1u << 20;
  EncOptions small_blocks;
  small_blocks.block_bits = 10;
  small_blocks.distances = {1,  2,  3,  4,  5,  6,  7,  8,   9,   10,  12,  16,
                            20, 24, 32, 48, 64, 96, 128, 192, 256, 384, 512, 1023};

  struct Case {
    const char* name;
    std::vector<uint8_t> data;
    EncOptions options;
    bool all_raw;
    bool long_codes;
  } cases[] = {
      {"random, every block raw", RandomBytes(20 * 8192 + 1234, 1), normal, true, false},
      {"zero runs", zero_runs, normal, false, false},
      {"table-like", EncTableLikeData(40 * 8192 + 77), normal, false, false},
      {"table-like, full last block", EncTableLikeData(16 * 8192), normal, false, false},
      {"short copies", alphabet, short_copies, false, false},
      {"codes longer than 13 bits", skewed, literals_only, false, true},
      {"small blocks", EncTableLikeData(100 * 1024 + 5), small_blocks, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EncFile enc = EncCompress(c.data, c.options);
    const uint32_t n = uint32_t(enc.compressed_lengths.size());
    EXPECT_EQ(enc.raw_blocks == int(n), c.all_raw);
    if (c.long_codes) {
      EXPECT_GT(enc.longest_code, DECOMP_TABLE_BITS);
    }
    Decoder d(enc.bytes);
    ASSERT_EQ(d.open_code, DECOMP_OK);
    ASSERT_EQ(uint32_t(d.file->block_count), n);
    const size_t block_size = size_t(1) << c.options.block_bits;
    int64_t offset = enc.header_length;
    for (uint32_t i = 0; i < n; i++) {
      SCOPED_TRACE(i);
      ASSERT_EQ(DecompBlockOffset(d.file, i), offset);
      offset += enc.compressed_lengths[i];
      const std::vector<uint8_t> want =
          Slice(c.data, i * block_size, std::min(block_size, c.data.size() - i * block_size));
      std::vector<uint8_t> out;
      ASSERT_EQ(d.Decode(i, &out), DECOMP_OK);
      ASSERT_EQ(out, want);
      ASSERT_EQ(d.Decode(i, &out, {100, 1000}), DECOMP_OK);
      ASSERT_EQ(out, want);
      std::vector<int32_t> steps;
      for (int32_t at = 1; at < int32_t(want.size()); at += 1 + int32_t(rng() % 700))
        steps.push_back(at);
      ASSERT_EQ(d.Decode(i, &out, steps), DECOMP_OK);
      ASSERT_EQ(out, want);
    }
    ASSERT_EQ(DecompBlockOffset(d.file, n), int64_t(enc.bytes.size()));
  }
}

// A long copy cut at the requested end goes on at the next call.
TEST(DecodeBlock, LongCopyResumes) {
  std::vector<uint8_t> data(8192, 0);
  data[0] = 7;
  EncFile enc = EncCompress(data);
  Decoder d(enc.bytes);
  ASSERT_EQ(d.open_code, DECOMP_OK);
  ASSERT_EQ(d.Read(0), DECOMP_OK);
  ASSERT_EQ(DecompDecodeBlock(d.block, d.file, 100), DECOMP_OK);
  EXPECT_EQ(d.block->out_pos, d.area.get() + 100);
  EXPECT_EQ(d.block->copy_left, 8190 - 98);
  ASSERT_EQ(DecompDecodeBlock(d.block, d.file, 1000), DECOMP_OK);
  EXPECT_EQ(d.block->copy_left, 8190 - 998);
  ASSERT_EQ(DecompDecodeBlock(d.block, d.file, 1000), DECOMP_OK);
  ASSERT_EQ(DecompDecodeBlock(d.block, d.file, 8192), DECOMP_OK);
  EXPECT_EQ(d.block->copy_left, 0);
  EXPECT_EQ(std::vector<uint8_t>(d.area.get(), d.area.get() + 8192), data);
}

// A raw block is complete after the read; the decode call has nothing left to do.
TEST(DecodeBlock, RawBlocksAreCopied) {
  std::vector<uint8_t> data = RandomBytes(16 * 8192 + 333, 9);
  EncFile enc = EncCompress(data);
  ASSERT_EQ(enc.raw_blocks, 17);
  Decoder d(enc.bytes);
  ASSERT_EQ(d.open_code, DECOMP_OK);
  for (uint32_t i = 0; i < 17; i++) {
    ASSERT_EQ(d.Read(i), DECOMP_OK);
    EXPECT_EQ(d.block->block_length, i == 16 ? 333 : 8192);
    EXPECT_EQ(d.block->out_pos, d.area.get() + d.block->block_length);
    EXPECT_EQ(DecompDecodeBlock(d.block, d.file, d.block->block_length), DECOMP_OK);
    EXPECT_EQ(std::vector<uint8_t>(d.area.get(), d.area.get() + d.block->block_length),
              Slice(data, i * 8192, size_t(d.block->block_length)));
  }
}

TEST(DecodeBlock, RefusesBadArguments) {
  Decoder d(EncWriteFile(ExampleHeader(270, 16), {{0x60}}));
  ASSERT_EQ(d.open_code, DECOMP_OK);
  EXPECT_EQ(DecodeBlockCreate(nullptr), DECODE_ERR_NO_SLOT);
  EXPECT_EQ(DecodeBlockInit(nullptr, nullptr), DECODE_ERR_NO_BLOCK);
  // A new block has no output area yet, and nothing read.
  EXPECT_EQ(DecompReadBlock(d.block, d.file, d.stream, 0), DECODE_ERR_NO_OUTPUT);
  EXPECT_EQ(DecompDecodeBlock(d.block, d.file, 1), DECODE_ERR_LENGTH);
  EXPECT_EQ(d.Read(1), DECODE_ERR_INDEX);
  EXPECT_EQ(DecompReadBlock(d.block, d.file, d.stream, 0xFFFFFFFFu), DECODE_ERR_INDEX);
  EXPECT_EQ(DecompReadBlock(nullptr, d.file, d.stream, 0), DECODE_ERR_NO_BLOCK);
  EXPECT_EQ(DecompReadBlock(d.block, nullptr, d.stream, 0), DECODE_ERR_NO_FILE);
  EXPECT_EQ(DecompReadBlock(d.block, d.file, nullptr, 0), DECODE_ERR_NO_FILE);
  EXPECT_EQ(DecompBlockOffset(d.file, 2), -1);
  EXPECT_EQ(DecompBlockOffset(d.file, 0xFFFFFFFFu), -1);
  EXPECT_EQ(DecompBlockOffset(nullptr, 0), -1);
  ASSERT_EQ(d.Read(0), DECOMP_OK);
  // The loop itself takes no end outside the block either.
  EXPECT_EQ(DecompExpand(d.file, d.block, d.area.get() + 17), DECODE_ERR_LENGTH);
  EXPECT_EQ(DecompExpand(nullptr, d.block, d.area.get() + 16), DECODE_ERR_NO_FILE);
  EXPECT_EQ(DecompExpand(d.file, nullptr, d.area.get() + 16), DECODE_ERR_NO_BLOCK);
  EXPECT_EQ(DecompDecodeBlock(d.block, d.file, 0), DECODE_ERR_LENGTH);
  EXPECT_EQ(DecompDecodeBlock(d.block, d.file, 17), DECODE_ERR_LENGTH);
  EXPECT_EQ(DecompDecodeBlock(nullptr, d.file, 16), DECODE_ERR_NO_BLOCK);
  EXPECT_EQ(DecompDecodeBlock(d.block, nullptr, 16), DECODE_ERR_NO_FILE);
  d.block->magic = 0;
  EXPECT_EQ(DecompDecodeBlock(d.block, d.file, 16), DECODE_ERR_NO_BLOCK);
  EXPECT_EQ(DecompReadBlock(d.block, d.file, d.stream, 0), DECODE_ERR_NO_BLOCK);
  ASSERT_EQ(d.Read(0), DECOMP_OK);
  EXPECT_EQ(DecompDecodeBlock(d.block, d.file, 16), DECOMP_OK);
}

// Crafted broken blocks: each is refused with "file broken" and the block keeps refusing until
// the next read.
TEST(DecodeBlock, RefusesBrokenBlocks) {
  // 'A' = 0, copy d0 length 1 = 10, copy d1 length 1 = 110, copy d2 length 1 = 111.
  EncHeader h;
  h.code_lengths[65] = 1;
  h.code_lengths[256] = 2;
  h.code_lengths[256 + 32] = 3;
  h.code_lengths[256 + 64] = 3;
  h.distances[0] = 1, h.distances[1] = 2, h.distances[2] = 0;
  h.last_length = 16;
  struct Case {
    const char* name;
    uint8_t byte;
    int32_t code;
  } cases[] = {
      {"eight literals, then the bits run out", 0x00, DECODE_ERR_PAST_INPUT},
      {"a copy before anything was written", 0x80, DECODE_ERR_COPY_SOURCE},
      {"a copy from two back after one byte", 0x60, DECODE_ERR_COPY_SOURCE},
      {"a copy of distance 0", 0x70, DECODE_ERR_COPY_SOURCE},
      {"good: A, then d0 copies", 0x55, DECOMP_OK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A second, good block (all 'A' from the one-bit code) follows in the file.
    Decoder d(EncWriteFile(h, {{c.byte}, {0x00, 0x00}}));
    ASSERT_EQ(d.open_code, DECOMP_OK);
    if (c.code == DECOMP_OK) {
      // 0x55 = 0 10 10 10 1: 'A' and three copies, then the last bit starts a symbol whose
      // second bit lies past the block.
      EXPECT_EQ(d.Decode(0, nullptr, {4}), DECODE_ERR_PAST_INPUT);
      ASSERT_EQ(d.Read(0), DECOMP_OK);
      EXPECT_EQ(DecompDecodeBlock(d.block, d.file, 4), DECOMP_OK);
      continue;
    }
    EXPECT_EQ(d.Decode(0, nullptr), c.code);
    EXPECT_EQ(DecompDecodeBlock(d.block, d.file, 16), c.code);
    EXPECT_EQ(d.Decode(1, nullptr), DECOMP_OK);
  }

  // Partial decoding stops before the bits run out: eight 'A's decode, the ninth does not.
  Decoder d(EncWriteFile(h, {{0x00}, {0x00}}));
  ASSERT_EQ(d.Read(0), DECOMP_OK);
  EXPECT_EQ(DecompDecodeBlock(d.block, d.file, 8), DECOMP_OK);
  EXPECT_EQ(DecompDecodeBlock(d.block, d.file, 9), DECODE_ERR_PAST_INPUT);
}

// A compressed block larger than the input area is refused before it is read (blocks of 16384
// bytes; the header accepts them, registration would not).
TEST(DecodeBlock, RefusesBlocksLargerThanTheInputArea) {
  EncHeader h;
  h.block_bits = 14;
  h.code_lengths[65] = 1;
  h.last_length = 100;
  for (size_t length : {size_t(8193), size_t(9000), size_t(16384)}) {
    Decoder d(EncWriteFile(h, {std::vector<uint8_t>(length, 0), {0}}));
    ASSERT_EQ(d.open_code, DECOMP_OK);
    EXPECT_EQ(d.Read(0), DECODE_ERR_INPUT_LENGTH) << length;
    EXPECT_EQ(DecompDecodeBlock(d.block, d.file, 1), DECODE_ERR_INPUT_LENGTH);
    EXPECT_EQ(d.Decode(1, nullptr), DECOMP_OK);
  }
  Decoder fits(EncWriteFile(h, {std::vector<uint8_t>(8192, 0), {0}}));
  std::vector<uint8_t> out;
  EXPECT_EQ(fits.Decode(0, &out), DECOMP_OK);
  EXPECT_EQ(out, std::vector<uint8_t>(16384, 'A'));
}

TEST(DecodeBlock, ReadErrorWhenTheDataIsMissing) {
  EncFile enc = EncCompress(EncTableLikeData(3 * 8192));
  std::vector<uint8_t> cut(enc.bytes.begin(), enc.bytes.end() - 1);
  Decoder d(cut);
  ASSERT_EQ(d.open_code, DECOMP_OK);
  EXPECT_EQ(d.Decode(0, nullptr), DECOMP_OK);
  EXPECT_EQ(d.Decode(2, nullptr), DECODE_ERR_READ);
}

// Offsets past 2^31: a sparse file of 2^18 + 3 raw blocks, of which two are written.
TEST(DecodeBlock, FilesLargerThan2GiB) {
  const uint32_t n = (1u << 18) + 3;
  EncHeader h;
  h.compressed_lengths.assign(n, 8192);
  h.last_length = 8192;
  std::vector<uint8_t> header = EncWriteHeader(h);
  FILE* stream = EncTempFile(header);
  ASSERT_NE(stream, nullptr);
  const std::vector<uint8_t> far = RandomBytes(8192, 21), last = RandomBytes(8192, 22);
  const int64_t far_at = int64_t(header.size()) + (int64_t(1) << 31);
  const int64_t last_at = int64_t(header.size()) + int64_t(n - 1) * 8192;
  ASSERT_EQ(fseek(stream, long(far_at), SEEK_SET), 0);
  ASSERT_EQ(fwrite(far.data(), 1, far.size(), stream), far.size());
  ASSERT_EQ(fseek(stream, long(last_at), SEEK_SET), 0);
  ASSERT_EQ(fwrite(last.data(), 1, last.size(), stream), last.size());
  rewind(stream);

  DecompFile* file = nullptr;
  ASSERT_EQ(DecompOpen(&file, stream), DECOMP_OK);
  EXPECT_EQ(DecompBlockOffset(file, 1u << 18), far_at);
  EXPECT_EQ(DecompBlockOffset(file, n - 1), last_at);
  EXPECT_EQ(DecompBlockOffset(file, n), last_at + 8192);
  DecodeBlock* block = nullptr;
  ASSERT_EQ(DecodeBlockCreate(&block), DECOMP_OK);
  std::vector<uint8_t> area(8192 + DECODE_OUTPUT_SLACK);
  DecodeBlockInit(block, area.data());
  for (auto [index, want] : {std::pair<uint32_t, const std::vector<uint8_t>*>{1u << 18, &far},
                             {n - 1, &last}}) {
    ASSERT_EQ(DecompReadBlock(block, file, stream, index), DECOMP_OK);
    ASSERT_EQ(DecompDecodeBlock(block, file, 8192), DECOMP_OK);
    EXPECT_EQ(std::vector<uint8_t>(area.begin(), area.begin() + 8192), *want) << index;
  }
  free(block);
  free(file);
  fclose(stream);
}

TEST(DecodeBlock, CountsItsSizeInRamUsed) {
  int32_t before = egtb_ram_used;
  DecodeBlock* block = nullptr;
  ASSERT_EQ(DecodeBlockCreate(&block), DECOMP_OK);
  EXPECT_EQ(egtb_ram_used - before,
            int32_t(sizeof(DecodeBlock) + DECODE_INPUT_SIZE + DECODE_INPUT_SLACK));
  EXPECT_EQ(block->magic, DECODE_BLOCK_MAGIC);
  EXPECT_EQ(block->input_area, reinterpret_cast<uint8_t*>(block + 1));
  free(block);
}

// Damaged files: random bytes changed anywhere after the banner (the header CRC repaired when
// the change lies in the header), and files cut short. Every result is success or a refusal,
// and no read or write leaves its buffer.
TEST(DecodeBlock, DamagedFilesAreRefusedSafely) {
  std::mt19937 rng(17);
  std::vector<uint8_t> alphabet(5 * 8192 + 99);
  for (auto& b : alphabet) b = "xyz"[rng() % 3];
  EncOptions short_copies;
  short_copies.min_match = 1;
  const EncFile bases[] = {EncCompress(EncTableLikeData(6 * 8192 + 500)),
                           EncCompress(alphabet, short_copies)};
  int refused = 0, decoded = 0;
  for (const EncFile& base : bases) {
    for (int round = 0; round < 300; round++) {
      std::vector<uint8_t> f = base.bytes;
      bool in_header = false;
      for (int k = 1 + int(rng() % 4); k > 0; k--) {
        size_t at = 64 + rng() % (f.size() - 64);
        f[at] = uint8_t(rng());
        in_header |= at < base.header_length;
      }
      if (round % 10 == 9) f.resize(64 + rng() % (f.size() - 64));
      uint32_t L = uint32_t(f[64]) << 24 | uint32_t(f[65]) << 16 | uint32_t(f[66]) << 8 | f[67];
      if (in_header && L >= 84 && L <= f.size()) EncFixHeaderCrc(f);
      Decoder d(f);
      const int32_t category = d.open_code & 0xFF;
      ASSERT_TRUE(category == DECOMP_OK || category == DECOMP_READ_ERROR ||
                  category == DECOMP_BROKEN || category == DECOMP_NO_MEMORY)
          << d.open_code;
      if (d.open_code) {
        refused++;
        continue;
      }
      for (uint32_t i = 0; i < uint32_t(d.file->block_count) && i < 64; i++) {
        int32_t code = d.Decode(i, nullptr, {int32_t(rng() % 4000) + 1});
        ASSERT_TRUE(code == DECOMP_OK || (code & 0xFF) == DECOMP_BROKEN ||
                    (code & 0xFF) == DECOMP_READ_ERROR)
            << code;
        (code ? refused : decoded)++;
      }
    }
  }
  EXPECT_GT(refused, 100);
  EXPECT_GT(decoded, 100);
}
