// Analyze mode: the game position is searched without end; a move or command typed meanwhile
// stops the search, is carried out, and the search starts again on the position it leaves.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/engine.h"
#include "game/commands.h"

namespace {

const char* SideName(int side) { return side == kWhite ? "White" : "Black"; }

void Prompt() {
  if (gui_mode) return;
  printf("analyze.%s(%d): ", SideName(side_to_move), game_move_number.load());
  fflush(stdout);
}

// One search of the position; input typed meanwhile stops it as it stops pondering.
void AnalyzePosition(search_block* tree) {
  searching_ponder = 1;
  previous_variation.pathl = 0;
  previous_variation.path_depth = 0;
  interrupt_kind = 0;
  tree->ply_states[1] = tree->ply_states[0];
  IterativeDeepening(side_to_move, 1, 0);
  searching_ponder = 0;
  if (book_move_played) moves_out_of_book = 0;
}

// The next line into command_line, split at blanks, tabs and ";": the line that stopped the
// search, or one read now. 0 at the end of input.
int NextLine() {
  if (interrupt_kind) {
    word_count = SplitIntoWords(command_line, words, " \t;");
    return 1;
  }
  for (;;) {
    if (ReadInputLine(1, command_line) < 0) return 0;
    word_count = SplitIntoWords(command_line, words, " \t;");
    PrintLog(kDisplayGeneral, "%s\n", command_line);
    if (!strstr(words[0], "timeleft")) return 1;
    Prompt();
  }
}

// back [n]: n plies taken back (one without a number), then the game replayed to that point.
void TakeBack(search_block* tree) {
  if (!GameRecordAvailable()) return;
  const int plies = word_count > 1 ? WordNumber(words[1], INT32_MIN, INT32_MAX) : 1;
  for (int i = 0; i < plies; i++) {
    side_to_move ^= 1;
    if (side_to_move == kBlack) game_move_number--;
    if (game_move_number < 1) {
      game_move_number = 1;
      side_to_move = kWhite;
      break;
    }
  }
  snprintf(command_line, sizeof(command_line), "reset %d", game_move_number.load());
  Option(tree);
  RefreshDisplayPosition();
}

// A typed move: recorded, shown, played.
int PlayTypedMove(search_block* tree) {
  word_count = SplitIntoWords(command_line, words, " \t;");
  const packed_move move = TextToMove(tree, words[0], 0, side_to_move, 1);
  if (!move) return 0;
  char text[kMoveTextSize];
  snprintf(text, sizeof(text), "%s", MoveToText(tree, move, 0, side_to_move));
  WriteMoveRecord(MoveRecordSlot(game_move_number, side_to_move), text);
  PrintLog(kDisplayGeneral, "%s(%d): ", SideName(side_to_move), game_move_number.load());
  PrintLog(kDisplayGeneral, "%s\n", text);
  SpeakText(text);
  MakeGameMove(tree, move, side_to_move);
  tree->ply_states[1] = tree->ply_states[0];
  move_played = 1;
  RefreshDisplayPosition();
  last_mate_score = 0;
  if (log_stream) {
    PrintBoard(log_stream, tree->position);
    fflush(log_stream);
  }
  side_to_move ^= 1;
  if (side_to_move == kWhite) game_move_number++;
  return 1;
}

}  // namespace

void AnalyzeMode() {
  search_block* tree = search_blocks[0];
  analysis_mode = 1;
  const int saved_swindle = swindle_on;
  swindle_on = 0;
  ponder_move = 0;
  if (!gui_mode) display_mask = display_mask | kDisplayTime | kDisplayChanges | kDisplayVariation;
  printf("Analyze Mode: type \"exit\" to terminate.\n");
  fflush(stdout);
  for (;;) {
    // A ping read between two searches is answered before the next search begins.
    AnswerPendingPong();
    AnalyzePosition(tree);
    Prompt();
    if (!NextLine()) break;
    if (!strcmp(words[0], "exit")) break;
    if (KeywordMatches("back", words[0])) {
      TakeBack(tree);
      continue;
    }
    command_from_user = 1;
    if (Option(tree)) {
      RefreshDisplayPosition();
      continue;
    }
    if (!PlayTypedMove(tree)) {
      printf("illegal move: %s\n", command_line);
      fflush(stdout);
    }
  }
  analysis_mode = 0;
  printf("analyze complete.\n");
  fflush(stdout);
  searching_ponder = 0;
  swindle_on = saved_swindle;
}

int AnalyzeCommand(search_block*) {
  AnalyzeMode();
  return 1;
}
