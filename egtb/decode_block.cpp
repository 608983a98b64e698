// The block decoder: loads one block of a compressed table file into a decode block and expands
// it into an output area, in one call or in several of growing length.
#include <cstdlib>
#include <cstring>

#include "egtb/decompress.h"

// The reader's limit lies 4 bytes past the compressed bytes.
static_assert(DECODE_INPUT_SLACK >= 4, "input area slack");

int32_t DecodeBlockCreate(DecodeBlock** slot) {
  if (!slot) return DECODE_ERR_NO_SLOT;
  *slot = nullptr;
  const size_t size = sizeof(DecodeBlock) + DECODE_INPUT_SIZE + DECODE_INPUT_SLACK;
  DecodeBlock* block = static_cast<DecodeBlock*>(calloc(1, size));
  if (!block) return DECODE_ERR_NO_MEMORY;
  egtb_ram_used += int32_t(size);
  DecodeBlockInit(block, nullptr);
  *slot = block;
  return DECOMP_OK;
}

int32_t DecodeBlockInit(DecodeBlock* block, uint8_t* output_area) {
  if (!block) return DECODE_ERR_NO_BLOCK;
  block->output_area = output_area;
  block->input_area = reinterpret_cast<uint8_t*>(block + 1);
  block->out_pos = output_area;
  block->block_length = 0;
  block->input_length = 0;
  block->copy_src = nullptr;
  block->copy_left = 0;
  block->status = 0;
  block->magic = DECODE_BLOCK_MAGIC;
  return DECOMP_OK;
}

static int32_t CheckBlockAndFile(const DecodeBlock* block, const DecompFile* file) {
  if (!block || block->magic != DECODE_BLOCK_MAGIC) return DECODE_ERR_NO_BLOCK;
  if (!file || file->magic != DECOMP_FILE_MAGIC) return DECODE_ERR_NO_FILE;
  return DECOMP_OK;
}

// A failed read leaves the block refusing to decode until the next read.
static int32_t FailRead(DecodeBlock* block, int32_t code) {
  block->status = code;
  block->block_length = 0;
  return code;
}

int32_t DecompReadBlock(DecodeBlock* block, const DecompFile* file, FILE* stream, uint32_t index) {
  int32_t code = CheckBlockAndFile(block, file);
  if (code) return code;
  if (!block->output_area) return DECODE_ERR_NO_OUTPUT;
  if (!stream) return DECODE_ERR_NO_FILE;
  if (index >= uint32_t(file->block_count)) return DECODE_ERR_INDEX;

  block->status = 0;
  block->copy_left = 0;
  block->out_pos = block->output_area;
  block->block_length =
      index == uint32_t(file->block_count) - 1 ? file->last_block_length : file->block_size;
  const int64_t start = DecompBlockOffset(file, index);
  const int64_t length = DecompBlockOffset(file, index + 1) - start;
  if (length < 1 || length > DECODE_INPUT_SIZE) return FailRead(block, DECODE_ERR_INPUT_LENGTH);
  if (fseek(stream, long(start), SEEK_SET) != 0) return FailRead(block, DECODE_ERR_SEEK);
  if (fread(block->input_area, 1, size_t(length), stream) != size_t(length))
    return FailRead(block, DECODE_ERR_READ);
  block->input_length = int32_t(length);

  // A block that did not shrink is stored as it is.
  if (length == block->block_length) {
    memcpy(block->output_area, block->input_area, size_t(length));
    block->out_pos = block->output_area + length;
  }
  return DECOMP_OK;
}

int32_t DecompDecodeBlock(DecodeBlock* block, const DecompFile* file, int32_t length) {
  int32_t code = CheckBlockAndFile(block, file);
  if (code) return code;
  if (block->status) return block->status;
  if (length < 1 || length > block->block_length) return DECODE_ERR_LENGTH;
  return DecompExpand(file, block, block->output_area + length);
}

// Copies `length` bytes forward from `src`, byte by byte in effect, so that a source closer than
// the length repeats itself. Whole chunks may write up to 15 bytes past out + length.
static inline void CopyForward(uint8_t* out, const uint8_t* src, int32_t length) {
  const ptrdiff_t distance = out - src;
  if (distance >= 16) {
    for (int32_t i = 0; i < length; i += 16) memcpy(out + i, src + i, 16);
  } else if (distance >= 8) {
    for (int32_t i = 0; i < length; i += 8) memcpy(out + i, src + i, 8);
  } else if (distance == 1) {
    memset(out, *src, size_t(length));
  } else {
    for (int32_t i = 0; i < length; i++) out[i] = src[i];
  }
}

// Writes a copy; one longer than 16 bytes that would pass `end` stops there and is kept in the
// block to go on at the next call.
static inline uint8_t* WriteCopy(DecodeBlock* block, uint8_t* out, const uint8_t* src,
                                 int32_t length, uint8_t* end) {
  if (length > 16 && length > end - out) {
    const int32_t now = int32_t(end - out);
    block->copy_left = length - now;
    block->copy_src = src + now;
    length = now;
  }
  CopyForward(out, src, length);
  return out + length;
}

int32_t DecompExpand(const DecompFile* file, DecodeBlock* block, uint8_t* end) {
  int32_t check = CheckBlockAndFile(block, file);
  if (check) return check;
  if (block->status) return block->status;
  if (end < block->output_area || end > block->output_area + block->block_length)
    return DECODE_ERR_LENGTH;
  uint8_t* out = block->out_pos;
  if (out >= end) return DECOMP_OK;
  uint8_t* const base = block->output_area;
  const uint8_t* const input = block->input_area;

  DecompBitReader reader;
  if (out == base) {
    DecompStartReader(&reader, input, input + block->input_length + 4);
    block->copy_left = 0;
  } else {
    reader = block->reader;
    if (block->copy_left > 0) {
      const int32_t left = block->copy_left;
      block->copy_left = 0;
      out = WriteCopy(block, out, block->copy_src, left, end);
    }
  }

  const int16_t* const table = file->decode_table;
  const int32_t* const distances = file->distances;
  int32_t code = DECOMP_OK;
  while (out < end) {
    const int32_t s = DecompDecodeSymbol(&reader, table, DECOMP_TABLE_BITS);
    if (s < 256) {
      *out++ = uint8_t(s);
      continue;
    }
    // The source must lie in what this block has written so far.
    const int32_t negated = distances[(s - 256) >> 5];
    if (uint32_t(-negated - 1) >= uint32_t(out - base)) {
      code = DECODE_ERR_COPY_SOURCE;
      break;
    }
    const uint8_t* const src = out + negated;
    const int32_t length_code = s & 31;
    // Copies of up to 15 bytes from at least 16 back: one 16-byte move. The surplus lies at or
    // after the new output position, at most 15 bytes past the end.
    if (length_code <= 14 && negated <= -16) {
      memcpy(out, src, 16);
      out += length_code + 1;
      continue;
    }
    if (length_code <= 3) {
      for (int32_t i = 0; i < 4; i++) out[i] = src[i];
      out += length_code + 1;
      continue;
    }
    int32_t length = length_code + 1;
    if (length_code >= 15) {
      const int32_t k = length_code - 14;
      length = (1 << k) + 14 + int32_t(DecompTakeBits(&reader, k));
    }
    out = WriteCopy(block, out, src, length, end);
  }

  if (!code && (reader.overrun ||
                DecompBitsConsumed(&reader, input) > int64_t(block->input_length) * 8))
    code = DECODE_ERR_PAST_INPUT;
  block->out_pos = out;
  block->reader = reader;
  block->status = code;
  return code;
}
