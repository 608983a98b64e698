// A writer of compressed table files for the tests, the fuzz seeds and the benchmark, written
// from the file format alone: a greedy parse over the file's 24 distances, one length-limited
// Huffman code per file with canonical codes assigned as DEFLATE does, blocks stored as they
// are when coding would not shrink them, and the header with its bitwise CRC. It shares no code
// with the reader.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <queue>
#include <random>
#include <vector>

#include "egtb/decompress.h"

// Bits, most significant first, one at a time.
struct EncBitWriter {
  std::vector<uint8_t> bytes;
  uint32_t pending = 0;
  int pending_bits = 0;

  void Put(uint64_t value, int count) {
    for (int i = count - 1; i >= 0; i--) {
      pending = pending << 1 | uint32_t((value >> i) & 1);
      if (++pending_bits == 8) {
        bytes.push_back(uint8_t(pending));
        pending = 0;
        pending_bits = 0;
      }
    }
  }
  uint64_t BitCount() const { return uint64_t(bytes.size()) * 8 + uint64_t(pending_bits); }
  std::vector<uint8_t> Finish() {
    if (pending_bits) Put(0, 8 - pending_bits);
    return bytes;
  }
};

inline uint32_t EncCrc(const uint8_t* bytes, size_t length) {
  uint32_t c = 0;
  for (size_t i = 0; i < length; i++) {
    c ^= bytes[i];
    for (int bit = 0; bit < 8; bit++) c = (c & 1) ? c >> 1 : (c >> 1) ^ 0xEDB88320u;
  }
  return c;
}

inline void EncPutBigEndian32(uint8_t* p, uint32_t value) {
  p[0] = uint8_t(value >> 24);
  p[1] = uint8_t(value >> 16);
  p[2] = uint8_t(value >> 8);
  p[3] = uint8_t(value);
}

// Huffman code lengths of at most max_length bits; frequencies are halved until the tree fits.
inline std::vector<uint8_t> EncHuffmanLengths(std::vector<uint64_t> freq, int max_length) {
  const int count = int(freq.size());
  std::vector<uint8_t> lengths(size_t(count), 0);
  int used = 0, last = 0;
  for (int s = 0; s < count; s++)
    if (freq[s]) used++, last = s;
  if (used == 0) return lengths;
  if (used == 1) {
    lengths[size_t(last)] = 1;
    return lengths;
  }
  for (;;) {
    // Nodes 0..count-1 are symbols; parents follow.
    std::vector<int> parent(size_t(2 * count), -1);
    using Item = std::pair<uint64_t, int>;
    std::priority_queue<Item, std::vector<Item>, std::greater<Item>> queue;
    for (int s = 0; s < count; s++)
      if (freq[s]) queue.push({freq[s], s});
    int next = count;
    while (queue.size() > 1) {
      Item a = queue.top();
      queue.pop();
      Item b = queue.top();
      queue.pop();
      parent[size_t(a.second)] = parent[size_t(b.second)] = next;
      queue.push({a.first + b.first, next++});
    }
    int longest = 0;
    for (int s = 0; s < count; s++) {
      if (!freq[s]) continue;
      int depth = 0;
      for (int node = s; parent[size_t(node)] >= 0; node = parent[size_t(node)]) depth++;
      lengths[size_t(s)] = uint8_t(depth);
      longest = std::max(longest, depth);
    }
    if (longest <= max_length) return lengths;
    for (auto& f : freq)
      if (f) f = std::max<uint64_t>(1, f / 2);
  }
}

// A canonical code: codes of one length are consecutive in symbol order, and shorter codes
// come first. A code of one symbol is written with no bits.
struct EncCode {
  std::vector<uint8_t> lengths;
  std::vector<uint32_t> codes;
  int used = 0;

  explicit EncCode(std::vector<uint8_t> code_lengths) : lengths(std::move(code_lengths)) {
    codes.assign(lengths.size(), 0);
    uint32_t per_length[33] = {};
    for (uint8_t l : lengths)
      if (l) per_length[l]++, used++;
    uint32_t next_code[33] = {};
    uint32_t code = 0;
    for (int bits = 1; bits <= 32; bits++) {
      code = (code + per_length[bits - 1]) << 1;
      next_code[bits] = code;
    }
    for (size_t s = 0; s < lengths.size(); s++)
      if (lengths[s]) codes[s] = next_code[lengths[s]]++;
  }
  void Emit(EncBitWriter& out, int symbol) const {
    if (used > 1) out.Put(codes[size_t(symbol)], lengths[size_t(symbol)]);
  }
};

