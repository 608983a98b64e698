// Canonical Huffman codes of compressed table files: reading the code lengths of a header and
// building the two-level decode tables that the header reader and the block decoder use.
#include <cstring>

#include "egtb/decompress.h"

int32_t DecompReadCodeLengths(DecompBitReader* reader, uint8_t* lengths, int32_t count) {
  if (DecompTakeBits(reader, 1)) {
    memset(lengths, 0, size_t(count));
    return DECOMP_OK;
  }

  // Plain form: lengths of a fixed width, each 0 followed by a count of further zeros.
  if (count <= 128) {
    int32_t width = int32_t(DecompTakeBits(reader, 5));
    int32_t filled = 0;
    while (filled < count) {
      uint8_t length = uint8_t(DecompTakeBits(reader, width));
      lengths[filled++] = length;
      if (length == 0) {
        int32_t zeros = int32_t(DecompTakeBits(reader, 4));
        if (zeros > count - filled) return DECOMP_ERR_LENGTH_RUN;
        memset(lengths + filled, 0, size_t(zeros));
        filled += zeros;
      }
    }
    return DECOMP_OK;
  }

  // Coded form: code A gives a length or starts a run, code B gives the run's count.
  uint8_t length_lengths[128];
  int32_t code = DecompReadCodeLengths(reader, length_lengths, 128);
  if (code) return code;
  int16_t table_a[(1 << DECOMP_LENGTH_TABLE_BITS) + 2 * 64];
  int16_t table_b[(1 << DECOMP_LENGTH_TABLE_BITS) + 2 * 64];
  code = DecompBuildDecodeTable(table_a, length_lengths, 64, DECOMP_LENGTH_TABLE_BITS);
  if (code) return code;
  code = DecompBuildDecodeTable(table_b, length_lengths + 64, 64, DECOMP_LENGTH_TABLE_BITS);
  if (code) return code;

  int32_t filled = 0;
  while (filled < count) {
    int32_t s = DecompDecodeSymbol(reader, table_a, DECOMP_LENGTH_TABLE_BITS);
    if (s < 32) {
      lengths[filled++] = uint8_t(s);
      continue;
    }
    int32_t r = DecompDecodeSymbol(reader, table_b, DECOMP_LENGTH_TABLE_BITS);
    int64_t run = r + 2;
    if (r >= 32) {
      int32_t k = r - 32;
      run = (int64_t(1) << k) + DecompTakeBits(reader, k) + 33;
    }
    if (run > count - filled) return DECOMP_ERR_LENGTH_RUN;
    memset(lengths + filled, s - 32, size_t(run));
    filled += int32_t(run);
  }
  return DECOMP_OK;
}

// Table layout: 2^F first-level entries indexed by the next F bits, then tree entries for the
// codes longer than F bits, filled from the end of the table one code length at a time. At every
// depth leaves take the lower codes and inner nodes the higher ones (the canonical order).
int32_t DecompBuildDecodeTable(int16_t* table, const uint8_t* lengths, int32_t count, int32_t F) {
  if (count < 1 || count > DECOMP_SYMBOLS || F < 1 || F > 15) return DECOMP_ERR_TABLE_ARGUMENT;
  int32_t per_length[32] = {};
  int32_t used = 0, only_symbol = 0;
  for (int32_t s = 0; s < count; s++) {
    if (lengths[s] >= 32) return DECOMP_ERR_CODE;
    per_length[lengths[s]]++;
    if (lengths[s]) {
      used++;
      only_symbol = s;
    }
  }
  const int32_t first_level = 1 << F;
  if (used == 0) {
    for (int32_t x = 0; x < first_level; x++) table[x] = 0;
    return DECOMP_OK;
  }
  if (used == 1) {
    if (lengths[only_symbol] != 1) return DECOMP_ERR_CODE;
    for (int32_t x = 0; x < first_level; x++) table[x] = int16_t(only_symbol << 5);
    return DECOMP_OK;
  }

  // The lengths must fill the code space exactly.
  int64_t nodes = 0;
  for (int32_t length = 31; length >= 1; length--) {
    nodes += per_length[length];
    if (nodes & 1) return DECOMP_ERR_CODE;
    nodes /= 2;
  }
  if (nodes != 1) return DECOMP_ERR_CODE;

  // Symbols sorted by (length, symbol).
  int32_t start[33] = {};
  for (int32_t length = 1; length < 32; length++)
    start[length + 1] = start[length] + per_length[length];
  int32_t sorted[DECOMP_SYMBOLS];
  int32_t next_slot[32];
  for (int32_t length = 1; length < 32; length++) next_slot[length] = start[length];
  for (int32_t s = 0; s < count; s++)
    if (lengths[s]) sorted[next_slot[lengths[s]]++] = s;

  // Tree levels from the longest codes up to F+1. `level_first` and `level_size` describe the
  // entries made at the previous, longer length: they pair up under this level's parents.
  int32_t free_top = first_level + 2 * count;
  int32_t level_first = free_top, level_size = 0;
  for (int32_t length = 31; length > F; length--) {
    int32_t parents = level_size / 2;
    int32_t leaves = per_length[length];
    int32_t first = free_top - parents - leaves;
    for (int32_t i = 0; i < leaves; i++) table[first + i] = int16_t(sorted[start[length] + i]);
    for (int32_t q = 0; q < parents; q++)
      table[first + leaves + q] = int16_t(-(level_first + 2 * q));
    free_top = first;
    level_first = first;
    level_size = parents + leaves;
  }

  // The prefixes of the long codes take the highest first-level entries; below them the codes
  // of length F down to 1, the highest symbol first.
  int32_t parents = level_size / 2;
  int32_t fill = first_level - parents;
  for (int32_t q = 0; q < parents; q++) table[fill + q] = int16_t(-(level_first + 2 * q));
  for (int32_t length = (F < 31 ? F : 31); length >= 1; length--) {
    int32_t span = 1 << (F - length);
    for (int32_t i = per_length[length] - 1; i >= 0; i--) {
      int16_t entry = int16_t(sorted[start[length] + i] << 5 | length);
      fill -= span;
      for (int32_t x = 0; x < span; x++) table[fill + x] = entry;
    }
  }
  return DECOMP_OK;
}
