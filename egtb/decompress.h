// Compressed table files: the header reader (DecompOpen), its CRC and canonical Huffman tables,
// and the block decoder that the block cache uses to expand one block at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// Result codes: 0 is success; the low byte of a failure is its category, the higher bits name
// the check that failed.
constexpr int32_t DECOMP_OK = 0;
constexpr int32_t DECOMP_READ_ERROR = 2;
constexpr int32_t DECOMP_NO_MEMORY = 5;
constexpr int32_t DECOMP_BROKEN = 6;
constexpr int32_t DECOMP_BAD_ARGUMENT = 7;

constexpr int32_t DecompCode(int32_t category, int32_t check) { return (check << 8) | category; }

// DecompOpen
constexpr int32_t DECOMP_ERR_NO_SLOT = DecompCode(DECOMP_BAD_ARGUMENT, 1);
constexpr int32_t DECOMP_ERR_SHORT_FIXED = DecompCode(DECOMP_READ_ERROR, 1);
constexpr int32_t DECOMP_ERR_BANNER = DecompCode(DECOMP_READ_ERROR, 2);
constexpr int32_t DECOMP_ERR_SHORT_HEADER = DecompCode(DECOMP_READ_ERROR, 3);
constexpr int32_t DECOMP_ERR_FILE_SIZE = DecompCode(DECOMP_READ_ERROR, 4);
constexpr int32_t DECOMP_ERR_PAST_FILE = DecompCode(DECOMP_READ_ERROR, 5);  // file cut inside its header
constexpr int32_t DECOMP_ERR_BLOCK_BITS = DecompCode(DECOMP_BROKEN, 1);
constexpr int32_t DECOMP_ERR_HEADER_LENGTH = DecompCode(DECOMP_BROKEN, 2);
constexpr int32_t DECOMP_ERR_DISTANCE_COUNT = DecompCode(DECOMP_BROKEN, 3);
constexpr int32_t DECOMP_ERR_FORMAT_TAG = DecompCode(DECOMP_BROKEN, 4);
constexpr int32_t DECOMP_ERR_NO_BLOCKS = DecompCode(DECOMP_BROKEN, 5);
constexpr int32_t DECOMP_ERR_LAYOUT = DecompCode(DECOMP_BROKEN, 7);
constexpr int32_t DECOMP_ERR_HEADER_CRC = DecompCode(DECOMP_BROKEN, 8);
constexpr int32_t DECOMP_ERR_LENGTH_RUN = DecompCode(DECOMP_BROKEN, 9);
constexpr int32_t DECOMP_ERR_CODE = DecompCode(DECOMP_BROKEN, 10);
constexpr int32_t DECOMP_ERR_LENGTHS_PAST_HEADER = DecompCode(DECOMP_BROKEN, 11);
constexpr int32_t DECOMP_ERR_TABLE_ARGUMENT = DecompCode(DECOMP_BAD_ARGUMENT, 2);
constexpr int32_t DECOMP_ERR_NO_STREAM = DecompCode(DECOMP_BAD_ARGUMENT, 3);
constexpr int32_t DECOMP_ERR_NO_MEMORY_HEADER = DecompCode(DECOMP_NO_MEMORY, 1);
constexpr int32_t DECOMP_ERR_NO_MEMORY_SCRATCH = DecompCode(DECOMP_NO_MEMORY, 2);
constexpr int32_t DECOMP_ERR_NO_MEMORY_FILE = DecompCode(DECOMP_NO_MEMORY, 3);

