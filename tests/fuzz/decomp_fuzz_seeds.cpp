// Writes the fuzz target's starting corpus: small valid compressed files, without their banner.
#include <cstdio>
#include <random>
#include <string>

#include "tests/support/decomp_encoder.h"

static void Write(const std::string& dir, const char* name, const std::vector<uint8_t>& file) {
  std::string path = dir + "/" + name;
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) {
    perror(path.c_str());
    exit(1);
  }
  // Skips the 64-byte banner, which the fuzz target puts in front of its input again.
  fwrite(file.data() + 64, 1, file.size() - 64, f);
  fclose(f);
}

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s corpus-directory\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  // The fixed seed makes every run write the same corpus.
  std::mt19937 rng(1);
  EncOptions small_blocks;
  // Blocks of 256 bytes; distances are stored in block_bits bits, so 255 is the largest that fits.
  small_blocks.block_bits = 8;
  small_blocks.distances = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 16, 20, 24, 32, 40, 48, 64,
                            96, 128, 192, 255};
  EncOptions short_copies = small_blocks;
  // Even a one-byte match now becomes a copy instead of a literal.
  short_copies.min_match = 1;

  // 808 bytes: three full blocks and a last one of 40.
  Write(dir, "table-like", EncCompress(EncTableLikeData(3 * 256 + 40), small_blocks).bytes);
  std::vector<uint8_t> runs(700, 0);
  // Steps of 1 to 90 leave zero runs of varied length between random bytes.
  for (size_t i = 0; i < runs.size(); i += 1 + rng() % 90) runs[i] = uint8_t(rng());
  Write(dir, "zero-runs", EncCompress(runs, small_blocks).bytes);
  std::vector<uint8_t> letters(600);
  for (auto& b : letters) b = "abc"[rng() % 3];
  Write(dir, "short-copies", EncCompress(letters, short_copies).bytes);
  std::vector<uint8_t> noise(300);
  for (auto& b : noise) b = uint8_t(rng());
  Write(dir, "raw", EncCompress(noise, small_blocks).bytes);
  // The default 8192-byte blocks give one full block and a last one of 900.
  Write(dir, "table-like-8k", EncCompress(EncTableLikeData(8192 + 900)).bytes);
  return 0;
}
