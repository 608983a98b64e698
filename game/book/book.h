// The opening book: format and move selection, book creation, book learning.
#pragma once

#include <cstdint>
#include <cstdio>

#include "engine/host.h"

struct search_block;

// The book move of the side to move in tree, left as the line variations[1]: 1, else 0.
// root_list_prepared: the caller has built root_list already.
int SelectBookMove(search_block* tree, int wtm, int root_list_prepared);
// book_search_active, which the search reads, stands in engine/host.h.
extern int book_width;            // number of best book moves chosen from
extern FILE* book_file;           // book.bin, or NULL
extern FILE* books_file;          // books.bin, or NULL
extern FILE* selection_book;      // the book moves are chosen from, or NULL
extern FILE* computer_book_file;   // bookc.bin, the book against computers, or NULL
// Weights of the played count, the static evaluation and the learned value of a book move
// (shown by "info").
extern float book_weight_freq, book_weight_eval, book_weight_learn;

// Book learning (the learning itself comes with the book).
extern int learning_on;
extern int32_t game_learn_value;  // the game's learn value; 0 while none is known
extern int book_moves_recorded;   // book moves of the game kept for learning
void UpdateBookLearning();
void LearnBook(int score, int depth);

// ---- Commands ------------------------------------------------------------------------------

int BookCommand(search_block* tree);
int BookwCommand(search_block* tree);
int CreateCommand(search_block* tree);
int LearnCommand(search_block* tree);
int ShowCommand(search_block* tree);
