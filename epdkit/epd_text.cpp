// EPD text: the reader, the writer and the normalised order of a record.
#include "epdkit/epd_text.h"

#include <cctype>
#include <cstring>
#include <string>

#include "epdkit/kit_board.h"
#include "epdkit/kit_list.h"
#include "epdkit/kit_memory.h"

namespace {

// The cast matters because isspace is undefined for negative values other than EOF, which a signed
// char above 127 would give. The terminator is no space, so skipping loops stop at the end of the
// text.
inline bool IsSpace(char c) { return isspace(static_cast<unsigned char>(c)) != 0; }
inline bool IsOpcodeChar(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  return isalnum(u) || c == '_';
}

// The position in the table serves as the code of the letter. The count keeps the search off the
// table's terminator, so a zero character gives -1.
int LetterIndex(const char* letters, int count, char c) {
  for (int i = 0; i < count; i++)
    if (EPDSameLetter(letters[i], c)) return i;
  return -1;
}

// A length of 0 gives an empty string rather than null, as for an operand written as two quotes.
char* HeapSpan(const char* start, size_t length) {
  char* text = static_cast<char*>(EPDMemoryGrab(length + 1));
  memcpy(text, start, length);
  text[length] = 0;
  return text;
}

// The other square in the byte is kept. Square 5 goes to byte 2, high nibble; square 4 to the low
// nibble of the same byte.
inline void SetNibble(EPDRecord* record, int square, int code) {
  uint8_t& byte = record->packed_board[square >> 1];
  if (square & 1) byte = static_cast<uint8_t>((byte & 0x0F) | (code << 4));
  else byte = static_cast<uint8_t>((byte & 0xF0) | code);
}

// The four position fields; p is left after the en-passant field. false on any error.
bool DecodePosition(const char*& p, EPDRecord* record) {
  // The text starts at the eighth rank, so the first character describes square 56, and files
  // counts the squares filled so far in the rank.
  int rank = 7, files = 0;
  for (; *p && !IsSpace(*p); p++) {
    const char c = *p;
    if (c == '/') {
      // A slash must follow exactly eight squares and cannot follow the last rank.
      if (files != 8 || rank == 0) return false;
      rank--;
      files = 0;
    } else if (c >= '1' && c <= '8') {
      // A rank such as 5p4 fails here: 5 + 1 squares are filled and 4 more would make 10.
      if (files + (c - '0') > 8) return false;
      files += c - '0';
    } else if (EPDIsPieceLetter(c)) {
      if (files >= 8) return false;
      const int colour = isupper(static_cast<unsigned char>(c)) ? kKitWhite : kKitBlack;
      SetNibble(record, rank * 8 + files, code_of_colour_kind[colour][EPDPieceLetterIndex(c)]);
      files++;
    } else {
      return false;
    }
  }
  if (rank != 0 || files != 8 || !*p) return false;

  while (IsSpace(*p)) p++;
  if (!*p || !EPDIsColourLetter(*p)) return false;
  record->active_colour = static_cast<int16_t>(EPDColourLetterIndex(*p++));
  if (!IsSpace(*p)) return false;

  while (IsSpace(*p)) p++;
  if (!*p) return false;
  int castling = 0;
  if (*p == '-') {
    p++;
  } else {
    static const char kLetters[4] = {'K', 'Q', 'k', 'q'};
    // One pass in the order K, Q, k, q makes each letter optional but fixes their order. Kq sets
    // bits 0 and 3, giving 9; in qK the K is left over and the space test below fails.
    for (int i = 0; i < 4; i++) {
      if (*p != kLetters[i]) continue;
      castling |= 1 << i;
      p++;
      if (!*p) return false;
    }
  }
  if (!IsSpace(*p)) return false;
  record->castling = static_cast<int16_t>(castling);

  while (IsSpace(*p)) p++;
  if (!*p) return false;
  if (*p == '-') {
    p++;
  } else {
    if (!EPDIsFileLetter(p[0]) || !EPDIsRankLetter(p[1])) return false;
    // Squares count from a1 along the ranks, so e3 gives 8 * 2 + 4 = 20.
    record->ep_target =
        static_cast<int16_t>(8 * EPDRankLetterIndex(p[1]) + EPDFileLetterIndex(p[0]));
    p += 2;
  }
  // The text may end here, since a record without operations is valid.
  return !*p || IsSpace(*p);
}

// One operation: opcode, operands, ";". false on any error.
bool DecodeOperation(const char*& p, EPDRecord* record) {
  if (!IsOpcodeChar(*p)) return false;
  const char* start = p;
  while (IsOpcodeChar(*p)) p++;
  // Until it is appended the operation belongs to this function, so each failing return below has
  // to release it.
  EPDOperation* operation = EPDNewOperation();
  operation->opcode = HeapSpan(start, p - start);
  while (IsSpace(*p)) p++;
  for (;;) {
    // The end of the text before a semicolon is an error, even when the last operand is complete.
    if (!*p) {
      EPDReleaseOperation(operation);
      return false;
    }
    if (*p == ';') break;
    EPDOperand* operand = EPDNewOperand();
    if (*p == '"') {
      // The next double quote closes the operand; there is no escape, and spaces and semicolons
      // inside are plain text.
      start = ++p;
      while (*p && *p != '"') p++;
      if (!*p) {
        EPDReleaseOperand(operand);
        EPDReleaseOperation(operation);
        return false;
      }
      operand->operand_kind = 0;
      operand->operand_text = HeapSpan(start, p - start);
      p++;
    } else {
      // A bare operand ends at a space or semicolon, so in "bm e4;" the text is e4 and the
      // semicolon is left for the loop to see.
      start = p;
      while (*p && !IsSpace(*p) && *p != ';') p++;
      if (!*p) {
        EPDReleaseOperand(operand);
        EPDReleaseOperation(operation);
        return false;
      }
      operand->operand_kind = 1;
      operand->operand_text = HeapSpan(start, p - start);
    }
    EPDAppendOperand(operation, operand);
    while (IsSpace(*p)) p++;
  }
  p++;
  EPDAppendOperation(record, operation);
  while (IsSpace(*p)) p++;
  return true;
}

// Null compares as an empty text. Capitals sort before small letters in ASCII, so Nf3 comes before
// e4.
inline bool TextBefore(const char* a, const char* b) {
  return strcmp(a ? a : "", b ? b : "") < 0;  // strcmp compares as unsigned characters
}

}  // namespace

