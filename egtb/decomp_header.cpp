// The header of a compressed table file: DecompOpen reads and checks it and builds the file's
// DecompFile (decode table, distances, block counts and the compact table of block offsets).
#include <cstdlib>
#include <cstring>

#include "egtb/decompress.h"

static_assert(sizeof(long) >= 8, "file offsets are kept in long");

#define DECOMP_BANNER_LINE "Tolvin compressed endgame table: Huffman-coded LZ blocks 1"
static_assert(sizeof(DECOMP_BANNER_LINE) == 59, "the banner line has 58 characters");
const uint8_t decomp_banner[64] = DECOMP_BANNER_LINE "\r\n\0\0\0";

static uint32_t ReadBigEndian32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// The length of the file from `start` to its end, or -1; leaves the stream at `resume`.
static long FileLengthFrom(FILE* file, long start, long resume) {
  if (fseek(file, 0, SEEK_END) != 0) return -1;
  long end = ftell(file);
  if (end < start || fseek(file, resume, SEEK_SET) != 0) return -1;
  return end - start;
}

// Fills the anchors and deltas from the compressed block lengths. off(i) is the start of block i.
static void BuildBlockOffsets(DecompFile* file, const int32_t* lengths, int64_t header_length) {
  const int32_t n = file->block_count;
  int64_t running = header_length;
  for (int32_t i = 0; i <= n; i++) {
    if (i % 16 == 0) file->block_anchors[i / 16] = running;
    if (i < n) running += lengths[i];
  }
  file->block_anchors[n / 16 + 1] = running;
  running = header_length;
  for (int32_t i = 0; i <= n; i++) {
    file->block_deltas[i] = (i & 8) ? uint32_t(file->block_anchors[i / 16 + 1] - running)
                                    : uint32_t(running - file->block_anchors[i / 16]);
    if (i < n) running += lengths[i];
  }
}

int32_t DecompOpen(DecompFile** slot, FILE* file) {
  if (!slot) return DECOMP_ERR_NO_SLOT;
  *slot = nullptr;
  Crc32Init();
  if (!file) return DECOMP_ERR_NO_STREAM;

  long start = ftell(file);
  uint8_t fixed[DECOMP_FIXED_BYTES];
  if (start < 0 || fread(fixed, 1, sizeof fixed, file) != sizeof fixed) return DECOMP_ERR_SHORT_FIXED;
  if (memcmp(fixed, decomp_banner, sizeof decomp_banner) != 0) return DECOMP_ERR_BANNER;

  const int32_t header_length = int32_t(ReadBigEndian32(fixed + 64));
  const int32_t b = fixed[70];
  const uint32_t n = ReadBigEndian32(fixed + 72);
  if (b > 16 || b == 0) return DECOMP_ERR_BLOCK_BITS;
  if (header_length < 84) return DECOMP_ERR_HEADER_LENGTH;
  if (fixed[71] != DECOMP_DISTANCES) return DECOMP_ERR_DISTANCE_COUNT;
  if (ReadBigEndian32(fixed + 76) != DECOMP_FORMAT_TAG) return DECOMP_ERR_FORMAT_TAG;
  if (n == 0) return DECOMP_ERR_NO_BLOCKS;

  // The header must lie inside the file (a file that ends inside it cannot be read whole: a
  // read error), and its bit fields and at least one bit of code lengths inside the header,
  // before the CRC (else the file is broken).
  long file_length = FileLengthFrom(file, start, start + DECOMP_FIXED_BYTES);
  if (file_length < 0) return DECOMP_ERR_FILE_SIZE;
  if (header_length > file_length) return DECOMP_ERR_PAST_FILE;
  const int64_t fields_at = DECOMP_FIXED_BYTES + 8 * int64_t(n);
  const int64_t lengths_at = fields_at + ((int64_t(n) + 1 + DECOMP_DISTANCES) * b + 7) / 8;
  if (lengths_at >= int64_t(header_length) - 4) return DECOMP_ERR_LAYOUT;

  uint8_t* header = static_cast<uint8_t*>(malloc(size_t(header_length)));
  if (!header) return DECOMP_ERR_NO_MEMORY_HEADER;
  memcpy(header, fixed, sizeof fixed);
  const size_t rest = size_t(header_length) - DECOMP_FIXED_BYTES;
  if (fread(header + DECOMP_FIXED_BYTES, 1, rest, file) != rest) {
    free(header);
    return DECOMP_ERR_SHORT_HEADER;
  }
  if (Crc32Update(header, size_t(header_length) - 4) != ReadBigEndian32(header + header_length - 4)) {
    free(header);
    return DECOMP_ERR_HEADER_CRC;
  }

  int32_t* lengths = static_cast<int32_t*>(malloc((size_t(n) + 1) * sizeof(int32_t)));
  const size_t anchors = size_t(n) / 16 + 2;
  const size_t record_size = sizeof(DecompFile) + anchors * sizeof(int64_t) +
                             (size_t(n) + 1) * sizeof(uint32_t);
  DecompFile* record = lengths ? static_cast<DecompFile*>(malloc(record_size)) : nullptr;
  if (!record) {
    int32_t code = lengths ? DECOMP_ERR_NO_MEMORY_FILE : DECOMP_ERR_NO_MEMORY_SCRATCH;
    free(lengths);
    free(header);
    return code;
  }

  const uint8_t* const header_end = header + header_length;
  DecompBitReader reader;
  DecompStartReader(&reader, header + fields_at, header_end);
  const int32_t block_size = 1 << b;
  for (uint32_t i = 0; i <= n; i++) {
    int32_t field = int32_t(DecompTakeBits(&reader, b));
    lengths[i] = field ? field : block_size;
  }
  for (int32_t j = 0; j < DECOMP_DISTANCES; j++)
    record->distances[j] = -int32_t(DecompTakeBits(&reader, b));

  // The code lengths may use the bytes up to the CRC, no further.
  uint8_t code_lengths[DECOMP_SYMBOLS];
  DecompStartReader(&reader, header + lengths_at, header_end);
  int32_t code = DecompReadCodeLengths(&reader, code_lengths, DECOMP_SYMBOLS);
  if (reader.overrun || DecompBitsConsumed(&reader, header) > (int64_t(header_length) - 4) * 8)
    code = DECOMP_ERR_LENGTHS_PAST_HEADER;
  if (!code)
    code = DecompBuildDecodeTable(record->decode_table, code_lengths, DECOMP_SYMBOLS,
                                  DECOMP_TABLE_BITS);
  if (code) {
    free(record);
    free(lengths);
    free(header);
    return code;
  }

  record->block_size = block_size;
  record->last_block_length = lengths[n];
  record->block_count = int32_t(n);
  record->block_anchors = reinterpret_cast<int64_t*>(record + 1);
  record->block_deltas = reinterpret_cast<uint32_t*>(record->block_anchors + anchors);
  BuildBlockOffsets(record, lengths, header_length);
  free(header);
  free(lengths);
  record->magic = DECOMP_FILE_MAGIC;
  egtb_ram_used += int32_t(record_size);
  *slot = record;
  return DECOMP_OK;
}

int64_t DecompBlockOffset(const DecompFile* file, uint32_t i) {
  if (!file || i > uint32_t(file->block_count)) return -1;
  const uint32_t group = i / 16;
  return (i & 8) ? file->block_anchors[group + 1] - file->block_deltas[i]
                 : file->block_anchors[group] + file->block_deltas[i];
}