// The plain form of a code-length list (at most 128 lengths).
inline void EncWritePlainLengths(EncBitWriter& out, const uint8_t* lengths, int count) {
  uint8_t widest = *std::max_element(lengths, lengths + count);
  if (widest == 0) {
    out.Put(1, 1);
    return;
  }
  int width = 0;
  while ((1 << width) <= widest) width++;
  out.Put(0, 1);
  out.Put(uint64_t(width), 5);
  for (int i = 0; i < count;) {
    out.Put(lengths[i], width);
    if (lengths[i++] == 0) {
      int zeros = 0;
      while (zeros < 15 && i + zeros < count && lengths[i + zeros] == 0) zeros++;
      out.Put(uint64_t(zeros), 4);
      i += zeros;
    }
  }
}

// The coded form of the 1024 code lengths: code A carries a length or starts a run of one
// length, code B the size of the run (2 to 33 directly, larger with extra bits).
inline void EncWriteCodedLengths(EncBitWriter& out, const std::vector<uint8_t>& lengths) {
  if (*std::max_element(lengths.begin(), lengths.end()) == 0) {
    out.Put(1, 1);
    return;
  }
  struct Token { int a, b, extra_bits; uint32_t extra; };
  std::vector<Token> tokens;
  std::vector<uint64_t> freq_a(64, 0), freq_b(64, 0);
  for (size_t i = 0; i < lengths.size();) {
    size_t run = 1;
    while (i + run < lengths.size() && lengths[i + run] == lengths[i]) run++;
    if (run < 2) {
      tokens.push_back({lengths[i], -1, 0, 0});
      freq_a[lengths[i]]++;
      i++;
      continue;
    }
    Token t{32 + lengths[i], 0, 0, 0};
    if (run <= 33) {
      t.b = int(run) - 2;
    } else {
      int k = 0;
      while ((size_t(2) << k) <= run - 33) k++;
      t.b = 32 + k;
      t.extra_bits = k;
      t.extra = uint32_t(run - 33 - (size_t(1) << k));
    }
    tokens.push_back(t);
    freq_a[size_t(t.a)]++;
    freq_b[size_t(t.b)]++;
    i += run;
  }
  std::vector<uint8_t> both = EncHuffmanLengths(freq_a, 15);
  std::vector<uint8_t> lengths_b = EncHuffmanLengths(freq_b, 15);
  both.insert(both.end(), lengths_b.begin(), lengths_b.end());
  out.Put(0, 1);
  EncWritePlainLengths(out, both.data(), 128);
  EncCode code_a(std::vector<uint8_t>(both.begin(), both.begin() + 64));
  EncCode code_b(std::vector<uint8_t>(both.begin() + 64, both.end()));
  for (const Token& t : tokens) {
    code_a.Emit(out, t.a);
    if (t.b < 0) continue;
    code_b.Emit(out, t.b);
    out.Put(t.extra, t.extra_bits);
  }
}

// Everything a header says. A compressed length equal to the block size is written as 0.
struct EncHeader {
  int block_bits = 13;
  int distance_count = DECOMP_DISTANCES;
  uint32_t format_tag = DECOMP_FORMAT_TAG;
  std::vector<uint32_t> compressed_lengths;  // one per block
  uint32_t last_length = 0;                  // uncompressed length of the last block
  std::vector<uint32_t> distances = std::vector<uint32_t>(24, 1);
  std::vector<uint32_t> checks;              // two per block, or empty for zeros
  std::vector<uint8_t> code_lengths = std::vector<uint8_t>(1024, 0);
  std::vector<uint8_t> length_stream;        // used instead of code_lengths when not empty
  uint32_t header_length = 0;                // 0: as short as the contents allow
};

