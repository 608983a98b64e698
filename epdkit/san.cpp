// EPD Kit SAN: the writer under a vector of writing choices, the exact and the flexible reader,
// and the sort of a frame by SAN.
#include "epdkit/san.h"

#include <cstring>

#include "epdkit/kit_memory.h"
#include "epdkit/kit_movegen.h"

// Writes chess moves as SAN text and reads text back by writing the moves of the current frame and
// comparing, so there is no separate parser. EPDSANEncodeVariant composes each text in the shared
// san_buffer and san_length, then copies it out, so only one text can be under construction at a
// time. The exact reader compares with the canonical text, while the flexible one also tries other
// writing choices. Both readers and the sort work on current_frame, whose moves must be generated
// beforehand.
char san_buffer[kSANSize];
int16_t san_length;

namespace {

// The order here is the odometer order, first entry fastest. It decides which vector the flexible
// reader prefers, so reordering the entries can change which move an ambiguous text names.
int16_t EPDSANVariant::*const kVariantFields[kSANVariantFields] = {
    &EPDSANVariant::capture_mark,    &EPDSANVariant::lower_case,
    &EPDSANVariant::check_mark,      &EPDSANVariant::castle_style,
    &EPDSANVariant::promotion_style, &EPDSANVariant::pawn_capture_target,
    &EPDSANVariant::mate_mark,       &EPDSANVariant::ep_suffix,
    &EPDSANVariant::stalemate_mark,  &EPDSANVariant::move_dash,
    &EPDSANVariant::from_file_mode,  &EPDSANVariant::from_rank_mode};

// These values index kVariantFields, so both lists must keep the same order.
enum VariantField {
  kCaptureMark, kLowerCase, kCheckMark, kCastleStyle, kPromotionStyle, kPawnCaptureTarget,
  kMateMark, kEpSuffix, kStalemateMark, kMoveDash, kFromFileMode, kFromRankMode
};

// Returns a reference, so the odometer loops can step and reset a choice in place.
inline int16_t& Field(EPDSANVariant& v, int field) { return v.*kVariantFields[field]; }
inline int16_t Field(const EPDSANVariant& v, int field) { return v.*kVariantFields[field]; }

inline char LowerLetter(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// En passant is recognised by its special code, whatever captured_piece holds.
inline bool IsCapture(const EPDMove& m) {
  return m.captured_piece != kKitEmpty || m.special == kKitEnPassant;
}

void EncodePromotion(const EPDMove& m, int style) {
  // The range test relies on the four promotion codes being consecutive from knight to queen.
  // Other moves get no suffix.
  if (m.special < kKitPromoteKnight || m.special > kKitPromoteQueen) return;
  const char letter = piece_letters[promotion_kind[m.special]];
  switch (style) {
    case 1:
      EPDSANEncodeChar(letter);
      break;
    case 2:
      EPDSANEncodeChar('/');
      EPDSANEncodeChar(letter);
      break;
    case 3:
      EPDSANEncodeChar('(');
      EPDSANEncodeChar(letter);
      EPDSANEncodeChar(')');
      break;
    // Style 0 and values out of range both give the "=Q" form.
    default:
      EPDSANEncodeChar('=');
      EPDSANEncodeChar(letter);
      break;
  }
}

// Capture mark, or the dash of a non-capture when asked for.
void EncodeCaptureOrDash(const EPDMove& m, const EPDSANVariant& v) {
  // Looking at captured_piece alone is enough here, since just the piece and king branches call
  // this. Pawn moves, en passant among them, are tested with IsCapture in EncodeMoveBody.
  if (m.captured_piece != kKitEmpty) EPDSANEncodeCaptureMark(v.capture_mark);
  else if (v.move_dash == 1) EPDSANEncodeChar('-');
}

void EncodeMoveBody(const EPDMove& m, const EPDSANVariant& v) {
  const int kind = kind_of_code[m.moving_piece & 15];
  const int16_t flags = m.flags;
  switch (kind) {
    case kKitKnight:
    case kKitBishop:
    case kKitRook:
    case kKitQueen:
      EPDSANEncodeChar(piece_letters[kind]);
      // Mode 2 completes the origin square when only the other half is needed. A knight going from
      // b1 to d2 that needs its rank is "N1d2" with mode 0 and "Nb1d2" with mode 2.
      if ((flags & kKitNeedsFile) || v.from_file_mode == 1 ||
          ((flags & kKitNeedsRank) && v.from_file_mode == 2))
        EPDSANEncodeFile(m.from_square);
      if ((flags & kKitNeedsRank) || v.from_rank_mode == 1 ||
          ((flags & kKitNeedsFile) && v.from_rank_mode == 2))
        EPDSANEncodeRank(m.from_square);
      EncodeCaptureOrDash(m, v);
      EPDSANEncodeSquare(m.to_square);
      break;
    case kKitKing:
      if (m.special == kKitCastleKingSide || m.special == kKitCastleQueenSide) {
        static const char* const kCastles[2][4] = {{"O-O", "0-0", "OO", "00"},
                                                   {"O-O-O", "0-0-0", "OOO", "000"}};
        const int side = m.special == kKitCastleQueenSide;
        // Styles 0 to 3 pick a fixed text, and the origin and dash choices then have no effect.
        // Style 4 falls through to a plain king move such as "Kg1", and any other value is treated
        // as 0.
        if (v.castle_style != 4) {
          const int style = v.castle_style >= 0 && v.castle_style < 4 ? v.castle_style : 0;
          EPDSANEncodeText(kCastles[side][style]);
          break;
        }
        EPDSANEncodeChar('K');
        if (v.from_file_mode == 1) EPDSANEncodeFile(m.from_square);
        if (v.from_rank_mode == 1) EPDSANEncodeRank(m.from_square);
        if (v.move_dash == 1) EPDSANEncodeChar('-');
        EPDSANEncodeSquare(m.to_square);
        break;
      }
      EPDSANEncodeChar('K');
      if (v.from_file_mode == 1) EPDSANEncodeFile(m.from_square);
      if (v.from_rank_mode == 1) EPDSANEncodeRank(m.from_square);
      EncodeCaptureOrDash(m, v);
      EPDSANEncodeSquare(m.to_square);
      break;
    case kKitPawn:
      // The origin file is written first in every case. For an ordinary push it doubles as the
      // target file, so "e4" is this file plus the target rank below.
      EPDSANEncodeFile(m.from_square);
      if (v.from_rank_mode == 1) EPDSANEncodeRank(m.from_square);
      if (IsCapture(m)) {
        EPDSANEncodeCaptureMark(v.capture_mark);
        // With the short target, e4 takes d5 becomes "exd", or "ed" when the capture mark is left
        // out as well.
        if (v.pawn_capture_target == 1) EPDSANEncodeFile(m.to_square);
        else EPDSANEncodeSquare(m.to_square);
        if (m.special == kKitEnPassant && v.ep_suffix == 1) EPDSANEncodeText("ep");
      } else {
        if (v.move_dash == 1) EPDSANEncodeChar('-');
        // The target file is added only on request: with both origin modes at 1 the push from e2
        // to e4 reads "e2e4", and with the dash "e2-e4".
        if (v.from_file_mode == 1) EPDSANEncodeFile(m.to_square);
        EPDSANEncodeRank(m.to_square);
      }
      EncodePromotion(m, v.promotion_style);
      break;
    default:  // no man: only the marks are written
      break;
  }
}

void EncodeSuffixes(const EPDMove& m, const EPDSANVariant& v) {
  // A mating move may carry the check flag too. Mate takes precedence, so the two marks are not
  // both written.
  if ((m.flags & kKitCheck) && !(m.flags & kKitMate)) {
    if (v.check_mark == 0) EPDSANEncodeChar('+');
    else if (v.check_mark == 2) EPDSANEncodeText("ch");
  }
  if (m.flags & kKitMate) {
    if (v.mate_mark == 0) EPDSANEncodeChar('#');
    else if (v.mate_mark == 2) EPDSANEncodeChar('+');
    else if (v.mate_mark == 3) EPDSANEncodeText("++");
  }
  if ((m.flags & kKitStalemate) && v.stalemate_mark == 1) EPDSANEncodeChar('=');
}

// Bounds of the flexible reader: the values of each field worth trying in the current frame.
void FlexibleBounds(EPDSANVariant* bounds) {
  // Bounds are exclusive: a field with bound 1 stays at 0, and one with bound 5 runs from 0 to 4.
  // Fields are widened below only when some move of the frame calls for it, which keeps the search
  // small.
  for (int f = 0; f < kSANVariantFields; f++) Field(*bounds, f) = 1;
  const int count = current_frame.move_count;
  if (count > 0) bounds->lower_case = 2;
  for (int i = 0; i < count; i++) {
    const EPDMove& m = current_frame.first_move[i];
    const int kind = kind_of_code[m.moving_piece & 15];
    if (IsCapture(m)) bounds->capture_mark = 5;
    if (m.flags & kKitCheck) bounds->check_mark = 3;
    if (m.special == kKitCastleKingSide || m.special == kKitCastleQueenSide)
      bounds->castle_style = 5;
    if (m.special >= kKitPromoteKnight && m.special <= kKitPromoteQueen)
      bounds->promotion_style = 4;
    if (kind == kKitPawn) bounds->pawn_capture_target = 2;
    if (m.flags & kKitMate) bounds->mate_mark = 4;
    if (m.special == kKitEnPassant) bounds->ep_suffix = 2;
    if (m.flags & kKitStalemate) bounds->stalemate_mark = 2;
    if (!IsCapture(m)) bounds->move_dash = 2;
    // A knight, bishop, rook or queen move that needs its file has it written under all three
    // modes, so such moves give no reason to widen the bound.
    if (!(m.flags & kKitNeedsFile)) bounds->from_file_mode = 3;
    if (!(m.flags & kKitNeedsRank)) bounds->from_rank_mode = 3;
  }
}

// The fields whose value can change how the move is written (a superset), in field order;
// every other field may stay 0 without changing the text.
int TextFields(const EPDMove& m, int* fields) {
  const int kind = kind_of_code[m.moving_piece & 15];
  const bool castles =
      kind == kKitKing && (m.special == kKitCastleKingSide || m.special == kKitCastleQueenSide);
  const bool pawn_capture = kind == kKitPawn && IsCapture(m);
  // Each condition must cover every case in which EncodeMoveBody or EncodeSuffixes looks at the
  // field. A field missing here would stay 0 in the flexible reader, and texts that depend on it
  // would not be found. A field too many only costs time.
  int n = 0;
  if (IsCapture(m)) fields[n++] = kCaptureMark;
  fields[n++] = kLowerCase;
  if ((m.flags & kKitCheck) && !(m.flags & kKitMate)) fields[n++] = kCheckMark;
  if (castles) fields[n++] = kCastleStyle;
  if (kind == kKitPawn && m.special >= kKitPromoteKnight && m.special <= kKitPromoteQueen)
    fields[n++] = kPromotionStyle;
  if (pawn_capture) fields[n++] = kPawnCaptureTarget;
  if (m.flags & kKitMate) fields[n++] = kMateMark;
  if (kind == kKitPawn && m.special == kKitEnPassant) fields[n++] = kEpSuffix;
  if (m.flags & kKitStalemate) fields[n++] = kStalemateMark;
  if (!IsCapture(m) || castles) fields[n++] = kMoveDash;
  // A pawn capture has its origin file written regardless of the mode, so trying the mode would
  // repeat the same texts.
  if (!pawn_capture) fields[n++] = kFromFileMode;
  fields[n++] = kFromRankMode;
  return n;
}

// a comes before b in odometer order (field 11 the most significant).
bool ComesBefore(const EPDSANVariant& a, const EPDSANVariant& b) {
  // The highest differing field decides. A vector with only from_rank_mode at 1 therefore comes
  // after all vectors that have it at 0, whatever their other fields hold.
  for (int f = kSANVariantFields - 1; f >= 0; f--)
    if (Field(a, f) != Field(b, f)) return Field(a, f) < Field(b, f);
  return false;
}

}  // namespace

void EPDSANEncodeChar(char c) {
  // Indexes 0 to 14 take text, and index 15 takes nothing but a NUL. Characters go in at
  // san_length, so a caller starting a new text must first reset it to 0, as EPDSANEncodeVariant
  // does.
  if (san_length < kSANSize - 1 || (san_length == kSANSize - 1 && c == 0)) {
    san_buffer[san_length++] = c;
    return;
  }
  EPDFatal("EPDSANEncodeChar: overflow");
}

// The mask keeps the square within 0 to 63 before it is used for a table lookup.
void EPDSANEncodeFile(int square) { EPDSANEncodeChar(file_letters[KitFile(square & 63)]); }
void EPDSANEncodeRank(int square) { EPDSANEncodeChar(rank_letters[KitRank(square & 63)]); }

void EPDSANEncodeSquare(int square) {
  EPDSANEncodeFile(square);
  EPDSANEncodeRank(square);
}

void EPDSANEncodeText(const char* text) {
  for (; *text; text++) EPDSANEncodeChar(*text);
}

void EPDSANEncodeCaptureMark(int capture_mark) {
  // The zero entry stands for writing nothing (choice 1). Values out of range write nothing
  // either.
  static const char kMarks[5] = {'x', 0, ':', '*', '-'};
  if (capture_mark >= 0 && capture_mark < 5 && kMarks[capture_mark])
    EPDSANEncodeChar(kMarks[capture_mark]);
}

void EPDSANEncodeVariant(const EPDMove* move, char* out, const EPDSANVariant* variant) {
  san_length = 0;
  // An illegal move's text starts with a star, so the readers match it only when the given text
  // has the star too.
  if (move->flags & kKitIllegal) EPDSANEncodeChar('*');
  EncodeMoveBody(*move, *variant);
  EncodeSuffixes(*move, *variant);
  if (variant->lower_case == 1)
    for (int i = 0; i < san_length; i++) san_buffer[i] = LowerLetter(san_buffer[i]);
  // Clears what a longer earlier text left behind. The readers need the terminating NUL, and the
  // sort compares all 16 bytes.
  memset(san_buffer + san_length, 0, kSANSize - san_length);
  memcpy(out, san_buffer, kSANSize);
}

void EPDSANEncode(const EPDMove* move, char* out) {
  static const EPDSANVariant kCanonical = {};
  EPDSANEncodeVariant(move, out, &kCanonical);
}

EPDMove* EPDSANDecode(const char* text, int16_t exact) {
  return exact ? EPDSANDecodeExact(text) : EPDSANDecodeFlexible(text);
}

EPDMove* EPDSANDecodeExact(const char* text) {
  // Looks at no more than 16 bytes, so a text without a NUL among them is refused without reading
  // further.
  if (!text || strnlen(text, kSANSize) >= kSANSize) return nullptr;
  for (int i = 0; i < current_frame.move_count; i++) {
    char written[kSANSize];
    EPDSANEncode(current_frame.first_move + i, written);
    if (!strcmp(written, text)) return current_frame.first_move + i;
  }
  return nullptr;
}

EPDMove* EPDSANDecodeFlexible(const char* text) {
  if (!text) return nullptr;
  const size_t length = strnlen(text, kSANSize);
  if (length >= kSANSize) return nullptr;
  char lower[kSANSize] = {};
  // At most 15 characters are copied, so the zeroed array stays terminated. Lowering the input as
  // well lets text in any mixture of cases, such as "nF3", match a move written under lower_case
  // 1.
  for (size_t i = 0; i < length; i++) lower[i] = LowerLetter(text[i]);
  EPDSANVariant bounds;
  FlexibleBounds(&bounds);

  // Each move's first vector in odometer order under which it is written as the text; the
  // earliest such vector over the frame wins, and within it the first move. Fields that cannot
  // change a move's text stay 0 while its vectors are tried: the first vector of the full
  // odometer that writes the move as the text has them at 0.
  EPDSANVariant best = {};
  EPDMove* found = nullptr;
  for (int i = 0; i < current_frame.move_count; i++) {
    EPDMove* move = current_frame.first_move + i;
    int fields[kSANVariantFields];
    const int n = TextFields(*move, fields);
    EPDSANVariant v = {};
    for (;;) {
      // A move's vectors only rise in odometer order, so once one is not before the best, none of
      // the later ones can be. An equal vector stops here too, which keeps the earlier move on a
      // tie.
      if (found && !ComesBefore(v, best)) break;
      char written[kSANSize];
      EPDSANEncodeVariant(move, written, &v);
      if (!strcmp(written, v.lower_case == 1 ? lower : text)) {
        best = v;
        found = move;
        break;
      }
      // Steps to the next vector over this move's own fields, carrying into the next field when
      // one reaches its bound. For a capture written "Nxf6", the text "Nf6" fails at all zeros;
      // capture_mark then becomes 1 and the second try matches.
      int k = 0;
      for (; k < n; k++) {
        int16_t& value = Field(v, fields[k]);
        if (++value < Field(bounds, fields[k])) break;
        value = 0;
      }
      if (k == n) break;  // every vector of this move tried
    }
  }
  return found;
}

int EPDNextVariant(EPDSANVariant* variant, const EPDSANVariant* bounds) {
  for (int f = 0; f < kSANVariantFields; f++) {
    int16_t& value = Field(*variant, f);
    // Returns as soon as a field can advance without a carry. With bounds 5 and 2 on the first two
    // fields, (4, 0) becomes (0, 1) and the result is 0.
    if (++value < Field(*bounds, f)) return 0;
    value = 0;
  }
  return 1;
}

// Bubble sort over texts written once up front; each swap moves text and move together so that the
// two arrays stay in step. Equal texts are not swapped, so their order is kept and the loop ends.
// Bytes compare by character code, which puts "Nf3" before "e4". Moves change places inside the
// frame, so a pointer obtained earlier from a reader may afterwards refer to a different move.
void EPDSortMovesBySAN() {
  const int count = current_frame.move_count;
  EPDMove* const moves = current_frame.first_move;
  char* texts = static_cast<char*>(EPDMemoryGrab(static_cast<size_t>(count) * kSANSize));
  for (int i = 0; i < count; i++) EPDSANEncode(moves + i, texts + i * kSANSize);
  for (bool swapped = true; swapped;) {
    swapped = false;
    for (int i = 0; i + 1 < count; i++) {
      char* a = texts + i * kSANSize;
      char* b = a + kSANSize;
      if (memcmp(a, b, kSANSize) > 0) {
        char text[kSANSize];
        memcpy(text, a, kSANSize);
        memcpy(a, b, kSANSize);
        memcpy(b, text, kSANSize);
        const EPDMove move = moves[i];
        moves[i] = moves[i + 1];
        moves[i + 1] = move;
        swapped = true;
      }
    }
  }
  EPDMemoryRelease(texts);
}
