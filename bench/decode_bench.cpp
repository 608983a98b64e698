// Decode speed of compressed table files, in MB/s of uncompressed output, for table-like data,
// beside memcpy of the same blocks as the bound that decoding works against.
//   tolvin_decode_bench [megabytes of table data, default 8]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "egtb/decompress.h"
#include "tests/support/decomp_encoder.h"

// Compresses generated data, opens it from a temporary file and decodes it five times block by
// block, timing the decode alone and together with the read. The first pass also compares each
// block with the source, and a mismatch ends the run before any speed is printed. Five passes of
// block copies follow, and all three rates divide the same decoded byte count.
static double Seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

int main(int argc, char** argv) {
  const size_t megabytes = argc > 1 ? size_t(atoi(argv[1])) : 8;
  const std::vector<uint8_t> data = EncTableLikeData(megabytes << 20);
  const EncFile enc = EncCompress(data);
  printf("table-like data: %zu bytes in %zu blocks, compressed to %zu bytes (%.2f:1), %d raw\n",
         data.size(), enc.compressed_lengths.size(), enc.bytes.size(),
         double(data.size()) / double(enc.bytes.size()), enc.raw_blocks);

  FILE* stream = EncTempFile(enc.bytes);
  DecompFile* file = nullptr;
  DecodeBlock* block = nullptr;
  // The tests stop at the first failure, so DecompOpen is reached only with a stream; a nonzero
  // return from either call counts as failure.
  if (!stream || DecompOpen(&file, stream) || DecodeBlockCreate(&block)) {
    fprintf(stderr, "cannot open the compressed data\n");
    return 1;
  }
  std::unique_ptr<uint8_t[]> area(new uint8_t[8192 + 36]);
  DecodeBlockInit(block, area.get());
  const uint32_t n = uint32_t(file->block_count);

  // Decoding alone: each block is read untimed, then decoded.
  double decode_time = 0, total_time = 0;
  size_t decoded = 0, checked_bad = 0;
  const auto start = std::chrono::steady_clock::now();
  for (int pass = 0; pass < 5; pass++) {
    for (uint32_t i = 0; i < n; i++) {
      // The comparison with the source falls outside both timed spans but inside wall.
      const auto read_start = std::chrono::steady_clock::now();
      if (DecompReadBlock(block, file, stream, i)) return 1;
      const auto t0 = std::chrono::steady_clock::now();
      if (DecompDecodeBlock(block, file, block->block_length)) return 1;
      const auto t1 = std::chrono::steady_clock::now();
      decode_time += Seconds(t1 - t0);
      total_time += Seconds(t1 - read_start);
      decoded += size_t(block->block_length);
      // Block i starts at byte i * 8192 of the source, so block 3 is checked from byte 24576.
      if (pass == 0 && memcmp(area.get(), &data[size_t(i) * 8192], size_t(block->block_length)))
        checked_bad++;
    }
  }
  const double wall = Seconds(std::chrono::steady_clock::now() - start);
  if (checked_bad) {
    fprintf(stderr, "%zu blocks decoded wrongly\n", checked_bad);
    return 1;
  }

  // memcpy of the same amount in 8192-byte blocks.
  std::unique_ptr<uint8_t[]> sink(new uint8_t[8192]);
  const auto m0 = std::chrono::steady_clock::now();
  for (int pass = 0; pass < 5; pass++)
    for (size_t at = 0; at + 8192 <= data.size(); at += 8192) {
      memcpy(sink.get(), &data[at], 8192);
      // The empty asm takes the pointer and clobbers memory, so the compiler must assume the copy
      // is read and cannot drop it.
      __asm__ __volatile__("" : : "r"(sink.get()) : "memory");
    }
  const double copy_time = Seconds(std::chrono::steady_clock::now() - m0);

  // MB here is 1e6 bytes, but the argument counts units of 2^20: 8 asks for 8388608 bytes, or 1024
  // blocks, and five passes make about 41.9 MB.
  const double mb = double(decoded) / 1e6;
  printf("decode only:     %8.1f MB/s of output\n", mb / decode_time);
  printf("read and decode: %8.1f MB/s of output (blocks read through stdio)\n", mb / total_time);
  printf("memcpy:          %8.1f MB/s (8192-byte blocks)\n", mb / copy_time);
  printf("(%.2f s in all)\n", wall);
  free(block);
  free(file);
  fclose(stream);
  return 0;
}
