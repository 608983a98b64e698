/*
 * Checks both uses of StartNewGame: with 1 it remembers the current settings, with 0 it puts the
 * remembered ones back and resets the state of the game. The test saves a known set of settings,
 * disturbs settings, clocks, counters and position, and then starts a new game. All of this lives
 * in globals, so the original settings are read first and saved again at the end.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "engine/engine.h"
#include "game/game.h"
#include "tests/support/engine_setup.h"

namespace {

// The eight settings a new game puts back, in one record for comparison.
struct GameSettings {
  int book_width, kibitz_level, kibitz_channel, resign_threshold, resign_count, draw_count,
      draw_accepts_on, learning_on;
  // Comparing bytes works because each field is an int, which leaves no padding between them. A
  // field of another size could bring in padding with undefined content.
  bool operator==(const GameSettings& o) const { return memcmp(this, &o, sizeof(o)) == 0; }
};

GameSettings CurrentSettings() {
  // The values are matched to the fields by position, so this order must follow the declaration.
  return {book_width,   kibitz_level, kibitz_channel,  resign_threshold,
          resign_count, draw_count,   draw_accepts_on, learning_on};
}

void SetSettings(const GameSettings& s) {
  book_width = s.book_width, kibitz_level = s.kibitz_level, kibitz_channel = s.kibitz_channel;
  resign_threshold = s.resign_threshold, resign_count = s.resign_count;
  draw_count = s.draw_count, draw_accepts_on = s.draw_accepts_on, learning_on = s.learning_on;
}

}  // namespace

TEST(NewGame, StartUpSettingsComeBackAndTheGameStartsAfresh) {
  search_block* tree = testing_support::Block();
  const GameSettings original = CurrentSettings();
  gui_mode = server_mode = 0;
  move_played = 0;  // no move written: the current log/game pair stays

  const GameSettings start_up = {3, 0, 0, 6, 4, 7, 1, 0};
  SetSettings(start_up);
  game_move_number = 9;
  // Both modes must clear this flag, so it is raised again before the second call.
  new_game_pending = 1;
  StartNewGame(1);  // start-up: the settings are saved, nothing else happens
  EXPECT_EQ(new_game_pending, 0);
  EXPECT_EQ(game_move_number, 9);

  // The key of the standard position is taken before the board is disturbed, as the yardstick for
  // the reset board.
  const uint64_t standard_key =
      testing_support::SetFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1")
          ->position.hash_key;
  // A game in progress from a set-up position, with settings changed on the way.
  SetSettings({9, 0, 0, 0, 1, 2, 0, 0});
  // A start text that is not empty stands for a set-up position; the new game must clear it and
  // return to the standard one.
  snprintf(start_position_text, kStartTextSize, "4k3/8/8/8/8/8/8/3QK3 b - - 0 1");
  testing_support::SetFen(start_position_text);
  // From here on the values differ from a fresh game's, so that a reset that was left out shows.
  side_to_move = kBlack, game_move_number = 31, force_mode = 1, game_finished = 1;
  clock_left[kWhite] = 500, clock_left[kBlack] = 700;
  moves_to_control[kWhite] = moves_to_control[kBlack] = 3;
  side_draw_score[kWhite] = 5, side_draw_score[kBlack] = -5;
  draw_offer_pending = draw_offered = 1;
  resign_counter = 4, draw_counter = 2, usage_percent = 20, predicted_count = 6;
  ponder_move = PackMove(12, 28, kPawn, 0, 0), last_move_value = 150, moves_out_of_book = 0;
  previous_variation.pathl = 3, previous_variation.path_depth = 5;
  new_game_pending = 1;

  StartNewGame(0);
  EXPECT_TRUE(CurrentSettings() == start_up);
  EXPECT_EQ(new_game_pending, 0);
  EXPECT_EQ(start_position_text[0], 0);
  EXPECT_EQ(tree->position.hash_key, standard_key);
  EXPECT_EQ(side_to_move, kWhite);
  EXPECT_EQ(game_move_number, 1);
  EXPECT_EQ(force_mode, 0);
  EXPECT_EQ(game_finished, 0);
  // The clocks go back to the time control in force, whatever its values are, and not to fixed
  // numbers.
  EXPECT_EQ(clock_left[kWhite], control_time);
  EXPECT_EQ(clock_left[kBlack], control_time);
  EXPECT_EQ(moves_to_control[kWhite], control_moves);
  EXPECT_EQ(moves_to_control[kBlack], control_moves);
  EXPECT_EQ(side_draw_score[kWhite], 0);
  EXPECT_EQ(side_draw_score[kBlack], 0);
  EXPECT_EQ(draw_offer_pending, 0);
  EXPECT_EQ(draw_offered, 0);
  EXPECT_EQ(resign_counter, 0);
  EXPECT_EQ(draw_counter, 0);
  EXPECT_EQ(usage_percent, 0);
  EXPECT_EQ(predicted_count, 0);
  EXPECT_EQ(ponder_move, 0u);
  EXPECT_EQ(last_move_value, 0);
  EXPECT_EQ(previous_variation.pathl, 0);
  EXPECT_EQ(previous_variation.path_depth, 0);

  SetSettings(original);
  // Saves the original settings as the ones to come back, so the made-up set does not reach a
  // later new game in this process.
  StartNewGame(1);
}