// Decode blocks
constexpr int32_t DECODE_ERR_NO_SLOT = DecompCode(DECOMP_BAD_ARGUMENT, 16);
constexpr int32_t DECODE_ERR_NO_BLOCK = DecompCode(DECOMP_BAD_ARGUMENT, 17);
constexpr int32_t DECODE_ERR_NO_FILE = DecompCode(DECOMP_BAD_ARGUMENT, 18);
constexpr int32_t DECODE_ERR_INDEX = DecompCode(DECOMP_BAD_ARGUMENT, 19);
constexpr int32_t DECODE_ERR_NO_OUTPUT = DecompCode(DECOMP_BAD_ARGUMENT, 20);
constexpr int32_t DECODE_ERR_LENGTH = DecompCode(DECOMP_BAD_ARGUMENT, 21);
constexpr int32_t DECODE_ERR_NO_MEMORY = DecompCode(DECOMP_NO_MEMORY, 16);
constexpr int32_t DECODE_ERR_SEEK = DecompCode(DECOMP_READ_ERROR, 16);
constexpr int32_t DECODE_ERR_READ = DecompCode(DECOMP_READ_ERROR, 17);
constexpr int32_t DECODE_ERR_INPUT_LENGTH = DecompCode(DECOMP_BROKEN, 16);
constexpr int32_t DECODE_ERR_COPY_SOURCE = DecompCode(DECOMP_BROKEN, 17);
constexpr int32_t DECODE_ERR_PAST_INPUT = DecompCode(DECOMP_BROKEN, 18);

constexpr uint32_t DECOMP_FILE_MAGIC = 0x5abc947f;
constexpr uint32_t DECODE_BLOCK_MAGIC = 0x79a3f29d;
constexpr uint32_t DECOMP_FORMAT_TAG = 0x004001F5;
constexpr int32_t DECOMP_FIXED_BYTES = 80;    // banner and field record
constexpr int32_t DECOMP_DISTANCES = 24;
constexpr int32_t DECOMP_SYMBOLS = 1024;      // 256 literals, 24 distances x 32 length codes
constexpr int32_t DECOMP_TABLE_BITS = 13;     // first-level width of a file's decode table
constexpr int32_t DECOMP_LENGTH_TABLE_BITS = 8;
constexpr int32_t DECODE_INPUT_SIZE = 8192;   // largest compressed block a decode block holds
constexpr int32_t DECODE_INPUT_SLACK = 8;     // zeroed bytes after the input area
constexpr int32_t DECODE_OUTPUT_SLACK = 15;   // bytes an output area needs beyond its block

// The 64-byte banner that opens every compressed table file.
extern const uint8_t decomp_banner[64];

// Bytes allocated for DecompFile records and decode blocks.
extern int32_t egtb_ram_used;

// Reads a bit string most significant bit first. `window` holds the unconsumed bits at its top,
// `bit_count` is the number of valid bits less 16. Loads never pass `limit`; one that would sets
// `overrun` and loads zero bits instead.
struct DecompBitReader {
  uint32_t window;
  int32_t bit_count;
  const uint8_t* next_byte;
  const uint8_t* limit;
  int32_t overrun;
};

// Built by DecompOpen; read-only afterwards, shared by every thread. One allocation, freed with
// free(): the anchor and delta arrays follow the fixed part.
struct DecompFile {
  int16_t decode_table[(1 << DECOMP_TABLE_BITS) + 2 * DECOMP_SYMBOLS];
  int32_t distances[DECOMP_DISTANCES];  // negated: output position + entry = copy source
  int32_t block_size;
  int32_t last_block_length;
  int32_t block_count;
  int64_t* block_anchors;   // [block_count / 16 + 2]
  uint32_t* block_deltas;   // [block_count + 1]
  uint32_t magic;
};

// Decoder state of one block, followed in the same allocation by its input area of
// DECODE_INPUT_SIZE bytes and DECODE_INPUT_SLACK zeroed bytes. Freed with free().
struct DecodeBlock {
  uint8_t* output_area;
  int32_t block_length;
  int32_t input_length;     // compressed bytes of the block last read
  uint8_t* input_area;
  uint8_t* out_pos;
  const uint8_t* copy_src;
  int32_t copy_left;
  int32_t status;           // non-zero once the block read last was found broken
  DecompBitReader reader;
  uint32_t magic;
};

// The header CRC: its table and the flag that it was built.
extern uint32_t crc32_table[256];
extern bool crc32_table_built;

void Crc32Init();
uint32_t Crc32Update(const uint8_t* bytes, size_t length);