inline std::vector<uint8_t> EncWriteHeader(const EncHeader& h) {
  const uint32_t n = uint32_t(h.compressed_lengths.size());
  const uint32_t block_size = uint32_t(1) << h.block_bits;
  EncBitWriter fields;
  for (uint32_t v : h.compressed_lengths) fields.Put(v == block_size ? 0 : v, h.block_bits);
  fields.Put(h.last_length == block_size ? 0 : h.last_length, h.block_bits);
  for (uint32_t d : h.distances) fields.Put(d, h.block_bits);
  std::vector<uint8_t> field_bytes = fields.Finish();
  std::vector<uint8_t> length_bytes = h.length_stream;
  if (length_bytes.empty()) {
    EncBitWriter w;
    EncWriteCodedLengths(w, h.code_lengths);
    length_bytes = w.Finish();
  }

  std::vector<uint8_t> out(80 + 8 * size_t(n), 0);
  memcpy(out.data(), decomp_banner, 64);
  out[70] = uint8_t(h.block_bits);
  out[71] = uint8_t(h.distance_count);
  EncPutBigEndian32(&out[72], n);
  EncPutBigEndian32(&out[76], h.format_tag);
  for (size_t i = 0; i < h.checks.size() && i < 2 * size_t(n); i++)
    EncPutBigEndian32(&out[80 + 4 * i], h.checks[i]);
  out.insert(out.end(), field_bytes.begin(), field_bytes.end());
  out.insert(out.end(), length_bytes.begin(), length_bytes.end());
  size_t total = std::max<size_t>(out.size() + 4, h.header_length);
  out.resize(total - 4, 0);
  EncPutBigEndian32(&out[64], uint32_t(total));
  out.resize(total);
  EncPutBigEndian32(&out[total - 4], EncCrc(out.data(), total - 4));
  return out;
}

// Recomputes the CRC after a header has been changed by hand.
inline void EncFixHeaderCrc(std::vector<uint8_t>& file) {
  uint32_t length = uint32_t(file[64]) << 24 | uint32_t(file[65]) << 16 |
                    uint32_t(file[66]) << 8 | file[67];
  EncPutBigEndian32(&file[length - 4], EncCrc(file.data(), length - 4));
}

// A header over the given compressed blocks, followed by them.
inline std::vector<uint8_t> EncWriteFile(EncHeader h, const std::vector<std::vector<uint8_t>>& blocks) {
  h.compressed_lengths.clear();
  for (const auto& b : blocks) h.compressed_lengths.push_back(uint32_t(b.size()));
  std::vector<uint8_t> file = EncWriteHeader(h);
  for (const auto& b : blocks) file.insert(file.end(), b.begin(), b.end());
  return file;
}

// Symbols of the file code: literals 0-255; copies 256 + 32 j + length code.
struct EncToken { int symbol, extra_bits; uint32_t extra; };

inline EncToken EncCopyToken(int j, uint32_t length) {
  if (length <= 15) return {256 + 32 * j + int(length) - 1, 0, 0};
  int k = 1;
  while ((uint32_t(1) << (k + 1)) + 14 <= length) k++;
  return {256 + 32 * j + 14 + k, k, length - (uint32_t(1) << k) - 14};
}

struct EncOptions {
  int block_bits = 13;
  std::vector<uint32_t> distances = {1,  2,  3,   4,   5,   6,   7,    8,    12,   16,   24,   32,
                                     48, 64, 128, 256, 512, 768, 1024, 2048, 3072, 4096, 6144, 8000};
  uint32_t min_match = 2;   // shorter matches are written as literals
  int max_code_length = 24;
};

struct EncFile {
  std::vector<uint8_t> bytes;
  uint32_t header_length = 0;
  std::vector<uint32_t> compressed_lengths;
  std::vector<uint8_t> code_lengths;
  int raw_blocks = 0;
  int longest_code = 0;
  std::vector<uint64_t> symbol_counts;
};

// Greedy parse of one block: at each position the longest match over the distances.
inline std::vector<EncToken> EncParseBlock(const uint8_t* block, uint32_t size,
                                           const EncOptions& o) {
  std::vector<EncToken> tokens;
  const uint32_t longest_copy = (uint32_t(1) << 18) + 13;
  for (uint32_t pos = 0; pos < size;) {
    uint32_t best = 0;
    int best_j = 0;
    for (int j = 0; j < 24; j++) {
      uint32_t d = o.distances[size_t(j)];
      if (d == 0 || d > pos) continue;
      uint32_t m = 0;
      while (pos + m < size && m < longest_copy && block[pos + m] == block[pos + m - d]) m++;
      if (m > best) best = m, best_j = j;
    }
    if (best >= o.min_match && best > 0) {
      tokens.push_back(EncCopyToken(best_j, best));
      pos += best;
    } else {
      tokens.push_back({block[pos], 0, 0});
      pos++;
    }
  }
  return tokens;
}

