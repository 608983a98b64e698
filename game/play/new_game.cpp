// A new game: the start-up settings saved once and restored at every new game, learning from
// the finished game, the start position, clocks and hash tables reset, and the next log/game
// pair when the finished game had moves.
#include <cstdio>

#include "engine/engine.h"
#include "game/game.h"

namespace {

// The settings a game may change (a list match, "computer") that every new game puts back.
struct game_defaults {
  int book_width;
  int kibitz_level;
  int kibitz_channel;
  int resign_threshold;
  int resign_count;
  int draw_count;
  int draw_accepts_on;
  int learning_on;
};
game_defaults saved_game_defaults = {5, 0, 0, 9, 5, 5, 0, 1};

}  // namespace

void StartNewGame(int save_defaults) {
  new_game_pending = 0;
  if (save_defaults) {
    saved_game_defaults = {book_width,   kibitz_level, kibitz_channel,  resign_threshold,
                           resign_count, draw_count,   draw_accepts_on, learning_on};
    return;
  }
  if (learning_on && moves_out_of_book) {
    game_learn_value = root_side == kWhite ? last_move_value : -last_move_value;
    UpdateBookLearning();
  }
  const int cpus = ShownCpuCount();
  if (server_mode) printf("*whisper Hello from Tolvin v%s !\n", kVersionText);
  const char* plural = cpus == 1 ? "" : "s";
  if (gui_mode) printf("tellicsnoalias set 1 Tolvin v%s (%d cpu%s)\n", kVersionText, cpus, plural);
  fflush(stdout);

  game_finished = 0;
  moves_out_of_book = 0;
  book_moves_recorded = 0;
  game_learn_value = 0;
  ponder_move = 0;
  last_move_value = 0;
  previous_variation.pathl = 0;
  previous_variation.path_depth = 0;
  start_position_text[0] = 0;
  search_block* tree = search_blocks[0];
  SetupStartPosition(tree);
  tree->ply_states[1] = tree->ply_states[0];
  ClearHashTables();

  force_mode = 0;
  trojan_check_on = 0;
  opponent_is_computer = 0;
  selection_book = books_file;
  side_draw_score[kBlack] = side_draw_score[kWhite] = 0;
  side_to_move = kWhite;
  game_move_number = 1;
  clock_left[kBlack] = clock_left[kWhite] = control_time;
  moves_to_control[kBlack] = moves_to_control[kWhite] = control_moves;
  // An offer of the finished game is not carried into the new one.
  draw_offer_pending = 0;
  draw_offered = 0;

  if (move_played) OpenNextLogPair(0);
  ResetGameRecordReport();
  move_played = 0;
  book_width = saved_game_defaults.book_width;
  kibitz_level = saved_game_defaults.kibitz_level;
  kibitz_channel = saved_game_defaults.kibitz_channel;
  resign_threshold = saved_game_defaults.resign_threshold;
  resign_count = saved_game_defaults.resign_count;
  draw_count = saved_game_defaults.draw_count;
  draw_accepts_on = saved_game_defaults.draw_accepts_on;
  learning_on = saved_game_defaults.learning_on;
  resign_counter = draw_counter = 0;
  usage_percent = 0;
  predicted_count = 0;
  best_change_depth = 0;
  tree->node_count = 0;
  tree->fail_highs = tree->first_move_fail_highs = 0;
  post_text[0] = 0;
}