// Only ASCII letters are folded, so the result does not depend on the locale as tolower would.
int EPDSameLetter(char a, char b) {
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  return lower(a) == lower(b);
}

int EPDIsPieceLetter(char c) { return EPDPieceLetterIndex(c) >= 0; }
int EPDPieceLetterIndex(char c) { return LetterIndex(piece_letters, 6, c); }
int EPDIsColourLetter(char c) { return EPDColourLetterIndex(c) >= 0; }
int EPDColourLetterIndex(char c) { return LetterIndex(colour_letters, 2, c); }
int EPDIsFileLetter(char c) { return EPDFileLetterIndex(c) >= 0; }
int EPDFileLetterIndex(char c) { return LetterIndex(file_letters, 8, c); }
int EPDIsRankLetter(char c) { return EPDRankLetterIndex(c) >= 0; }
int EPDRankLetterIndex(char c) { return LetterIndex(rank_letters, 8, c); }

EPDRecord* EPDDecode(const char* text) {
  // strnlen stops one past the limit, so a huge text is not scanned to its end; a text of exactly
  // kEPDTextLimit characters is accepted.
  if (!text || strnlen(text, kEPDTextLimit + 1) > static_cast<size_t>(kEPDTextLimit))
    return nullptr;
  const char* p = text;
  while (IsSpace(*p)) p++;
  if (!*p) return nullptr;
  EPDRecord* record = EPDNewRecord();
  if (!DecodePosition(p, record)) {
    // This also releases the operations already appended before the one that failed.
    EPDReleaseRecord(record);
    return nullptr;
  }
  while (IsSpace(*p)) p++;
  while (*p) {
    if (!DecodeOperation(p, record)) {
      EPDReleaseRecord(record);
      return nullptr;
    }
  }
  EPDNormalize(record);
  return record;
}

