// Opening book move selection.
#include "game/game.h"

// Weights of the played count, the static evaluation and the learned value of a book move.
float book_weight_freq = 1.0f;
float book_weight_eval = 0.1f;
float book_weight_learn = 1.0f;

// SEAM(book): choose a book move for the side to move in block 0 and leave it as the line
// variations[1]; until the book is read, no position has a book move.
int SelectBookMove(search_block*, int, int) { return 0; }

int book_width = 5;
FILE* book_file = nullptr;
FILE* books_file = nullptr;
FILE* computer_book_file = nullptr;
FILE* selection_book = nullptr;