inline EncFile EncCompress(const std::vector<uint8_t>& data, const EncOptions& o = EncOptions()) {
  const uint32_t block_size = uint32_t(1) << o.block_bits;
  const uint32_t n = uint32_t((data.size() + block_size - 1) / block_size);
  std::vector<std::vector<EncToken>> parsed;
  std::vector<uint64_t> freq(1024, 0);
  for (uint32_t i = 0; i < n; i++) {
    uint32_t size = std::min<uint32_t>(block_size, uint32_t(data.size() - size_t(i) * block_size));
    parsed.push_back(EncParseBlock(&data[size_t(i) * block_size], size, o));
    for (const EncToken& t : parsed.back()) freq[size_t(t.symbol)]++;
  }
  EncFile file;
  file.symbol_counts = freq;
  file.code_lengths = EncHuffmanLengths(freq, o.max_code_length);
  EncCode code(file.code_lengths);
  for (uint8_t l : file.code_lengths) file.longest_code = std::max(file.longest_code, int(l));

  EncHeader h;
  h.block_bits = o.block_bits;
  h.distances = o.distances;
  h.code_lengths = file.code_lengths;
  std::vector<uint8_t> body;
  for (uint32_t i = 0; i < n; i++) {
    const uint8_t* block = &data[size_t(i) * block_size];
    uint32_t size = std::min<uint32_t>(block_size, uint32_t(data.size() - size_t(i) * block_size));
    EncBitWriter w;
    for (const EncToken& t : parsed[i]) {
      code.Emit(w, t.symbol);
      w.Put(t.extra, t.extra_bits);
    }
    std::vector<uint8_t> coded = w.Finish();
    if (coded.size() >= size) {
      coded.assign(block, block + size);
      file.raw_blocks++;
    }
    h.compressed_lengths.push_back(uint32_t(coded.size()));
    h.checks.push_back(EncCrc(block, size));
    h.checks.push_back(EncCrc(coded.data(), coded.size()));
    body.insert(body.end(), coded.begin(), coded.end());
    h.last_length = size;
  }
  file.bytes = EncWriteHeader(h);
  file.header_length = uint32_t(file.bytes.size());
  file.compressed_lengths = h.compressed_lengths;
  file.bytes.insert(file.bytes.end(), body.begin(), body.end());
  return file;
}

// Entries shaped like a one-byte table of two kings and two men: the index counts the pairs of
// king squares that do not touch (most significant), then the rook's square, then the other
// man's (fastest). Men on occupied squares are not covered (127); the rest are draws, or wins and
// losses whose distance follows the men's distances.
inline std::vector<uint8_t> EncTableLikeData(size_t size) {
  auto apart = [](int a, int b) {
    return std::max(std::abs(a % 8 - b % 8), std::abs(a / 8 - b / 8));
  };
  std::vector<std::pair<int, int>> kings;
  for (int white_king = 0; white_king < 64; white_king++)
    for (int black_king = 0; black_king < 64; black_king++)
      if (apart(white_king, black_king) >= 2) kings.push_back({white_king, black_king});
  std::vector<uint8_t> data(size);
  for (size_t i = 0; i < size; i++) {
    const int man = int(i % 64), rook = int(i / 64 % 64);
    const auto [white_king, black_king] = kings[i / 4096 % kings.size()];
    int8_t v;
    if (man == rook || man == black_king || man == white_king || rook == black_king ||
        rook == white_king) {
      v = 127;
    } else if (apart(man, black_king) <= 1 && apart(man, white_king) > 1) {
      v = 0;
    } else {
      int moves = 1 + (apart(rook, black_king) * 3 + apart(white_king, black_king) +
                       (black_king / 8 == 0 || black_king / 8 == 7 ? 0 : 4)) % 29;
      v = int8_t((man + rook) % 11 == 0 ? -moves : moves);
    }
    data[i] = uint8_t(v);
  }
  return data;
}

// An anonymous temporary file holding the bytes, standing at its start.
inline FILE* EncTempFile(const std::vector<uint8_t>& bytes) {
  FILE* f = tmpfile();
  if (!f) return nullptr;
  if (!bytes.empty() && fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) {
    fclose(f);
    return nullptr;
  }
  rewind(f);
  return f;
}
