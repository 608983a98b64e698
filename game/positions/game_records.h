// Positions and game records: the FEN text of a position, the game's stored start text, setting
// the game position from FEN fields, and the Elo tag values of the game's PGN tags.
#pragma once

#include "engine/engine.h"
#include "game/game.h"

// The four FEN fields of tree's position (ply 0) with wtm to move: placement, side, castling,
// en passant, separated by single blanks. One static buffer, overwritten by the next call.
const char* PositionToFenText(const search_block* tree, int wtm);

// start_position_text becomes the FEN of block 0's position ("savepos *").
void StoreStartPositionText();

// Sets the game position (block 0) from FEN fields, as "setboard" does: a bad FEN is reported
// and gives the standard start position; the game record starts at move 1 of the new position
// (BeginGameRecordAtPosition); the predicted move, the previous line and the end of the old game
// are dropped; the position becomes the start text.
void SetGamePositionFromFen(int field_count, char** fields);
// The same from one text of fields separated by blanks, tabs, semicolons or "=".
void SetGamePositionFromText(const char* fen);

// The game record starts at block 0's position: move number 1, and with Black to move White's
// first move is recorded as passed (side_to_move ends as Black).
void BeginGameRecordAtPosition();

// The destination of a save command whose words were split again without "/": standard output
// without a file name, else the file words[1] opened for writing; NULL (and "unable to open %s
// for write." printed) when it cannot be opened.
FILE* OpenSaveFile();
// Ends a save: a file is closed; prints done_message, or the error when the file could not be
// written whole.
void FinishSave(FILE* out, const char* done_message);

// The WhiteElo and BlackElo tag values (at most 127 characters); empty by default.
extern char white_elo_text[kPgnTagSize];
extern char black_elo_text[kPgnTagSize];
