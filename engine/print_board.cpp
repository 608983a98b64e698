// ASCII diagram of a position: Black men in angle brackets, White men between dashes, dark
// empty squares marked with a dot.
#include "engine/engine.h"

void PrintBoard(FILE* stream, position_record position) {
  static const char* const kWhiteCells[7] = {"", "-P-", "-N-", "-B-", "-R-", "-Q-", "-K-"};
  static const char* const kBlackCells[7] = {"", "<P>", "<N>", "<B>", "<R>", "<Q>", "<K>"};
  static const char kRule[] = "       +---+---+---+---+---+---+---+---+\n";
  fprintf(stream, "\n%s", kRule);
  for (int rank = 7; rank >= 0; rank--) {
    fprintf(stream, "   %2d  ", rank + 1);
    for (int file = 0; file < 8; file++) {
      const int code = position.board[rank * 8 + file];
      const char* cell;
      if (code > 0 && code <= kKing) cell = kWhiteCells[code];
      else if (code < 0 && code >= -kKing) cell = kBlackCells[-code];
      else cell = (rank % 2) == (file % 2) ? " . " : "   ";
      fprintf(stream, "|%s", cell);
    }
    fprintf(stream, "|\n%s", kRule);
  }
  fprintf(stream, "         a   b   c   d   e   f   g   h\n\n");
}
