// Table files of the solved three-man tables, for the tests, the benchmark and the generator the
// end-to-end tests run: each solved position stored at the index that the tests' own index rule
// gives it, every index no legal position takes holding 127; written plain (one signed byte per
// entry, no header) or compressed by the tests' encoder.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "tests/support/decomp_encoder.h"
#include "tests/support/tb_solver.h"
#include "tests/unit/egtb_reference.h"

namespace tb_files {

struct Table {
  const char* name;
  int row;
  tb_solver::Man man;
  const tb_solver::Solved* solved;
  std::vector<uint8_t> bytes[2];   // the file contents, White and Black to move
  std::vector<uint32_t> index;     // the file index of each solver position (legal ones)
};

// The entries of a row and side, from the catalogue's sizes (the file format fixes them).
inline uint64_t Entries(int row, int side) { return egtb_table[row].entries[side]; }

// Lays out one solved table; false (with the fault in `fault`) when two positions that share an
// index disagree or an index falls outside the entries.
inline bool LayOut(Table& table, std::string* fault) {
  const int kind = table.man == tb_solver::kQueen ? 4 : table.man == tb_solver::kRook ? 3 : 0;
  for (int side = 0; side < 2; side++)
    table.bytes[side].assign(size_t(Entries(table.row, side)), uint8_t(tb_solver::kNotLegal));
  table.index.assign(tb_solver::kPositions, 0);
  std::vector<egtb_ref::Man> men(3);
  for (int stm = 0; stm < 2; stm++)
    for (int wk = 0; wk < 64; wk++)
      for (int bk = 0; bk < 64; bk++)
        for (int sq = 0; sq < 64; sq++) {
          const int8_t b = table.solved->Byte(stm, wk, bk, sq);
          if (b == tb_solver::kNotLegal) continue;
          men[0] = {5, 0, wk};
          men[1] = {5, 1, bk};
          men[2] = {kind, 0, sq};
          const uint64_t i = egtb_ref::SmallRuleIndex(men, stm, 127);
          std::vector<uint8_t>& bytes = table.bytes[stm];
          if (i >= bytes.size() || (bytes[i] != uint8_t(tb_solver::kNotLegal) && bytes[i] != uint8_t(b))) {
            *fault = std::string(table.name) + " index " + std::to_string(i) + " side " +
                     std::to_string(stm);
            return false;
          }
          bytes[i] = uint8_t(b);
          table.index[size_t(tb_solver::At(stm, wk, bk, sq))] = uint32_t(i);
        }
  return true;
}

// The three tables laid out once per process.
struct Tables {
  Table kqk{"kqk", 5, tb_solver::kQueen, nullptr, {}, {}};
  Table krk{"krk", 4, tb_solver::kRook, nullptr, {}, {}};
  Table kpk{"kpk", 1, tb_solver::kPawn, nullptr, {}, {}};
  std::string fault;
  Table* all[3] = {&kqk, &krk, &kpk};
};

inline const Tables& LaidOut() {
  static const Tables* tables = [] {
    Tables* t = new Tables;
    const tb_solver::ThreeMan& solved = tb_solver::SolvedTables();
    t->kqk.solved = &solved.kqk;
    t->krk.solved = &solved.krk;
    t->kpk.solved = &solved.kpk;
    for (Table* table : t->all)
      if (t->fault.empty()) LayOut(*table, &t->fault);
    return t;
  }();
  return *tables;
}

inline bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool good = bytes.empty() || fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return fclose(f) == 0 && good;
}

inline std::vector<uint8_t> Compressed(const std::vector<uint8_t>& bytes) {
  return EncCompress(bytes).bytes;
}

// Writes the six files of the three tables into the directory: "kqk.nbw" and the like, or the
// compressed "kqk.nbw.emd" and the like.
inline bool WriteAll(const std::string& directory, bool compressed) {
  const Tables& tables = LaidOut();
  if (!tables.fault.empty()) return false;
  for (const Table* table : tables.all) {
    for (int side = 0; side < 2; side++) {
      std::string path = directory + "/" + table->name + (side ? ".nbb" : ".nbw");
      if (compressed) path += ".emd";
      if (!WriteBytes(path, compressed ? Compressed(table->bytes[side]) : table->bytes[side]))
        return false;
    }
  }
  return true;
}

// A position of the solver as FEN: White has the man; the side to move as given.
inline std::string Fen(tb_solver::Man man, int stm, int wk, int bk, int sq) {
  char board[64];
  for (char& c : board) c = 0;
  board[wk] = 'K';
  board[bk] = 'k';
  board[sq] = man == tb_solver::kQueen ? 'Q' : man == tb_solver::kRook ? 'R' : 'P';
  std::string fen;
  for (int rank = 7; rank >= 0; rank--) {
    int empty = 0;
    for (int file = 0; file < 8; file++) {
      const char c = board[rank * 8 + file];
      if (!c) {
        empty++;
        continue;
      }
      if (empty) fen += char('0' + empty);
      empty = 0;
      fen += c;
    }
    if (empty) fen += char('0' + empty);
    if (rank) fen += '/';
  }
  return fen + (stm ? " b - -" : " w - -");
}

}  // namespace tb_files

namespace tb_files {

// A fresh directory under the system's temporary directory, removed with everything in it.
struct ScratchDir {
  std::string path;
  ScratchDir() {
    char name[] = "/tmp/tolvin-tb-XXXXXX";
    if (mkdtemp(name)) path = name;
  }
  ~ScratchDir() {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
  }
  std::string operator/(const std::string& name) const { return path + "/" + name; }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
};

}  // namespace tb_files

namespace tb_files {

// Synthetic contents of a table side: draws and wins and losses of up to 126 moves, never 127,
// different for every seed.
inline std::vector<uint8_t> Pattern(uint64_t size, uint32_t seed) {
  std::vector<uint8_t> bytes(size_t(size), 0);
  uint32_t x = seed * 2654435761u + 12345;
  for (size_t i = 0; i < bytes.size(); i++) {
    // Runs of one value, as real tables have, so that the encoder finds matches.
    if (i % 7 == 0) {
      x ^= x << 13, x ^= x >> 17, x ^= x << 5;
    }
    bytes[i] = uint8_t(int8_t(int32_t(x % 253) - 126));
  }
  return bytes;
}

// A file of `size` bytes that holds `bytes` at `offset` and zeros elsewhere (left unwritten, so
// that a file of several gigabytes takes no room).
inline bool WriteSparse(const std::string& path, uint64_t size, uint64_t offset,
                        const std::vector<uint8_t>& bytes) {
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return false;
  bool good = true;
  if (!bytes.empty()) {
    good = fseek(f, long(offset), SEEK_SET) == 0 &&
           fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  }
  good = fclose(f) == 0 && good;
  std::error_code error;
  if (good) std::filesystem::resize_file(path, size, error);
  return good && !error;
}

// The path a row and side's part was registered under, or "" when it is not registered.
inline std::string RegisteredPath(int row, int side, int part = 0) {
  const char* path = egtb_table[row].file_path[side][part].load();
  return path ? path : "";
}

// The row of a table name, 0 when there is none.
inline int Row(const char* name) {
  for (int row = 1; row <= EGTB_ROWS; row++)
    if (strcmp(egtb_table[row].table_name, name) == 0) return row;
  return 0;
}

}  // namespace tb_files
