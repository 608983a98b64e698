// Book learning: the game's learn value and the book moves it is spread over.
#include "game/game.h"

int learning_on = 1;
int32_t game_learn_value = 0;
int book_moves_recorded = 0;

// SEAM(book learning): spread game_learn_value over the game's book moves in book.bin, then
// clear learning_on; until the book is read there is nothing to learn into.
void UpdateBookLearning() {}

// SEAM(book learning): learn value from the first searches after the book.
void LearnBook(int, int) {}
