// Commands that set the game position: "setboard" and a bare FEN line.
#include <cstdio>

#include "engine/engine.h"
#include "game/commands.h"
#include "game/positions/game_records.h"

void BeginGameRecordAtPosition() {
  game_move_number = 1;
  // With Black to move, White's first move is a pass in the game record.
  if (side_to_move == kBlack) {
    side_to_move = kWhite;
    RecordPassMove();
  }
}

void SetGamePositionFromFen(int field_count, char** fields) {
  SetPositionFromFen(search_blocks[0], field_count, fields, 0);
  BeginGameRecordAtPosition();
  // A move predicted in the old position and the end of the old game no longer apply.
  ponder_move = 0;
  previous_variation.pathl = 0;
  previous_variation.path_depth = 0;
  game_finished = 0;
  // The position just set becomes the start text of the game.
  StoreStartPositionText();
}

namespace {

// Sets the game position from the FEN fields words[first..] of the line, split again so that
// "/" stays inside the placement.
int SetPositionFromLine(int first) {
  word_count = SplitIntoWords(command_line, words, " \t;=");
  if (word_count - first < 2) {
    printf("usage:  setboard <fen>\n");
    fflush(stdout);
    return 1;
  }
  SetGamePositionFromFen(word_count - first, words + first);
  return 1;
}

}  // namespace

// setboard <fen>: the fields after the command word.
int SetboardCommand(search_block*) { return SetPositionFromLine(1); }

// A line whose first word is a FEN placement: the whole line is the FEN.
int FenCommand(search_block*) { return SetPositionFromLine(0); }
