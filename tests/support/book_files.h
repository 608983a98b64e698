// Book files for the tests, written and read from the layout alone (nothing of the program's own
// packers): 32768 little-endian u32 index slots (0xFFFFFFFF empty), the clusters in bucket order
// (u32 count, then 16-byte entries: u64 key low word first, u32 status, f32 learned value), and the
// u32 version word last. Keys of moves are formed from the engine's position keys by the rule
// itself: the top 16 bits of the key before the move, the low 48 of the key after it (complemented
// when Black moved).
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "tests/support/tb_files.h"

namespace book_files {

struct Entry {
  uint64_t key;
  uint32_t status;
  float learn;
};

inline void PutWord(std::vector<unsigned char>& out, uint32_t value) {
  for (int i = 0; i < 4; i++) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

inline uint32_t GetWord(const std::vector<unsigned char>& in, size_t at) {
  return uint32_t(in[at]) | uint32_t(in[at + 1]) << 8 | uint32_t(in[at + 2]) << 16 | uint32_t(in[at + 3]) << 24;
}

inline int Bucket(uint64_t key) { return static_cast<int>(key >> 49); }

// The bytes of a book holding the entries (grouped by bucket, each bucket's entries in the order
// given).
inline std::vector<unsigned char> Encode(const std::vector<Entry>& entries, uint32_t version = 0x170000) {
  std::map<int, std::vector<Entry>> clusters;
  for (const Entry& e : entries) clusters[Bucket(e.key)].push_back(e);
  std::vector<uint32_t> index(32768, 0xFFFFFFFFu);
  std::vector<unsigned char> body;
  uint32_t position = 4 * 32768;
  for (const auto& c : clusters) {
    index[c.first] = position + static_cast<uint32_t>(body.size());
    PutWord(body, static_cast<uint32_t>(c.second.size()));
    for (const Entry& e : c.second) {
      PutWord(body, static_cast<uint32_t>(e.key));
      PutWord(body, static_cast<uint32_t>(e.key >> 32));
      PutWord(body, e.status);
      uint32_t bits;
      memcpy(&bits, &e.learn, 4);
      PutWord(body, bits);
    }
  }
  std::vector<unsigned char> out;
  for (uint32_t slot : index) PutWord(out, slot);
  out.insert(out.end(), body.begin(), body.end());
  PutWord(out, version);
  return out;
}

// Every entry of a well-formed book with its file offset; empty for a file that is not one.
struct Located {
  Entry entry;
  size_t offset;
};
inline std::vector<Located> Decode(const std::vector<unsigned char>& in) {
  std::vector<Located> found;
  if (in.size() < 4 * 32768 + 4) return found;
  for (int bucket = 0; bucket < 32768; bucket++) {
    const uint32_t slot = GetWord(in, 4 * bucket);
    if (slot == 0xFFFFFFFFu) continue;
    const uint32_t count = GetWord(in, slot);
    for (uint32_t i = 0; i < count; i++) {
      const size_t at = slot + 4 + 16 * i;
      Entry e;
      e.key = uint64_t(GetWord(in, at)) | uint64_t(GetWord(in, at + 4)) << 32;
      e.status = GetWord(in, at + 8);
      const uint32_t bits = GetWord(in, at + 12);
      memcpy(&e.learn, &bits, 4);
      found.push_back({e, at});
    }
  }
  return found;
}

// A directory of its own for the files of one test program, removed with them at the end.
inline const std::string& TempDirectory() {
  static const tb_files::ScratchDir directory;
  return directory.path;
}

inline void WriteFile(const std::string& path, const std::vector<unsigned char>& bytes) {
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return;
  if (!bytes.empty()) fwrite(bytes.data(), 1, bytes.size(), f);
  fclose(f);
}

inline std::vector<unsigned char> ReadFile(const std::string& path) {
  std::vector<unsigned char> bytes;
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return bytes;
  unsigned char buffer[65536];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
  fclose(f);
  return bytes;
}

// The key of the move from the position of tree at ply (wtm to move), by the rule.
inline uint64_t MoveKey(search_block* tree, int ply, packed_move move, int wtm) {
  const uint64_t before = tree->position.hash_key;
  MakeMove(tree, ply, move, wtm);
  uint64_t after = tree->position.hash_key;
  UnmakeMove(tree, ply, move, wtm);
  if (!wtm) after = ~after;
  return (before & 0xFFFF000000000000ull) | (after & 0x0000FFFFFFFFFFFFull);
}

// The same for a move given as text.
inline uint64_t MoveKey(search_block* tree, int ply, const char* text, int wtm) {
  char copy[32];
  snprintf(copy, sizeof copy, "%s", text);
  return MoveKey(tree, ply, TextToMove(tree, copy, ply, wtm, 1), wtm);
}

inline uint32_t Status(uint32_t flags, uint32_t count) { return flags << 24 | count; }

}  // namespace book_files
