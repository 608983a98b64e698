// The main loop: each pass waits for the opponent while pondering, reads a line and runs it as a
// command or plays it as the opponent's move; then, unless in force mode, it searches, answers a
// draw offer, announces mates, claims draws, considers resigning, and plays the engine's reply.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/engine.h"
#include "game/game.h"

int new_game_pending = 0;
int move_played = 0;
position_record display_position;
int root_side = kBlack;
int32_t last_move_value = 0;
int draw_offer_pending = 0;
int32_t wait_start_time = 0, command_time = 0, opponent_time_used = 0, own_time_used = 0;
int rerun_after_search = 0;

void RefreshDisplayPosition() {
  if (search_blocks[0]) display_position = search_blocks[0]->position;
}

namespace {

const char* SideName(int side) { return side == kWhite ? "White" : "Black"; }

// The opponent's turn, before its line is read: a ponder search while input can reach it.
int PonderWhileWaiting(search_block* tree) {
  if (game_move_number == 1 && side_to_move == kWhite) return 0;
  if (!InputCanBePolled()) return 0;
  KeepPonderPosition(tree);
  const int r = PonderOnOpponentTime(side_to_move);
  ForgetPonderPosition();
  return r;
}

// Prompts (at the console), reads one line into command_line and logs it; the end of input
// becomes the line "end".
void ReadCommandLine() {
  if (!gui_mode && !server_mode) {
    printf("%s(%d): ", SideName(side_to_move), game_move_number.load());
    fflush(stdout);
  }
  const int read = ReadInputLine(1, command_line);
  if (log_stream) {
    fprintf(log_stream, "%s(%d): %s\n", SideName(side_to_move), game_move_number.load(), command_line);
    fflush(log_stream);
  }
  if (read < 0) {
    snprintf(command_line, sizeof(command_line), "end");
    return;
  }
  command_from_user = 1;
}

enum { kEngineToMove = -1, kOpponentMoved = 1 };

// Waits for the opponent: pondering, reading lines and running commands until a line is a move
// (or the predicted move came during pondering), or a command asks the engine to move now. *r is
// the ponder result that leads to the move, *value the value of the ponder search.
int WaitForOpponent(search_block* tree, int* r, int* value, packed_move* move) {
  for (;;) {
    AnswerPendingPong();
    RefreshDisplayPosition();
    if (*r != 2) {
      rerun_after_search = 0;
      *r = PonderWhileWaiting(tree);
      if (*r == 1) *value = root_result;
      if (*r == 2) *value = ponder_value;
    }
    if (*r == 1) {
      *move = ponder_move;
      return kOpponentMoved;
    }
    // With r 3 the line that stopped the ponder search is in command_line already.
    if (*r != 3) ReadCommandLine();
    else command_from_user = 1;
    command_time = ClockCentiseconds();
    const int result = Option(tree);
    if (result == -1) return kEngineToMove;
    if (result == 0) {
      word_count = SplitIntoWords(command_line, words, " \t;");
      *move = TextToMove(tree, words[0], 0, side_to_move, 0);
      if (*move) {
        previous_variation.path[1] = 0;
        return kOpponentMoved;
      }
    }
    // A command, or no move: the next line, pondering again unless the last ponder search ended
    // by itself.
    interrupt_kind = 0;
    if (result == 3 || *r != 2) *r = 0;
  }
}

// Records and plays the opponent's move, claims the draws it brings and charges its time.
// 0 in force mode: the engine does not answer.
int PlayOpponentMove(search_block* tree, packed_move move, int* value) {
  char text[kMoveTextSize];
  snprintf(text, sizeof(text), "%s", MoveToText(tree, move, 0, side_to_move));
  WriteMoveRecord(MoveRecordSlot(game_move_number, side_to_move), text);
  MakeGameMove(tree, move, side_to_move);
  tree->ply_states[1] = tree->ply_states[0];
  move_played = 1;
  last_opponent_move = move;
  ClaimDraws(tree, 0, side_to_move, 0, value, nullptr, 0);
  opponent_time_used = command_time - wait_start_time;
  if (!force_mode)
    PrintLog(kDisplayTime, "              time used: %s\n", TimeToText(ShownTime(opponent_time_used)));
  ChargeClock(opponent_time_used, side_to_move);
  side_to_move ^= 1;
  if (side_to_move == kWhite) game_move_number++;
  CheckPositionConsistency(tree, 0, move, "Main(1)");
  return !force_mode;
}

// The ponder search's line can be played: its first move is legal here, or it has none because
// the game is over.
int PonderResultStands(search_block* tree) {
  const variation_record& line = tree->variations[0];
  if (line.pathl >= 1) return IsLegalMove(tree, 0, side_to_move, line.path[1]);
  return GameOverState(side_to_move) != 0;
}

void AnswerDrawOffer(int value) {
  const int limit = game_move_number < 40 || !draw_accepts_on ? -300 : draw_score;
  const int opponent_has_time = clock_increment || clock_left[root_side ^ 1] >= 1000;
  if (value <= limit && opponent_has_time) {
    if (gui_mode) {
      PrintLog(kDisplayAlways, "offer draw\n");
    } else {
      PrintLog(kDisplayGeneral, "Draw accepted.\n");
      SoundAlarm();
      SpeakText(" Drawaccept");
    }
    PrintLog(kDisplayAlways, "1/2-1/2 {Draw agreed}\n");
    SetPgnTag(kTagResult, "1/2-1/2");
  } else if (!gui_mode) {
    PrintLog(kDisplayAlways, "Draw declined.\n");
  }
}

// A search stopped before any line was found leaves the best root move so far to play, as long
// as the side has a legal move at all.
void EnsureReplyLine(search_block* tree) {
  if (previous_variation.pathl >= 1 || root_list_size < 1) return;
  if (GameOverState(side_to_move) != 0) return;
  if (!IsLegalMove(tree, 0, side_to_move, root_list[0].move)) return;
  previous_variation.path[1] = root_list[0].move;
  previous_variation.pathl = 1;
  previous_variation.path_end_kind = 0;
}

// No move to play: mated, or stalemate.
void AnnounceNoMove(int value) {
  game_finished = 1;
  if (value == 1 - kMateValue) {
    const char* result = root_side == kWhite ? "0-1" : "1-0";
    PrintLog(kDisplayAlways, root_side == kWhite ? "0-1 {Black mates}\n" : "1-0 {White mates}\n");
    SetPgnTag(kTagResult, result);
    SpeakText(" Checkmate");
  } else if (gui_mode) {
    PrintLog(kDisplayAlways, "1/2-1/2 {stalemate}\n");
  } else {
    ConsoleInverseColors();
    PrintLog(kDisplayGeneral, "stalemate\n");
    SpeakText(" Stalemate");
    ConsoleNormalColors();
  }
}

void AnnounceMate(search_block* tree, int value) {
  int moves = 0;
  if (value > kMateThreshold && value < kMateValue - 2) {
    moves = (kMateValue - value) / 2;
    PrintLog(kDisplayGeneral, "\nmate in %d moves.\n\n", moves);
  } else if (-value > kMateThreshold && -value <= kMateValue - 2) {
    moves = -((value + kMateValue) / 2);
    PrintLog(kDisplayGeneral, "\nmated in %d moves.\n\n", -moves);
  } else {
    return;
  }
  PostAnalysis(1, side_to_move, iteration_depth, own_time_used, moves, tree->node_count.load(),
               tree->egtb_hits, " ");
}

// The engine's move on the board and in the record: its text, its time, and the move the
// opponent is expected to answer with.
void OutputReply(const char* text) {
  if (gui_mode) {
    if (log_stream) {
      fprintf(log_stream, "%s(%d): %s\n", SideName(side_to_move), game_move_number.load(), text);
      fflush(log_stream);
    }
    printf("move %s\n", text);
    fflush(stdout);
  } else if (server_mode) {
    PrintLog(kDisplayGeneral, "*%s\n", text);
  } else {
    PrintLog(kDisplayGeneral, "\n");
    ConsoleInverseColors();
    SoundAlarm();
    SpeakText(text);
    PrintLog(kDisplayGeneral, "%s(%d): %s ", SideName(side_to_move), game_move_number.load(), text);
    ConsoleNormalColors();
    PrintLog(kDisplayGeneral, "\n");
  }
}

// After the reply: the opponent's expected answer from the line becomes the move to ponder, and
// the line moves up by two plies.
void ChooseMoveToPonder(search_block* tree) {
  variation_record& line = previous_variation;
  if (line.pathl >= 2 && line.path[2] && IsLegalMove(tree, 0, side_to_move ^ 1, line.path[2])) {
    ponder_move = line.path[2];
    for (int i = 1; i + 2 <= line.pathl; i++) line.path[i] = line.path[i + 2];
    const int length = line.pathl - 2 > 0 ? line.pathl - 2 : 0;
    int depth = line.path_depth - 2 < length ? line.path_depth - 2 : length;
    if (length == 0 || depth < 0) depth = 0;
    line.pathl = static_cast<uint8_t>(length);
    line.path_depth = static_cast<uint8_t>(depth);
    return;
  }
  ponder_move = 0;
  line.pathl = 0;
  line.path_depth = 0;
}

// The engine's move: the search (unless the ponder search already answered), then everything
// that follows from its result.
void PlayEngineMove(search_block* tree, int r, packed_move move, int value) {
  root_side = side_to_move;
  const int predicted_after_ponder = r == 2 && move == ponder_move;
  if (r == 2) {
    r = predicted_after_ponder ? 1 : 0;
    if (predicted_after_ponder && !book_move_played) predicted_count++;
  }
  if (r == 1 && !PonderResultStands(tree)) r = 0;
  ponder_move = 0;
  // The engine's clock runs from the start of its first search for this move, also when a line
  // stopped that search and a new one followed.
  int32_t thinking_began = 0;
  for (int part = 0;; part++) {
    searching_own_move = 1;
    if (r != 1) {
      snprintf(post_text, kPostTextSize, "n/a");
      previous_variation.pathl = 0;
      previous_variation.path_depth = 0;
      RefreshDisplayPosition();
      rerun_after_search = 0;
      value = IterativeDeepening(side_to_move, 1, 0);
    }
    if (part == 0) thinking_began = search_begin_time;
    if (!rerun_after_search) break;
    // A line typed during the search stopped it: the line runs now, and the engine plays only
    // when it still has the move afterwards (never the move of the stopped search).
    rerun_after_search = 0;
    searching_own_move = 0;
    interrupt_kind = 0;
    command_from_user = 1;
    const int result = Option(tree);
    if (result == 3 || force_mode || new_game_pending || side_to_move != root_side) return;
    r = 0;
  }
  if (draw_offer_pending) {
    draw_offer_pending = 0;
    AnswerDrawOffer(value);
  }
  previous_variation = tree->variations[0];
  previous_value = value;
  if (abs(value) > kMateThreshold) last_mate_score = value;
  searching_own_move = 0;
  EnsureReplyLine(tree);
  own_time_used = search_end_time - thinking_began;
  // A ponder search that had ended by itself answers at once.
  if (predicted_after_ponder && r == 1) own_time_used = ClockCentiseconds() - command_time;

  const packed_move reply = previous_variation.pathl >= 1 ? previous_variation.path[1] : 0;
  if (!reply) {
    AnnounceNoMove(value);
  } else {
    AnnounceMate(tree, value);
    // Claims on the position after the reply; in xboard mode their result lines follow the move.
    char results[256] = "";
    tree->ply_states[65] = tree->ply_states[0];
    MakeMove(tree, 65, reply, side_to_move);
    ClaimDraws(tree, 66, side_to_move, 1, &value, results, sizeof(results));
    UnmakeMove(tree, 65, reply, side_to_move);
    ConsiderResignOrDraw(tree, value);

    char text[kMoveTextSize];
    snprintf(text, sizeof(text), "%s", MoveToText(tree, reply, 0, side_to_move));
    OutputReply(text);
    if (results[0]) PrintLog(kDisplayAlways, "%s", results);
    if (value == kMateValue - 2) {
      PrintLog(kDisplayAlways, root_side == kWhite ? "1-0 {White mates}\n" : "0-1 {Black mates}\n");
      SetPgnTag(kTagResult, root_side == kWhite ? "1-0" : "0-1");
    }

    PrintLog(kDisplayTime, "              time used: %s\n", TimeToText(ShownTime(own_time_used)));
    ChargeClock(own_time_used, side_to_move);
    WriteMoveRecord(MoveRecordSlot(game_move_number, side_to_move), text);
    last_move_value = value;
    MakeGameMove(tree, reply, side_to_move);
    tree->ply_states[1] = tree->ply_states[0];
    move_played = 1;
    if (move_time_target > 300 && log_stream) {
      PrintBoard(log_stream, tree->position);
      fflush(log_stream);
    }
    ChooseMoveToPonder(tree);

    side_to_move ^= 1;
    if (GameOverState(side_to_move) == 1) PrintLog(kDisplayAlways, "1/2-1/2 {stalemate}\n");
  }

  if (book_move_played) {
    moves_out_of_book = 0;
    predicted_count++;
    if (ponder_move)
      snprintf(book_reply_text, sizeof(book_reply_text), "%s",
               MoveToText(tree, ponder_move, 0, side_to_move));
  } else {
    moves_out_of_book++;
  }
  if (reply && side_to_move == kWhite) game_move_number++;
  CheckPositionConsistency(tree, 0, reply, "Main(2)");
  if (kibitz_level) {
    if (best_change_depth)
      PostAnalysis(2, root_side, iteration_depth, own_time_used, value, tree->node_count.load(),
                   tree->egtb_hits, post_text);
    else
      PostAnalysis(4, root_side, 0, 0, 0, 0, 0, post_text);
  }
  if (learning_on && moves_out_of_book && !game_learn_value)
    LearnBook(previous_value, previous_variation.path_depth + 2);
  RecordBookMove();
  if (tournament_mode) {
    snprintf(command_line, sizeof(command_line), "clock");
    Option(tree);
    PrintLog(kDisplayGeneral, "if clocks are wrong, use 'clock' command to adjust them\n");
  }
}

}  // namespace

void MainLoop(search_block* tree) {
  for (;;) {
    if (new_game_pending) StartNewGame(0);
    wait_start_time = ClockCentiseconds();
    interrupt_kind = 0;
    RefreshDisplayPosition();
    if (gui_mode && !features_announced) {
      // xboard mode keeps level 128 off the screen: this reaches the log only.
      features_announced = 1;
      PrintLog(kDisplayGeneral, "feature done=1\n");
    }
    int r = 0;
    int value = 0;
    packed_move move = 0;
    if (WaitForOpponent(tree, &r, &value, &move) == kOpponentMoved) {
      if (!PlayOpponentMove(tree, move, &value)) continue;
    } else {
      tree->ply_states[1] = tree->ply_states[0];
      CheckPositionConsistency(tree, 0, 0, "Main(1)");
      if (force_mode) continue;
      r = 0;
    }
    PlayEngineMove(tree, r, move, value);
  }
}
