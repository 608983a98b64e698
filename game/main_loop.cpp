// The main loop: each pass prompts, reads one line from the command source, logs it and runs it
// through Option. The end of input runs "end".
#include <cstdio>

#include "game/game.h"

void MainLoop(search_block* tree) {
  for (;;) {
    // SEAM(game loop): head of a pass: StartNewGame(0) when new_game_pending, wait_start_time,
    // interrupt_kind, display_position, "feature done=1" in xboard mode; then the pending pong
    // and pondering before the line is read.
    if (!gui_mode && !server_mode) {
      printf("%s(%d): ", side_to_move ? "White" : "Black", game_move_number);
      fflush(stdout);
    }
    int read = ReadInputLine(1, command_line);
    if (log_stream) {
      fprintf(log_stream, "%s(%d): %s\n", side_to_move ? "White" : "Black", game_move_number,
              command_line);
      fflush(log_stream);
    }
    if (read < 0) snprintf(command_line, sizeof(command_line), "end");
    else command_from_user = 1;
    int result = Option(tree);
    if (result != 0) continue;
    // SEAM(game loop): the line is the opponent's move: split at blanks, tabs and ";", read
    // words[0] with TextToMove, play it and search the reply. Until moves are read, every
    // line that is no command is refused as the move reader would refuse it.
    word_count = SplitIntoWords(command_line, words, " \t;");
    PrintLog(4095, "Illegal move: %s\n", words[0]);
  }
}
