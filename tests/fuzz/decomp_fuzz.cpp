// libFuzzer target over DecompOpen and the block decoder. The input is a compressed table file
// without its banner; the banner is put in front and the header CRC repaired, so that mutations
// reach the checks behind them.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "egtb/decompress.h"

static uint32_t BigEndian32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(decomp_banner, decomp_banner + sizeof decomp_banner);
  bytes.insert(bytes.end(), data, data + size);
  if (bytes.size() >= 84) {
    const uint32_t length = BigEndian32(&bytes[64]);
    if (length >= 84 && length <= bytes.size()) {
      const uint32_t crc = Crc32Update(bytes.data(), length - 4);
      for (int i = 0; i < 4; i++) bytes[length - 4 + i] = uint8_t(crc >> (24 - 8 * i));
    }
  }
  FILE* stream = fmemopen(bytes.data(), bytes.size(), "rb");
  if (!stream) return 0;
  DecompFile* file = nullptr;
  DecodeBlock* block = nullptr;
  if (DecompOpen(&file, stream) == DECOMP_OK && DecodeBlockCreate(&block) == DECOMP_OK) {
    for (int32_t i = 0; i < file->block_count && i < 32; i++) {
      const int32_t length = i + 1 == file->block_count ? file->last_block_length : file->block_size;
      // Exactly the slack the decoder may use, so that any write beyond it is caught.
      std::unique_ptr<uint8_t[]> area(new uint8_t[size_t(length) + DECODE_OUTPUT_SLACK]);
      DecodeBlockInit(block, area.get());
      if (DecompReadBlock(block, file, stream, uint32_t(i)) != DECOMP_OK) continue;
      if (DecompDecodeBlock(block, file, length / 3 + 1) == DECOMP_OK)
        DecompDecodeBlock(block, file, length);
    }
  }
  free(block);
  free(file);
  fclose(stream);
  egtb_ram_used = 0;
  return 0;
}
