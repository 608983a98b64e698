#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/engine.h"
#include "game/commands.h"
#include "tests/support/engine_setup.h"

using testing_support::Sq;

namespace {

int RunLine(const std::string& line) {
  snprintf(command_line, sizeof(command_line), "%s", line.c_str());
  return Option(nullptr);
}

// setboard and a bare FEN line start the game afresh from the new position: the predicted move,
// the previous line and the finished flag of the old game are gone.
TEST(PositionCommands, SetboardClearsTheOldGameState) {
  const char* const lines[] = {
      "setboard 4k3/8/8/8/8/8/8/R3K3 w Q -",
      "4k3/8/8/8/8/8/8/R3K3 w Q -",
  };
  search_block* tree = testing_support::Block();
  for (const char* line : lines) {
    ponder_move = PackMove(Sq("e2"), Sq("e4"), kPawn, 0, 0);
    game_finished = 1;
    previous_variation.pathl = 4;
    previous_variation.path_depth = 6;
    game_move_number = 9;
    EXPECT_EQ(RunLine(line), 1) << line;
    EXPECT_EQ(ponder_move, 0) << line;
    EXPECT_EQ(game_finished, 0) << line;
    EXPECT_EQ(previous_variation.pathl, 0) << line;
    EXPECT_EQ(previous_variation.path_depth, 0) << line;
    EXPECT_EQ(game_move_number, 1) << line;
    EXPECT_EQ(tree->position.board[Sq("a1")], kRook) << line;
    EXPECT_EQ(tree->position.TotalAllPieces, 3) << line;
  }
  RunLine("setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
}

}  // namespace
