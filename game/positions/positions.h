// Positions and game records: setting the game position, PGN tags and saves, the PGN reader,
// the board editor and the tablebase line.
#pragma once

#include <cstdio>

#include "engine/types.h"

struct search_block;

// PGN tag values of the game (Event, Site, Date, Round, White, Black, Result).
enum { kTagEvent, kTagSite, kTagDate, kTagRound, kTagWhite, kTagBlack, kTagResult, kPgnTags };
constexpr int kPgnTagSize = 128;
extern char pgn_tags[kPgnTags][kPgnTagSize];
void SetPgnTag(int tag, const char* value);  // cut to 127 characters
// Writes a tag value as it stands between the quotes of a tag pair: a double quote or backslash
// escaped, so that the value reads back whole.
void WritePgnTagValue(FILE* out, const char* value);
// The WhiteElo and BlackElo tag values (at most 127 characters); empty by default.
extern char white_elo_text[kPgnTagSize];
extern char black_elo_text[kPgnTagSize];

// ---- Positions -----------------------------------------------------------------------------

// The four FEN fields of tree's position (ply 0) with wtm to move: placement, side, castling,
// en passant, separated by single blanks. One static buffer, overwritten by the next call.
const char* PositionToFenText(const search_block* tree, int wtm);
// start_position_text becomes the FEN of block 0's position ("savepos *").
void StoreStartPositionText();
// Sets the game position (block 0) from a FEN text, as "setboard" does: a bad FEN is reported
// and gives the standard start position; the game record starts at move 1 of the new position
// (BeginGameRecordAtPosition); the predicted move, the previous line and the end of the old game
// are dropped; the position becomes the start text. 1 when the text was taken, 0 when the
// standard start position stands in its place.
int SetGamePositionFromText(const char* fen);
// The game record starts at block 0's position: move number 1, and with Black to move White's
// first move is recorded as passed (side_to_move ends as Black).
void BeginGameRecordAtPosition();

// ---- Saves ---------------------------------------------------------------------------------

// The destination of a save command whose words were split again without "/": standard output
// without a file name, else the file words[1] opened for writing; NULL (and "unable to open %s
// for write." printed) when it cannot be opened.
FILE* OpenSaveFile();
// Ends a save: a file is closed; prints done_message, or the error when the file could not be
// written whole.
void FinishSave(FILE* out, const char* done_message);

// ---- Game import ---------------------------------------------------------------------------

// How ImportGameMoves ended (besides the results kPgnEnd and kPgnNextGame of the PGN reader).
constexpr int kImportExit = 0;         // the word "exit"
constexpr int kImportNoMovetext = -2;  // the input ended among the tags

// Reads one game from the PGN reader's place in file (stdin: typed tokens, each read after a
// "read.White(n): " prompt): its tags, a FEN tag setting the position, then each token that is a
// legal move is recorded in the game-history file, played, and its clock charged with no time;
// a token meant as a move that is not legal is reported and passed over. With echo each move is
// printed ("%s ", a line feed after every eighth Black move). Stops at the end of the input
// (kPgnEnd), before the next game's first tag line (kPgnNextGame), at "exit" (kImportExit), or
// at the end of the input among the tags (kImportNoMovetext). *moves counts the moves played.
int ImportGameMoves(search_block* tree, FILE* file, int echo, int* moves);

// ---- Board editor and tablebase line ------------------------------------------------------

// Reads editor lines from the command source until "end" or "." and makes the board they set up
// block 0's position (castle rights derived; an impossible position gives the normal initial
// position): 1. At the end of input nothing has changed: 0.
int EditBoardInteractive();
// Prints the line of best moves the endgame tables give from the block's position with wtm to
// move (nothing without tables, with castle rights, or for a position they cannot score). The
// position is left as it was found.
void ShowTablebaseLine(search_block* tree, int wtm);

// ---- Commands ------------------------------------------------------------------------------

int EditCommand(search_block* tree);
int FenCommand(search_block* tree);
int FlipCommand(search_block* tree);
int FlopCommand(search_block* tree);
int LoadCommand(search_block* tree);
int PgnCommand(search_block* tree);
int ReadCommand(search_block* tree);  // read, reada
int SavegameCommand(search_block* tree);
int SaveposCommand(search_block* tree);
int SetboardCommand(search_block* tree);
int TagsCommand(search_block* tree);
int WildCommand(search_block* tree);
