// EPD records on the kit board: positions between records and the board, the legality test and
// the repair of a record's move operands as canonical SAN.
#pragma once

#include <cstdint>

#include "epdkit/epd_record.h"
#include "epdkit/kit_board.h"

// Men per colour and kind, and per colour, as EPDCountMen found them.
extern int16_t men_count[2][6];
extern int16_t men_total[2];

// A new record of the position (no operations).
EPDRecord* EPDRecordFromBoard(const int16_t* codes, int colour, int castling, int ep_target);
// A new record of the kit position.
EPDRecord* EPDRecordFromKit();
// The four EPD fields of the position as a new heap string.
char* EPDBoardText(const int16_t* codes, int colour, int castling, int ep_target);
char* EPDKitPositionText();
// Sets kit_board and kit_environment from the record: clocks from the first operand of hmvc and
// fmvn (0 and 1 without them, held within their fields' ranges), both kings located. The
// position becomes the root: moves left on the stacks no longer lead to it, so they are
// dropped (EPDClearHistory). Callers generate afterwards.
void EPDSetBoardFromRecord(const EPDRecord* record);
void EPDCountMen();
// 1 when the kit position passes the legality tests: men counts, one king each, no pawn on
// the first or last rank, castling rights with king and rook at home, a sound en-passant
// square, the side not to move not in check.
int EPDIsLegalPosition();
// Sets the record's position on the kit board; when it is legal, rewrites the move operands of
// am, bm, pm, pv, sm and sv as canonical SAN and returns 1; otherwise returns 0 and leaves the
// record unchanged.
int EPDRepairRecord(EPDRecord* record);
// Every operand that names a legal move of the current frame becomes its canonical SAN.
void EPDRepairMoveList(EPDOperation* operation);
// The same for the first operand only.
void EPDRepairFirstMove(EPDOperation* operation);
// The operands as a line played from the kit position: each is rewritten and played until one
// names no legal move, or until the next position could no longer be generated without filling
// the move tree or the stacks. The moves played are taken back afterwards.
void EPDRepairVariation(EPDOperation* operation);
