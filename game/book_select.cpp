// Opening book move selection.
#include "game/game.h"

int book_search_active = 0;

// SEAM(book): choose a book move for the side to move in block 0 and leave it as the line
// variations[1]; until the book is read, no position has a book move.
int SelectBookMove(search_block*, int, int) { return 0; }

int book_width = 5;
FILE* books_file = nullptr;
FILE* selection_book = nullptr;