// The bit reader, inline because the block decoder's loop runs on it.
inline void DecompStartReader(DecompBitReader* reader, const uint8_t* position,
                              const uint8_t* limit) {
  reader->overrun = limit - position < 4;
  reader->window = reader->overrun ? 0
                                   : uint32_t(position[0]) << 24 | uint32_t(position[1]) << 16 |
                                         uint32_t(position[2]) << 8 | uint32_t(position[3]);
  reader->bit_count = 16;
  reader->next_byte = reader->overrun ? position : position + 4;
  reader->limit = limit;
}

inline void DecompSkipBits(DecompBitReader* reader, int32_t k) {
  reader->window <<= k;
  reader->bit_count -= k;
  if (reader->bit_count <= 0) {
    if (reader->limit - reader->next_byte < 2) {
      reader->overrun = 1;
    } else {
      uint32_t two = uint32_t(reader->next_byte[0]) << 8 | reader->next_byte[1];
      reader->window |= two << -reader->bit_count;
      reader->next_byte += 2;
    }
    reader->bit_count += 16;
  }
}

// Takes k bits, 0 to 32 (more than 16 in two steps), as an unsigned number.
inline uint32_t DecompTakeBits(DecompBitReader* reader, int32_t k) {
  if (k > 16) {
    uint32_t high = DecompTakeBits(reader, 16);
    return high << (k - 16) | DecompTakeBits(reader, k - 16);
  }
  uint32_t value = k ? reader->window >> (32 - k) : 0;
  DecompSkipBits(reader, k);
  return value;
}

// Bits taken since `base`, the byte the reader started at or before.
inline int64_t DecompBitsConsumed(const DecompBitReader* reader, const uint8_t* base) {
  return int64_t(reader->next_byte - base) * 8 - (reader->bit_count + 16);
}

// One symbol through a decode table with a first level of F bits.
inline int32_t DecompDecodeSymbol(DecompBitReader* reader, const int16_t* table, int32_t F) {
  int32_t e = table[reader->window >> (32 - F)];
  if (e >= 0) {
    DecompSkipBits(reader, e & 31);
    return e >> 5;
  }
  DecompSkipBits(reader, F);
  do {
    e = table[-e + int32_t(reader->window >> 31)];
    DecompSkipBits(reader, 1);
  } while (e < 0);
  return e;
}

// Reads `count` code lengths (1024 in the coded form, at most 128 in the plain form).
int32_t DecompReadCodeLengths(DecompBitReader* reader, uint8_t* lengths, int32_t count);
// Builds the decode table (2^F first-level entries, then 2 * count tree entries) of a complete
// canonical code; refuses any other set of lengths.
int32_t DecompBuildDecodeTable(int16_t* table, const uint8_t* lengths, int32_t count, int32_t F);

// Reads and checks the header of the compressed file at the stream's position. On success *slot
// holds the new record (counted in egtb_ram_used) and the stream stands after the header.
int32_t DecompOpen(DecompFile** slot, FILE* file);
// The file offset of block i, 0 <= i <= block_count (block_count gives the end of the data);
// -1 for any other i.
int64_t DecompBlockOffset(const DecompFile* file, uint32_t i);

// Allocates one decode block (counted in egtb_ram_used), without an output area.
int32_t DecodeBlockCreate(DecodeBlock** slot);
// Binds the block to an output area of at least its block's length + DECODE_OUTPUT_SLACK bytes.
int32_t DecodeBlockInit(DecodeBlock* block, uint8_t* output_area);
// Loads block `index` of the file; a block stored raw is complete in the output area at once.
int32_t DecompReadBlock(DecodeBlock* block, const DecompFile* file, FILE* stream, uint32_t index);
// Makes the first `length` bytes (1 to block_length) of the loaded block final in the output
// area; later calls with larger lengths go on where the last one stopped.
int32_t DecompDecodeBlock(DecodeBlock* block, const DecompFile* file, int32_t length);
// The decoding loop behind DecompDecodeBlock: decodes up to `end`, writing at most
// DECODE_OUTPUT_SLACK bytes past it. An end outside the loaded block is refused.
int32_t DecompExpand(const DecompFile* file, DecodeBlock* block, uint8_t* end);
