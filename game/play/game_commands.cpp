// Game-flow commands: who is to move, force mode, thinking now, a new game, draw offers and the
// draw policy, resignation and its rule, and the game result.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/engine.h"
#include "game/commands.h"

namespace {

void ForgetExpectedLine() {
  ponder_move = 0;
  previous_variation.pathl = 0;
  previous_variation.path_depth = 0;
}

// The side a command names becomes the side to move, by a pass in the game record.
int MakeSideToMove(int side) {
  ForgetExpectedLine();
  if (side_to_move != side) RecordPassMove();
  force_mode = 0;
  return 1;
}

}  // namespace

// Both white rows.
int WhiteCommand(search_block*) { return MakeSideToMove(kWhite); }

int BlackCommand(search_block*) { return MakeSideToMove(kBlack); }

int PlayotherCommand(search_block*) {
  force_mode = 0;
  return 1;
}

// xboard: force mode. Console: "force <move>" puts another move in place of the last one played.
int ForceCommand(search_block*) {
  if (gui_mode) {
    force_mode = 1;
    return 3;
  }
  if (word_count < 2) {
    printf("usage:  force <move>\n");
    fflush(stdout);
    return 1;
  }
  // Before White's first move there is no move to replace: a move played here would stand on
  // the board without a slot in the game record.
  if (side_to_move == kWhite && game_move_number == 1) {
    printf("ERROR, no move to replace\n");
    fflush(stdout);
    return 1;
  }
  // The move replaced is taken back by replaying the game record.
  if (!GameRecordAvailable()) return 1;
  char move_word[kWordSize];
  snprintf(move_word, sizeof(move_word), "%s", words[1]);
  const int from_file = CommandSourceIsFile();
  ForgetExpectedLine();
  const int saved_move_number = game_move_number;
  const int target = side_to_move == kWhite ? game_move_number - 1 : game_move_number.load();
  side_to_move ^= 1;
  snprintf(command_line, sizeof(command_line), "reset %d", target);
  Option(search_blocks[0]);
  search_block* tree = search_blocks[0];
  const packed_move move = TextToMove(tree, move_word, 0, side_to_move, 0);
  if (move) {
    char text[kMoveTextSize];
    snprintf(text, sizeof(text), "%s", MoveToText(tree, move, 0, side_to_move));
    if (from_file) printf("%s\n", text);
    WriteMoveRecord(MoveRecordSlot(target, side_to_move), text);
    MakeGameMove(tree, move, side_to_move);
    tree->ply_states[1] = tree->ply_states[0];
    move_played = 1;
    ForgetExpectedLine();
  } else if (!from_file) {
    printf("illegal move.\n");
  }
  fflush(stdout);
  side_to_move ^= 1;
  game_move_number = saved_move_number;
  return 1;
}

// go, move: the engine plays the side to move, now.
int GoCommand(search_block*) {
  const int engine_tag = side_to_move == kWhite ? kTagWhite : kTagBlack;
  if (strncmp(pgn_tags[engine_tag], "Tolvin", 6)) {
    char white[kPgnTagSize];
    memcpy(white, pgn_tags[kTagWhite], sizeof(white));
    memcpy(pgn_tags[kTagWhite], pgn_tags[kTagBlack], sizeof(white));
    memcpy(pgn_tags[kTagBlack], white, sizeof(white));
  }
  force_mode = 0;
  return -1;
}

// A new game at once, or, during a search, once the search has stopped.
int NewCommand(search_block*) {
  new_game_pending = 1;
  if (!SearchRunning()) {
    if (thread_limit != 0) {
      PrintLog(kDisplayGeneral, "parallel threads terminated.\n");
      EndHelperThreads(1);
    }
    StartNewGame(0);
  }
  return 3;
}

int DrawCommand(search_block*) {
  if (word_count < 2) {
    draw_offer_pending = 1;
    if (draw_offered) {
      // The engine's own offer is taken: the game is drawn and there is nothing left to answer.
      draw_offer_pending = 0;
      PrintLog(kDisplayAlways, "1/2-1/2 {Draw agreed}\n");
      SetPgnTag(kTagResult, "1/2-1/2");
    }
    return 1;
  }
  const char* option = words[1];
  if (!strcmp(option, "accept")) {
    draw_accepts_on = 1;
    PrintLog(kDisplayGeneral, "accept draw offers\n");
  } else if (!strcmp(option, "decline")) {
    draw_accepts_on = 0;
    PrintLog(kDisplayGeneral, "decline draw offers\n");
  } else if (!strcmp(option, "offer")) {
    draw_offers_on = 1;
    PrintLog(kDisplayGeneral, "offer draws\n");
  } else if (!strcmp(option, "nooffer")) {
    draw_offers_on = 0;
    PrintLog(kDisplayGeneral, "do not offer draws\n");
  } else {
    PrintLog(kDisplayGeneral, "usage: draw accept|decline|offer|nooffer\n");
  }
  return 1;
}

// Alone: the opponent resigns. With a number: the engine's resignation rule.
int ResignCommand(search_block*) {
  if (word_count < 2) {
    const char* result = root_side == kWhite ? "1-0" : "0-1";
    PrintLog(kDisplayAlways, "result %s\n", result);
    SetPgnTag(kTagResult, result);
    game_learn_value = 300;
    UpdateBookLearning();
    return 1;
  }
  // Bounded so that the threshold in centipawns stays a plain number.
  resign_threshold = WordNumber(words[1], -1000, 1000);
  if (word_count == 3) resign_count = WordNumber(words[2], INT32_MIN, INT32_MAX);
  if (resign_threshold == 0)
    PrintLog(kDisplayGeneral, "disabled resignations.\n");
  else
    PrintLog(kDisplayGeneral, "resign after %d consecutive moves with score < %d.\n", resign_count,
             -resign_threshold);
  return 1;
}

int ResultCommand(search_block*) {
  // Split at blanks and tabs only, so that 1/2-1/2 stays one word.
  word_count = SplitIntoWords(command_line, words, " \t");
  if (word_count < 2) return 1;
  const char* result = words[1];
  if (!strcmp(result, "1-0")) {
    SetPgnTag(kTagResult, "1-0");
    game_learn_value = root_side == kWhite ? 300 : -300;
  } else if (!strcmp(result, "0-1")) {
    SetPgnTag(kTagResult, "0-1");
    game_learn_value = root_side == kBlack ? 300 : -300;
  } else if (!strcmp(result, "1/2-1/2")) {
    SetPgnTag(kTagResult, "1/2-1/2");
    game_learn_value = 1;
  }
  UpdateBookLearning();
  return 1;
}
