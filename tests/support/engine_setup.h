// Engine set-up shared by the tests: tables built once, block 0, fresh search blocks, FEN positions.
#pragma once

#include <cstring>
#include <string>
#include <vector>
#include <cstdlib>
#include <memory>

#include "engine/engine.h"

namespace testing_support {

inline search_block* Block() {
  static search_block* block = [] {
    BuildAllBitboardTables();
    search_block* b = AllocateBlockZero();
    SetupStartPosition(b);
    return b;
  }();
  return block;
}

// Sets block 0 to the FEN (fields split at blanks) and returns it.
inline search_block* SetFen(const std::string& fen) {
  search_block* tree = Block();
  static char storage[8][128];
  char* fields[8];
  int n = 0;
  size_t start = 0;
  while (n < 8 && start < fen.size()) {
    size_t end = fen.find(' ', start);
    if (end == std::string::npos) end = fen.size();
    if (end > start) {
      std::string word = fen.substr(start, end - start);
      strncpy(storage[n], word.c_str(), 127);
      storage[n][127] = 0;
      fields[n] = storage[n];
      n++;
    }
    start = end + 1;
  }
  SetPositionFromFen(tree, n, fields, 0);
  tree->ply_states[1] = tree->ply_states[0];
  return tree;
}

inline std::vector<packed_move> Pseudo(search_block* tree, int ply, int wtm) {
  packed_move list[kMaxMovesPerPosition];
  packed_move* end = GenerateCaptures(tree, ply, wtm, list);
  end = GenerateQuietMoves(tree, ply, wtm, end);
  return std::vector<packed_move>(list, end);
}

// The generated moves that leave the mover's king unattacked.
inline std::vector<packed_move> Legal(search_block* tree, int ply, int wtm) {
  packed_move list[kMaxMovesPerPosition];
  packed_move* end = GenerateCaptures(tree, ply, wtm, list);
  end = GenerateQuietMoves(tree, ply, wtm, end);
  std::vector<packed_move> legal;
  legal.reserve(end - list);
  for (const packed_move* m = list; m < end; m++) {
    MakeMove(tree, ply, *m, wtm);
    if (!InCheck(tree, wtm)) legal.push_back(*m);
    UnmakeMove(tree, ply, *m, wtm);
  }
  return legal;
}

inline packed_move Move(int from, int to, int piece, int captured = 0, int promote = 0) {
  return PackMove(from, to, piece, captured, promote);
}

inline int Sq(const char* name) { return (name[1] - '1') * 8 + (name[0] - 'a'); }

// Bitboard tables, block 0, both hash tables and the king-safety table, built once.
inline void PrepareEngine() {
  static bool done = false;
  if (done) return;
  done = true;
  BuildAllBitboardTables();
  SetupStartPosition(AllocateBlockZero());
  AllocateHashTables();
  ClearHashTables();
  BuildKingSafetyTable();
}

struct BlockDeleter {
  void operator()(search_block* block) const { free(block); }
};
typedef std::unique_ptr<search_block, BlockDeleter> BlockPtr;

// A block as a split block starts: 128-byte aligned and cleared.
inline BlockPtr NewBlock() {
  void* memory = aligned_alloc(128, (sizeof(search_block) + 127) & ~size_t(127));
  search_block* block = static_cast<search_block*>(memory);
  ClearSearchBlock(block);
  return BlockPtr(block);
}

// Sets a block's position from a FEN text (placement, side, castling, en passant); 1 when the
// set-up accepted it. The fifty-move counter of ply 0 is left at 0.
inline int SetFen(search_block* block, const char* fen) {
  static char storage[8][256];
  static char* fields[8];
  char copy[512];
  snprintf(copy, sizeof copy, "%s", fen);
  int n = 0;
  for (char* word = strtok(copy, " "); word && n < 8; word = strtok(nullptr, " ")) {
    snprintf(storage[n], sizeof storage[n], "%s", word);
    fields[n] = storage[n];
    n++;
  }
  SetPositionFromFen(block, n, fields, 0);
  // The set-up falls back to the start array on a bad text: compare with the placement read here.
  int8_t board[64] = {};
  int square = 56;
  for (const char* c = fen; *c && *c != ' '; c++) {
    if (*c == '/') square = (square & ~7) - 16;
    else if (*c >= '1' && *c <= '8') square += *c - '0';
    else {
      const char* kinds = strchr("PNBRQK", *c & ~32);
      if (!kinds || square < 0 || square > 63) return 0;
      const int kind = 1 + static_cast<int>(kinds - "PNBRQK");
      board[square++] = static_cast<int8_t>(*c < 'a' ? kind : -kind);
    }
  }
  return memcmp(board, block->position.board, sizeof board) == 0;
}

}  // namespace testing_support
