/*
 * Feeds typed lines to the command handler Option and checks its return code, the text it prints
 * and the globals it changes. RunLine copies a line into the shared command_line buffer and calls
 * Option with standard output captured. The engine state lives in globals that outlast a test, so
 * the fixture sets the ones under test to fixed values before and after each test. The table tests
 * run several lines in a row and set their starting state again for each row.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/engine.h"
#include "game/commands.h"
#include "tests/support/engine_setup.h"

namespace {

int RunLine(const char* line, std::string* printed) {
  snprintf(command_line, sizeof(command_line), "%s", line);
  testing::internal::CaptureStdout();
  const int result = Option(search_blocks[0]);
  *printed = testing::internal::GetCapturedStdout();
  return result;
}

struct GameCommands : ::testing::Test {
  void SetUp() override {
    testing_support::Block();
    SetPgnTag(kTagWhite, "unknown");
    SetPgnTag(kTagBlack, "Tolvin 23.0 KV");
    SetPgnTag(kTagResult, "*");
    side_to_move = kWhite;
    root_side = kBlack;
    force_mode = 0;
    draw_offer_pending = draw_offered = 0;
    draw_accepts_on = 0, draw_offers_on = 1;
    resign_threshold = 9, resign_count = 5;
    game_learn_value = 0;
    gui_mode = 0;
  }
  void TearDown() override { SetUp(); }
};

}  // namespace

// The engine's name has to end up on the side to move, so go swaps the two tags when it finds the
// name on the other side. In the first row White is to move and the name is Black's, so the tags
// trade places; in the last row the first six letters of Tolvinx match and both tags stay.
TEST_F(GameCommands, GoMakesTheEngineTheSideToMove) {
  struct {
    int side;
    const char* white;
    const char* black;
    const char* white_after;
    const char* black_after;
  } cases[] = {
      {kWhite, "unknown", "Tolvin 23.0 KV", "Tolvin 23.0 KV", "unknown"},
      {kWhite, "Tolvin 23.0 KV", "unknown", "Tolvin 23.0 KV", "unknown"},
      {kBlack, "Tolvin 23.0 KV", "unknown", "unknown", "Tolvin 23.0 KV"},
      {kBlack, "someone", "Tolvinx", "someone", "Tolvinx"},  // six characters compared
  };
  for (const auto& c : cases) {
    side_to_move = c.side;
    SetPgnTag(kTagWhite, c.white);
    SetPgnTag(kTagBlack, c.black);
    force_mode = 1;
    std::string printed;
    EXPECT_EQ(RunLine("go", &printed), -1);
    EXPECT_EQ(force_mode, 0);
    EXPECT_STREQ(pgn_tags[kTagWhite], c.white_after);
    EXPECT_STREQ(pgn_tags[kTagBlack], c.black_after);
  }
  std::string printed;
  EXPECT_EQ(RunLine("move", &printed), -1);
}

TEST_F(GameCommands, DrawResignAndResult) {
  struct {
    const char* line;
    const char* printed;
    int accepts, offers, threshold, count, pending;
    const char* result;
    // game_learn_value afterwards, seen from the engine: as Black it gets 300 for 0-1, -300 for
    // 1-0 and 1 for a draw.
    int learn;
  } cases[] = {
      {"draw accept", "accept draw offers\n", 1, 1, 9, 5, 0, "*", 0},
      {"draw decline", "decline draw offers\n", 0, 1, 9, 5, 0, "*", 0},
      {"draw nooffer", "do not offer draws\n", 0, 0, 9, 5, 0, "*", 0},
      {"draw offer", "offer draws\n", 0, 1, 9, 5, 0, "*", 0},
      {"draw acc", "usage: draw accept|decline|offer|nooffer\n", 0, 1, 9, 5, 0, "*", 0},
      {"draw", "", 0, 1, 9, 5, 1, "*", 0},  // answered after the next search
      {"resign 0", "disabled resignations.\n", 0, 1, 0, 5, 0, "*", 0},
      {"resign 6 3", "resign after 3 consecutive moves with score < -6.\n", 0, 1, 6, 3, 0, "*", 0},
      {"resign 7", "resign after 5 consecutive moves with score < -7.\n", 0, 1, 7, 5, 0, "*", 0},
      // The engine plays Black: the opponent's resignation is 0-1.
      {"resign", "result 0-1\n", 0, 1, 9, 5, 0, "0-1", 300},
      {"result 1-0", "", 0, 1, 9, 5, 0, "1-0", -300},
      {"result 0-1", "", 0, 1, 9, 5, 0, "0-1", 300},
      {"result 1/2-1/2", "", 0, 1, 9, 5, 0, "1/2-1/2", 1},
      {"result *", "", 0, 1, 9, 5, 0, "*", 0},  // the value already stored
      {"result", "", 0, 1, 9, 5, 0, "*", 0},
  };
  for (const auto& c : cases) {
    // Without this a row would inherit from the one before: resign 7 expects a count of 5, but
    // resign 6 3 has just left 3.
    SetUp();
    std::string printed;
    EXPECT_EQ(RunLine(c.line, &printed), 1) << c.line;
    EXPECT_EQ(printed, c.printed) << c.line;
    EXPECT_EQ(draw_accepts_on, c.accepts) << c.line;
    EXPECT_EQ(draw_offers_on, c.offers) << c.line;
    EXPECT_EQ(resign_threshold, c.threshold) << c.line;
    EXPECT_EQ(resign_count, c.count) << c.line;
    EXPECT_EQ(draw_offer_pending, c.pending) << c.line;
    EXPECT_STREQ(pgn_tags[kTagResult], c.result) << c.line;
    EXPECT_EQ(game_learn_value, c.learn) << c.line;
  }
}

TEST_F(GameCommands, DrawAfterTheEngineOfferedIsAgreedAtOnce) {
  // Stands for an offer the engine has made, which turns the bare draw command from a pending
  // question into an agreement.
  draw_offered = 1;
  std::string printed;
  RunLine("draw", &printed);
  EXPECT_EQ(printed, "1/2-1/2 {Draw agreed}\n");
  EXPECT_STREQ(pgn_tags[kTagResult], "1/2-1/2");
  EXPECT_EQ(draw_offer_pending, 0);  // nothing is left to answer after the next search
}

TEST_F(GameCommands, ForceInXboardModeStopsTheSearchFirst) {
  gui_mode = 1;
  std::string printed;
  EXPECT_EQ(RunLine("force", &printed), 3);
  EXPECT_EQ(force_mode, 1);
  // Outside xboard mode force wants a move after it, so the bare word prints the usage and leaves
  // force_mode alone.
  gui_mode = 0;
  force_mode = 0;
  EXPECT_EQ(RunLine("force", &printed), 1);
  EXPECT_EQ(printed, "usage:  force <move>\n");
  EXPECT_EQ(force_mode, 0);
  EXPECT_EQ(RunLine("playother", &printed), 1);
}