// Encoding sorts the record in place, so operation and operand pointers stay usable but their
// order may change. The caller owns the returned text.
char* EPDEncode(EPDRecord* record) {
  EPDNormalize(record);
  std::string text;
  for (int rank = 7; rank >= 0; rank--) {
    int empty = 0;
    for (int file = 0; file < 8; file++) {
      const int code = EPDPackedCode(record->packed_board, rank * 8 + file);
      if (code >= kKitEmpty) {
        empty++;
        continue;
      }
      // A run of empty squares is written when a piece ends it, or after the rank's last file:
      // four empty squares, a white pawn and three more give 4P3.
      if (empty) text += static_cast<char>('0' + empty);
      empty = 0;
      const char letter = piece_letters[kind_of_code[code]];
      text += colour_of_code[code] == kKitWhite ? letter : static_cast<char>(letter + 32);
    }
    if (empty) text += static_cast<char>('0' + empty);
    if (rank) text += '/';
  }
  if (record->active_colour != kKitWhite && record->active_colour != kKitBlack)
    EPDSwitchFault("EPDEncode");
  text += ' ';
  text += colour_letters[record->active_colour];
  text += ' ';
  // Bits above the low four are ignored. The letters are added in the order DecodePosition
  // demands.
  if (!(record->castling & 15)) {
    text += '-';
  } else {
    if (record->castling & kKitWhiteKingSide) text += 'K';
    if (record->castling & kKitWhiteQueenSide) text += 'Q';
    if (record->castling & kKitBlackKingSide) text += 'k';
    if (record->castling & kKitBlackQueenSide) text += 'q';
  }
  text += ' ';
  if (record->ep_target == -1) {
    text += '-';
  } else {
    if (record->ep_target < 0 || record->ep_target > 63) EPDSwitchFault("EPDEncode");
    text += file_letters[KitFile(record->ep_target)];
    text += rank_letters[KitRank(record->ep_target)];
  }
  for (const EPDOperation* operation = record->operation_head; operation;
       operation = operation->next) {
    text += ' ';
    if (operation->opcode) text += operation->opcode;
    for (const EPDOperand* operand = operation->operand_head; operand; operand = operand->next) {
      const char* operand_text = operand->operand_text ? operand->operand_text : "";
      text += ' ';
      // The text goes out unchanged, so a quoted one must hold no double quote: DecodeOperation
      // would end the operand there.
      if (operand->operand_kind == 0) {
        text += '"';
        text += operand_text;
        text += '"';
      } else if (operand->operand_kind == 1) {
        text += operand_text;
      } else {
        EPDSwitchFault("EPDEncode");
      }
    }
    text += ';';
  }
  return EPDStringGrab(text.c_str());
}

void EPDNormalize(EPDRecord* record) {
  EPDSortOperations(record);
  // The moves of am and bm are sets, so sorting them loses nothing. Other operands keep their
  // order, which carries meaning in a pv line or in the name and value pairs of ptp.
  for (EPDOperation* operation = record->operation_head; operation; operation = operation->next)
    if (operation->opcode && (!strcmp(operation->opcode, "am") || !strcmp(operation->opcode, "bm")))
      EPDSortOperands(operation);
}

// The order is by bytes, so c9 comes before cc and acd before bm.
void EPDSortOperations(EPDRecord* record) {
  KitListSort(record->operation_head, record->operation_tail,
              [](const EPDOperation* a, const EPDOperation* b) {
                return TextBefore(a->opcode, b->opcode);
              });
}

void EPDSortOperands(EPDOperation* operation) {
  KitListSort(operation->operand_head, operation->operand_tail,
              [](const EPDOperand* a, const EPDOperand* b) {
                return TextBefore(a->operand_text, b->operand_text);
              });
}
