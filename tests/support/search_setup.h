// Searches of block 0 for the tests: quiet, bounded by depth, from cleared tables; the line as
// move texts; and the translation of engine moves into the reference mover's.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "game/game.h"
#include "tests/support/engine_setup.h"
#include "tests/support/reference_mover.h"

namespace testing_support {

// The settings a test search changes, restored when it goes out of scope: nothing printed, a
// depth limit, a fixed time far beyond any test search, no pondering.
struct QuietSearchSettings {
  int32_t display = display_mask;
  int32_t depth_limit = search_depth_limit;
  int32_t node_limit = search_node_limit;
  int32_t fixed_time = fixed_move_time.load();
  int32_t noise = noise_level;
  int ponder = ponder_enabled;
  int batch = batch_mode;
  explicit QuietSearchSettings(int depth) {
    batch_mode = 1;  // no input polling
    display_mask = 0;
    search_depth_limit = depth;
    search_node_limit = 0;
    fixed_move_time = 360000;
    ponder_enabled = 0;
  }
  ~QuietSearchSettings() {
    display_mask = display;
    search_depth_limit = depth_limit;
    search_node_limit = node_limit;
    fixed_move_time = fixed_time;
    noise_level = noise;
    ponder_enabled = ponder;
    batch_mode = batch;
    searching_own_move = 0;
    search_only_move = 0;
  }
};

// Block 0 at the position, with no earlier search behind it: tables cleared, no stored line.
// The fifty-move counter of the root is given.
inline int SetRoot(const char* fen, int fifty = 0) {
  PrepareEngine();
  search_block* tree = search_blocks[0];
  if (!SetFen(tree, fen)) return 0;
  tree->ply_states[0].fifty_move_count = static_cast<uint8_t>(fifty);
  tree->ply_states[1] = tree->ply_states[0];
  ClearHashTables();
  previous_variation = variation_record{};
  previous_value = 0;
  last_mate_score = 0;
  last_opponent_move = 0;
  return 1;
}

struct SearchOutcome {
  int value = 0;
  uint64_t nodes = 0;
  int depth = 0;
  std::vector<packed_move> line;
};

// Searches block 0's position for the side to move as a search on its own time.
inline SearchOutcome SearchRoot() {
  search_block* tree = search_blocks[0];
  searching_own_move = 1;
  SearchOutcome outcome;
  outcome.value = IterativeDeepening(side_to_move, 1, 0);
  searching_own_move = 0;
  outcome.nodes = tree->node_count.load();
  outcome.depth = iteration_depth;
  const variation_record& line = tree->variations[0];
  for (int p = 1; p <= line.pathl; p++) outcome.line.push_back(line.path[p]);
  return outcome;
}

inline SearchOutcome SearchPosition(const char* fen, int depth, int fifty = 0) {
  QuietSearchSettings settings(depth);
  if (!SetRoot(fen, fifty)) return SearchOutcome{};
  return SearchRoot();
}

// The moves of a line from block 0's position as move texts, each written where it is played.
inline std::vector<std::string> LineTexts(const std::vector<packed_move>& line) {
  search_block* tree = search_blocks[0];
  std::vector<std::string> texts;
  int side = side_to_move;
  int ply = 1;
  for (packed_move move : line) {
    texts.push_back(MoveToText(tree, move, ply, side));
    MakeMove(tree, ply, move, side);
    side ^= 1;
    ply++;
  }
  while (--ply >= 1) {
    side ^= 1;
    UnmakeMove(tree, ply, line[static_cast<size_t>(ply - 1)], side);
  }
  return texts;
}

inline reference::Move ReferenceMove(packed_move move) {
  return {MoveFrom(move), MoveTo(move), MovePromote(move)};
}

}  // namespace testing_support
