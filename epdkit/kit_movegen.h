// EPD Kit move generation, playing and taking back moves, attack and check tests, enumeration.
// Every pass works on the frame in current_frame; generation writes the frame of kit_ply right
// after the frame on top of frame_stack (at the base of the tree at ply 0).
#pragma once

#include <cstdint>

#include "epdkit/kit_board.h"

// The legal move copied out by EPDLegalMoveAt.
extern EPDMove legal_move_copy;

// Pseudo-legal moves of the side to move into a new current_frame, all flags 0. A frame that
// would start at move kMoveTreeLimit or later is fatal.
void EPDGeneratePL();
// EPDGenerateScreened, then EPDMarkChecksAndMates: the legal moves with every SAN flag.
void EPDGenerate();
// EPDGeneratePL, EPDMarkIllegal, EPDDropIllegal, EPDMarkDisambiguation.
void EPDGenerateScreened();
// Plays and takes back each move of the frame: flags 0x10, 2 (check) and 1 (illegal).
void EPDMarkIllegal();
// Moves the illegal moves behind the others and lowers move_count by their number.
void EPDDropIllegal();
// Flags 0x40 and 0x80 on knight, bishop, rook and queen moves that share a target.
void EPDMarkDisambiguation();
// Flag 4 on mating moves; 8 and 0x100 on stalemating moves.
void EPDMarkChecksAndMates();

// Plays move (a pointer into the current frame, which must be current_move): pushes the
// environment and the frame, changes board and environment, sets the move's flags. Playing a
// move at kit_ply 511 is fatal.
void EPDExecute(EPDMove* move);
// Plays the move of the current frame equal to move (EPDSameMove); none is fatal.
void EPDExecuteUpdate(const EPDMove* move);
// Takes back the last played move, which must be move.
void EPDRetractMove(const EPDMove* move);
// Takes back the last played move (the current_move of the frame on top of frame_stack).
void EPDRetractCurrent();
void EPDRetractAll();
// The current position becomes the root: tree and stacks back to their bases, kit_ply 0.
void EPDClearHistory();
// EPDClearHistory, then the initial position (no generation).
void EPDResetToInitial();

// 1 when a man of colour (0 White, 1 Black) attacks square on kit_board; a square outside the
// board (-1: no king) is not attacked.
int EPDSquareAttacked(int colour, int square);
int EPDAttackedByWhite(int square);
int EPDAttackedByBlack(int square);
int EPDSideToMoveInCheck();
int EPDOtherSideInCheck();

// The first move of the current frame equal to move, or null.
EPDMove* EPDFindMove(const EPDMove* move);
// 1 when both moves have the same squares, pieces and special value (flags ignored).
int EPDSameMove(const EPDMove* a, const EPDMove* b);
// Copies the flags of the equal move of the current frame into move, when there is one.
void EPDCopyMoveFlags(EPDMove* move);

// Number of legal move sequences of that length from the kit position (depth 0 or less: 1).
// Leaves the stacks as it found them and the root's pseudo-legal moves in current_frame.
uint64_t EPDEnumerate(int16_t depth);
int16_t EPDLegalMoveCount();
// Copies the move at index of the current frame into legal_move_copy and returns its address
// (null for an index outside the frame).
EPDMove* EPDLegalMoveAt(int index);
