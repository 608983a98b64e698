// Commands that set the game position: "setboard" and a bare FEN line.
#include <cstdio>
#include <cstring>

#include "engine/engine.h"
#include "game/commands.h"

void BeginGameRecordAtPosition() {
  game_move_number = 1;
  // With Black to move, White's first move is a pass in the game record.
  if (side_to_move == kBlack) {
    side_to_move = kWhite;
    RecordPassMove();
  }
}

int SetGamePositionFromText(const char* fen) {
  const int taken = SetPositionFromFen(search_blocks[0], fen);
  BeginGameRecordAtPosition();
  // A move predicted in the old position and the end of the old game no longer apply.
  ponder_move = 0;
  previous_variation.pathl = 0;
  previous_variation.path_depth = 0;
  game_finished = 0;
  // The position just set becomes the start text of the game.
  StoreStartPositionText();
  return taken;
}

namespace {

// Sets the game position from the FEN of the line (after its first word when first is 1), the
// line split again so that "/" stays inside the placement.
int SetPositionFromLine(int first) {
  word_count = SplitIntoWords(command_line, words, kFenDelimiters);
  if (word_count - first < 2) {
    printf("usage:  setboard <fen>\n");
    fflush(stdout);
    return 1;
  }
  const char* fen = command_line;
  if (first) {
    fen += strspn(fen, kFenDelimiters);
    fen += strcspn(fen, kFenDelimiters);
  }
  SetGamePositionFromText(fen);
  return 1;
}

}  // namespace

// setboard <fen>: the fields after the command word.
int SetboardCommand(search_block*) { return SetPositionFromLine(1); }

// A line whose first word is a FEN placement: the whole line is the FEN.
int FenCommand(search_block*) { return SetPositionFromLine(0); }
