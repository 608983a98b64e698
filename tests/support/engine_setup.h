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

// Sets block 0 to the FEN and returns it.
inline search_block* SetFen(const std::string& fen) {
  search_block* tree = Block();
  SetPositionFromFen(tree, fen.c_str());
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
inline int SetFen(search_block* block, const char* fen) { return SetPositionFromFen(block, fen); }

}  // namespace testing_support
