// The engine's PGN reader: hands out the movetext of a PGN file one token at a time, takes the
// tag lines into the game's PGN tag values, sets up the position of a FEN tag, and skips (or, on
// request, looks into) comments and variations. Game import (read, reada), book creation and
// annotation read their PGN files through it. One reader at a time (global state).
//
// Reading every game of a file:
//
//   FILE* file = fopen(name, "r");
//   ReadPgnToken(nullptr, kPgnMoves);                // reset before each new file
//   for (int result; (result = ReadPgnToken(file, kPgnMoves)) != kPgnEnd;) {
//     if (result == kPgnTag) continue;               // a tag line (command_line holds it)
//     packed_move move = PgnTokenToMove(search_blocks[0], command_line, 0, side_to_move);
//     ...                                            // 0: no legal move, -1: the word "exit"
//   }
//   fclose(file);
//
// A game begins at its first tag line: there the stored start text (start_position_text) is
// emptied, so that a FEN tag of an earlier game never carries over; SetupStartPosition then
// gives the standard start position. A FEN tag sets the game position of block 0 exactly as
// "setboard" does (start text, move number 1, and with Black to move White's first move passed
// in the game record, so side_to_move is Black); the FEN tag line itself is not handed out.
// Lines of any length are read whole; a UTF-8 byte-order mark and CRLF line ends read as if
// absent. Nothing read from a file ever reaches the command interpreter.
#pragma once

#include <cstdio>

#include "engine/types.h"

struct search_block;

// Modes of ReadPgnToken.
enum {
  kPgnLineNumber = -2,  // only report pgn_line_number; nothing is read
  kPgnDropLine = -1,    // drop the rest of the current line, then as kPgnMoves
  kPgnMoves = 0,        // the next movetext word; comments and variations are skipped
  kPgnGroups = 1,       // as kPgnMoves, but a comment or variation holding a move-like word
                        // hands that word out (result kPgnGroupWord)
};

// Results of ReadPgnToken (in mode kPgnLineNumber: the line number instead).
enum {
  kPgnEnd = -1,       // the end of the file (or of standard input)
  kPgnToken = 0,      // a movetext word is in command_line (after a reset: the reader is reset)
  kPgnTag = 1,        // a tag line was taken in; command_line holds the whole line
  kPgnGroupWord = 2,  // kPgnGroups only: the first move-like word of a comment or variation
  kPgnNextGame = 3,   // stop_at_next_game only: the next game's first tag line, left unread
};

// Lines read since the last reset, from 1.
extern int pgn_line_number;
// 1 while the current line still holds movetext words to hand out.
extern int pgn_movetext_pending;
// The number of a "{... play N ...}" comment right after the token just handed out; else 0.
extern int pgn_play_value;

// file NULL resets the reader (every user resets it before a new file). stdin reads the lines
// from the program's command source, the way typed lines are read. With stop_at_next_game, a
// tag line that follows the movetext of a game is not taken in: the call returns kPgnNextGame
// and the next call reads that line as usual, so one game can be read without touching the tags
// of the next. The token is left in command_line (words longer than the line are cut).
int ReadPgnToken(FILE* file, int mode, int stop_at_next_game = 0);

// The move a token stands for in tree's position at ply with side to move: a legal move, 0 when
// the token is no legal move (move numbers, results, NAGs, "e.p.", illegal or ambiguous moves;
// never a message), -1 for the word "exit". A move number glued to the move ("12...Nf6") is
// passed over; castling may be written with zeros; an "e.p." glued to the move is allowed.
// The text may be changed (annotation marks cut).
packed_move PgnTokenToMove(search_block* tree, char* text, int ply, int side);

// 1 when a token PgnTokenToMove answered with 0 was meant as a move (it begins with a letter
// once a move number is passed over) and is not the "e.p." of the move before it.
int PgnTokenLooksLikeMove(const char* text);
