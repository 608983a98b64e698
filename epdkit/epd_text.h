// EPD text: reading a line into a record, writing a record as a line, and the normalised order
// of operations and operands.
#pragma once

#include "epdkit/epd_record.h"

// The longest EPD text read (the line length of the file commands and the referee link); a
// longer text is refused.
constexpr int kEPDTextLimit = 4095;

// A new normalised record, or null when the text is not a valid EPD line (no message).
EPDRecord* EPDDecode(const char* text);
// Normalises the record and returns its EPD text as a new heap string without a line end. An
// operand of unknown kind, a side other than White or Black, or an en-passant square off the
// board is a switch fault.
char* EPDEncode(EPDRecord* record);
// Operations sorted by opcode, then the operands of every am and bm by text (stable, byte-wise).
void EPDNormalize(EPDRecord* record);
void EPDSortOperations(EPDRecord* record);
void EPDSortOperands(EPDOperation* operation);

// Letter tests, case-insensitive: 1 or 0; the index tests give the position or -1.
int EPDSameLetter(char a, char b);
int EPDIsPieceLetter(char c);
int EPDPieceLetterIndex(char c);
int EPDIsColourLetter(char c);
int EPDColourLetterIndex(char c);
int EPDIsFileLetter(char c);
int EPDFileLetterIndex(char c);
int EPDIsRankLetter(char c);
int EPDRankLetterIndex(char c);
