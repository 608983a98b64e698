// Shared set-up for engine tests: the tables built once, block 0, and positions from FEN text.
#pragma once

#include <cstring>
#include <string>
#include <vector>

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

}  // namespace testing_support
