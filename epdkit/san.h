// EPD Kit SAN writer and reader over the legal moves of the current frame (EPDGenerate).
#pragma once

#include <cstdint>

#include "epdkit/kit_board.h"

// Twelve writing choices; all zeros is the kit's canonical SAN.
struct EPDSANVariant {
  int16_t capture_mark;         // 0 "x", 1 nothing, 2 ":", 3 "*", 4 "-"
  int16_t lower_case;           // 1 the whole text in lower case
  int16_t check_mark;           // 0 "+", 1 nothing, 2 "ch"
  int16_t castle_style;         // 0 O-O, 1 0-0, 2 OO, 3 00, 4 as a king move
  int16_t promotion_style;      // 0 "=Q", 1 "Q", 2 "/Q", 3 "(Q)"
  int16_t pawn_capture_target;  // 1 only the target file of a pawn capture
  int16_t mate_mark;            // 0 "#", 1 nothing, 2 "+", 3 "++"
  int16_t ep_suffix;            // 1 "ep" after an en-passant capture
  int16_t stalemate_mark;       // 1 "=" after a stalemating move
  int16_t move_dash;            // 1 "-" before the target of a non-capture
  int16_t from_file_mode;       // 0 when needed, 1 always, 2 also when only the rank is needed
  int16_t from_rank_mode;       // 0 when needed, 1 always, 2 also when only the file is needed
};
constexpr int kSANVariantFields = 12;

// SAN texts hold at most 15 characters in a 16-byte field padded with NUL bytes.
constexpr int kSANSize = 16;
extern char san_buffer[kSANSize];
extern int16_t san_length;

// Writes the move's text under the vector into out (16 bytes, NUL padded).
void EPDSANEncodeVariant(const EPDMove* move, char* out, const EPDSANVariant* variant);
// The canonical SAN.
void EPDSANEncode(const EPDMove* move, char* out);

// The move of the current frame that the text names, or null; exact reading when exact is not
// 0 (the text must be a move's canonical SAN), else flexible. A text of more than 15 characters
// names no move. The result points into the frame.
EPDMove* EPDSANDecode(const char* text, int16_t exact);
EPDMove* EPDSANDecodeExact(const char* text);
// The first vector, in odometer order, under which some move of the frame is written as the
// text decides; within it the first move in frame order.
EPDMove* EPDSANDecodeFlexible(const char* text);
// Steps the vector like an odometer (field 0 fastest) within the bounds: 1 when it wrapped back
// to all zeros.
int EPDNextVariant(EPDSANVariant* variant, const EPDSANVariant* bounds);
// Sorts the moves of the current frame by their canonical SAN, byte-wise.
void EPDSortMovesBySAN();

// Pieces of the writer: each appends to san_buffer; a sixteenth character other than the
// terminating NUL is fatal.
void EPDSANEncodeChar(char c);
void EPDSANEncodeFile(int square);
void EPDSANEncodeRank(int square);
void EPDSANEncodeSquare(int square);
void EPDSANEncodeText(const char* text);
void EPDSANEncodeCaptureMark(int capture_mark);
