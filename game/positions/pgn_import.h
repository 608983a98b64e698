// Game import: the moves of one PGN game played into the game at block 0's position, as the
// "read" and "reada" commands do.
#pragma once

#include <cstdio>

#include "engine/engine.h"

// How ImportGameMoves ended (besides the results kPgnEnd and kPgnNextGame of the reader).
constexpr int kImportExit = 0;        // the word "exit"
constexpr int kImportNoMovetext = -2;  // the input ended among the tags

// Reads one game from the PGN reader's place in file (stdin: typed tokens, each read after a
// "read.White(n): " prompt): its tags, a FEN tag setting the position, then each token that is a
// legal move is recorded in the game-history file, played, and its clock charged with no time;
// a token meant as a move that is not legal is reported and passed over. With echo each move is
// printed ("%s ", a line feed after every eighth Black move). Stops at the end of the input
// (kPgnEnd), before the next game's first tag line (kPgnNextGame), at "exit" (kImportExit), or
// at the end of the input among the tags (kImportNoMovetext). *moves counts the moves played.
int ImportGameMoves(search_block* tree, FILE* file, int echo, int* moves);
