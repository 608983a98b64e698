// Move text: SAN or long algebraic output, and input in SAN, long algebraic, coordinate and
// castling forms, matched against the legal moves of the position. Plies 65 and 66 of the block
// are the scratch plies.
#include <cstring>

#include "engine/engine.h"

// Zero or below makes MoveToText look for the shortest text that reads back as the move; a
// positive value keeps the full from-square, Ng1f3 instead of Nf3. Castling is O-O or O-O-O either
// way.
shared_setting<int32_t> output_long = 0;

namespace {

// The caller's ply state is copied here before a trial move is made, so the caller's own entry
// stays as it was.
constexpr int kScratchPly = kMaxPly + 1;
const char kPieceLetters[] = " PNBRQK";

// Piece code of a letter of either case, 0 when it names no piece.
int LetterKind(char c) {
  switch (c) {
    case 'P': case 'p': return kPawn;
    case 'N': case 'n': return kKnight;
    case 'B': case 'b': return kBishop;
    case 'R': case 'r': return kRook;
    case 'Q': case 'q': return kQueen;
    case 'K': case 'k': return kKing;
    default: return 0;
  }
}

bool IsFile(char c) { return c >= 'a' && c <= 'h'; }
bool IsRank(char c) { return c >= '1' && c <= '8'; }

// What a move text asks for; -1 marks a free element.
struct MovePattern {
  int piece = kPawn;
  int from_file = -1, from_rank = -1, to_file = -1, to_rank = -1;
  int promote = -1;
  // True demands a capture; false still allows one, so Nd5 also finds a knight that takes on d5.
  bool capture = false;
  bool check = false;
};

// Compares only what the packed move itself holds. Whether the move gives check can be seen only
// once it is made, so that test is left to MatchLegalMoves.
bool Fits(const MovePattern& want, packed_move m) {
  if (MovePiece(m) != want.piece) return false;
  const int from = MoveFrom(m), to = MoveTo(m);
  if (want.from_file >= 0 && FileOf(from) != want.from_file) return false;
  if (want.from_rank >= 0 && RankOf(from) != want.from_rank) return false;
  if (want.to_file >= 0 && FileOf(to) != want.to_file) return false;
  if (want.to_rank >= 0 && RankOf(to) != want.to_rank) return false;
  if (want.capture && !MoveCaptured(m)) return false;
  if (want.promote >= 0 && MovePromote(m) != want.promote) return false;
  return true;
}

// The legal moves at the scratch ply that fit the pattern; returns how many, the first in *found.
// A pattern that names the target square of a man other than the king looks only at the moves
// onto that square; any other pattern at every move of the position.
int MatchLegalMoves(search_block* tree, int wtm, const MovePattern& want, bool exact_promotion,
                    packed_move* found) {
  packed_move list[kMaxMovesPerPosition];
  packed_move* end;
  if (want.piece >= kPawn && want.piece <= kQueen && want.to_file >= 0 && want.to_rank >= 0) {
    end = GenerateMovesOntoSquare(tree, kScratchPly, wtm, want.piece, want.to_rank * 8 + want.to_file, list);
  } else {
    end = GenerateCaptures(tree, kScratchPly, wtm, list);
    end = GenerateQuietMoves(tree, kScratchPly, wtm, end);
  }
  int count = 0;
  for (packed_move* m = list; m < end; m++) {
    if (!Fits(want, *m)) continue;
    // The coordinate form must name its promotion: with promote at -1 only moves with promotion 0
    // pass, so e7e8 finds nothing and e7e8q finds one move. In SAN the same gap lets all four
    // promotions through, and e8 comes out ambiguous.
    if (exact_promotion && MovePromote(*m) != (want.promote < 0 ? 0 : want.promote)) continue;
    // The generators also give moves that expose the mover's king, so each candidate is made,
    // tested and taken back. A pinned knight drops out here and does not make Nd2 ambiguous.
    MakeMove(tree, kScratchPly, *m, wtm);
    bool keep = !InCheck(tree, wtm);
    if (keep && want.check) keep = InCheck(tree, wtm ^ 1);
    UnmakeMove(tree, kScratchPly, *m, wtm);
    if (!keep) continue;
    // Counting goes on after the first hit, since the callers accept a text only when exactly one
    // move fits.
    if (count++ == 0) *found = *m;
  }
  return count;
}

// Takes an algebraic text apart from its end; false when it cannot be read at all.
bool ParseAlgebraic(char* text, MovePattern* want) {
  // A lower-case b normally means the file; doubled, as in bb5, the first one is taken as the
  // bishop.
  if (text[0] == 'b' && text[1] == 'b') text[0] = 'B';
  if (char* plus = strchr(text, '+')) {
    *plus = 0;
    want->check = true;
  }
  size_t n = strlen(text);
  if (char* equals = strchr(text, '=')) {
    const int kind = LetterKind(equals[1]);
    want->promote = kind ? kind : 7;  // an unknown letter fits no move
    *equals = 0;
    n = strlen(text);
  } else if (n > 0 && LetterKind(text[n - 1])) {
    // A closing piece letter without an equals sign is a promotion too, as in e8Q. A complete
    // target square ends in a digit and cannot be mistaken for one.
    want->promote = LetterKind(text[n - 1]);
    text[--n] = 0;
  }
  if (n > 0 && IsRank(text[n - 1])) {
    want->to_rank = text[n - 1] - '1';
    text[--n] = 0;
  }
  if (n > 0 && IsFile(text[n - 1])) {
    want->to_file = text[n - 1] - 'a';
    text[--n] = 0;
  }
  char* rest = text;
  // A lower-case b stays out because it is the file here, as in bxc3; the other piece letters do
  // not collide with the files a to h.
  if (rest[0] && rest[0] != 'b' && LetterKind(rest[0])) {
    want->piece = LetterKind(rest[0]);
    rest++;
    n--;
  }
  // For Nbxd2 the steps above leave "bx": the x is taken off here, and the b then becomes the
  // from-file.
  if (n > 0 && rest[n - 1] == 'x') {
    want->capture = true;
    rest[--n] = 0;
  }
  // The from-square: nothing, a rank, a file, or a file and a rank, optionally followed by the
  // "-" of the long form.
  if (n > 0 && rest[n - 1] == '-') rest[--n] = 0;
  if (n == 0) return true;
  if (n == 1 && IsRank(rest[0])) {
    want->from_rank = rest[0] - '1';
    return true;
  }
  if (!IsFile(rest[0])) return false;
  want->from_file = rest[0] - 'a';
  if (n == 1) return true;
  if (n == 2 && IsRank(rest[1])) {
    want->from_rank = rest[1] - '1';
    return true;
  }
  return false;
}

const char* const kShortCastles[] = {"o-o", "o-o+", "O-O", "O-O+", "0-0", "0-0+"};
const char* const kLongCastles[] = {"o-o-o", "o-o-o+", "O-O-O", "O-O-O+", "0-0-0", "0-0-0+"};

// 1 for the king side, 2 for the queen side, 0 for anything else. The whole text must match, so
// O-O-O is not taken for O-O by its beginning.
int CastlingForm(const char* text) {
  if (text[0] != 'o' && text[0] != 'O' && text[0] != '0') return 0;
  for (const char* form : kShortCastles)
    if (!strcmp(text, form)) return 1;
  for (const char* form : kLongCastles)
    if (!strcmp(text, form)) return 2;
  return 0;
}

char* AppendSquare(char* out, int square) {
  *out++ = static_cast<char>('a' + FileOf(square));
  *out++ = static_cast<char>('1' + RankOf(square));
  return out;
}

}  // namespace

// Reads from-square and to-square, then an optional promotion letter with or without an equals
// sign. The result is 0 for an empty text and whenever the number of fitting legal moves is not
// one.
packed_move ParseCoordinateMove(search_block* tree, const char* original, int ply, int wtm,
                                int silent) {
  if (!original[0]) return 0;
  tree->ply_states[kScratchPly] = tree->ply_states[ply];
  // A check mark behind the squares reads as in SAN ("+" asks for a check, "#" is ignored), so
  // that the long form of a checking move reads back.
  char text[64];
  strncpy(text, original, sizeof text - 1);
  text[sizeof text - 1] = 0;
  MovePattern want;
  if (strlen(text) > 4) {
    if (char* mate = strchr(text + 4, '#')) *mate = 0;
    if (char* plus = strchr(text + 4, '+')) {
      *plus = 0;
      want.check = true;
    }
  }
  bool fits_nothing = false;
  if (!IsFile(text[0]) || !IsRank(text[1]) || !IsFile(text[2]) || !IsRank(text[3])) {
    fits_nothing = true;
  } else {
    want.from_file = text[0] - 'a';
    want.from_rank = text[1] - '1';
    want.to_file = text[2] - 'a';
    want.to_rank = text[3] - '1';
    const char fifth = text[4];
    char letter = 0;
    if (fifth == '=') letter = text[5];
    else if (fifth != 0 && fifth != ' ') letter = fifth;
    if (letter) {
      want.promote = LetterKind(letter);
      if (!want.promote) fits_nothing = true;
    }
  }
  packed_move found = 0;
  int count = 0;
  if (!fits_nothing) {
    const position_record& p = tree->position;
    // The text carries no piece letter, so the board supplies the piece. Dropping the sign does no
    // harm for an enemy man: only moves of side wtm are generated, and none starts there.
    const int code = p.board[want.from_rank * 8 + want.from_file];
    want.piece = code < 0 ? -code : code;
    if (want.piece) count = MatchLegalMoves(tree, wtm, want, true, &found);
  }
  if (count == 1) return found;
  if (!silent) PrintLog(kDisplayAlways, "Illegal move: %s\n", original);
  return 0;
}

// The marks ! and ? are cut in the caller's own buffer, so text must be writable. Later cuts are
// made in a copy, which leaves the text whole for the messages.
packed_move TextToMove(search_block* tree, char* text, int ply, int wtm, int silent) {
  if (char* mark = strchr(text, '!')) *mark = 0;
  if (char* mark = strchr(text, '?')) *mark = 0;
  if (!text[0]) return 0;
  if (IsFile(text[0]) && IsRank(text[1]) && IsFile(text[2]) && IsRank(text[3]))
    return ParseCoordinateMove(tree, text, ply, wtm, silent);
  tree->ply_states[kScratchPly] = tree->ply_states[ply];
  char copy[64];
  strncpy(copy, text, sizeof copy - 1);
  copy[sizeof copy - 1] = 0;
  if (char* mate = strchr(copy, '#')) *mate = 0;

  MovePattern want;
  bool readable = true;
  if (const int form = CastlingForm(copy)) {
    want.piece = kKing;
    // The e-file is demanded so that O-O cannot match a plain king step from f1 to g1.
    want.from_file = 4;
    want.from_rank = want.to_rank = wtm ? 0 : 7;
    want.to_file = form == 1 ? 6 : 2;
  } else {
    readable = ParseAlgebraic(copy, &want);
  }
  packed_move found = 0;
  const int count = readable ? MatchLegalMoves(tree, wtm, want, false, &found) : 0;
  if (count == 1) return found;
  if (!silent) {
    if (!readable) PrintLog(kDisplayAlways, "Illegal move (unrecognizable): %s\n", text);
    else if (count > 1) PrintLog(kDisplayAlways, "Illegal move (ambiguous): %s\n", text);
    else PrintLog(kDisplayAlways, "Illegal move: %s\n", text);
  }
  return 0;
}

// The result lives in a buffer of the calling thread and is overwritten by that thread's next
// call, so two results cannot share one print. The board must hold the position before the move,
// and ply supplies its castling and en passant state.
const char* MoveToText(search_block* tree, packed_move move, int ply, int wtm) {
  thread_local char text[16];
  if (!move) {
    strcpy(text, "null");
    return text;
  }
  const int from = MoveFrom(move), to = MoveTo(move), piece = MovePiece(move);
  const int captured = MoveCaptured(move), promote = MovePromote(move);
  char* end;
  if (piece == kKing && (to - from == 2 || from - to == 2)) {
    strcpy(text, FileOf(to) == 2 ? "O-O-O" : "O-O");
    end = text + strlen(text);
  } else {
    char* out = text;
    if (piece != kPawn) *out++ = kPieceLetters[piece];
    out = AppendSquare(out, from);
    if (captured) *out++ = 'x';
    out = AppendSquare(out, to);
    if (promote) {
      *out++ = '=';
      *out++ = kPieceLetters[promote];
    }
    *out = 0;
    end = out;
    if (output_long <= 0) {
      // Shortest form that reads back as this move alone.
      char candidates[3][16];
      int n = 0;
      char promotion[3] = {0, 0, 0};
      if (promote) {
        promotion[0] = '=';
        promotion[1] = kPieceLetters[promote];
      }
      const char file = static_cast<char>('a' + FileOf(from));
      const char rank = static_cast<char>('1' + RankOf(from));
      char target[3] = {static_cast<char>('a' + FileOf(to)), static_cast<char>('1' + RankOf(to)), 0};
      if (piece == kPawn) {
        if (!captured) {
          snprintf(candidates[n++], 16, "%s%s", target, promotion);
          snprintf(candidates[n++], 16, "%c%s%s", file, target, promotion);
        } else {
          snprintf(candidates[n++], 16, "%cx%s%s", file, target, promotion);
        }
      } else {
        const char letter = kPieceLetters[piece];
        const char* x = captured ? "x" : "";
        snprintf(candidates[n++], 16, "%c%s%s", letter, x, target);
        snprintf(candidates[n++], 16, "%c%c%s%s", letter, file, x, target);
        snprintf(candidates[n++], 16, "%c%c%s%s", letter, rank, x, target);
      }
      for (int i = 0; i < n; i++) {
        char probe[16];
        strcpy(probe, candidates[i]);
        // An ambiguous candidate gives 0 and the next one is tried. If all of them fail, as for a
        // queen that needs both file and rank, the long form already in text stays.
        if (TextToMove(tree, probe, ply, wtm, 1) == move) {
          strcpy(text, candidates[i]);
          end = text + strlen(text);
          break;
        }
      }
    }
  }
  // Castling and long output arrive here without a probe, so the scratch state has to be set
  // before the move is made.
  tree->ply_states[kScratchPly] = tree->ply_states[ply];
  MakeMove(tree, kScratchPly, move, wtm);
  if (InCheck(tree, wtm ^ 1)) {
    packed_move replies[kMaxMovesPerPosition];
    // No evasion means mate; this relies on GenerateEvasions giving only legal moves.
    const bool mate = GenerateEvasions(tree, kScratchPly + 1, wtm ^ 1, replies) == replies;
    *end++ = mate ? '#' : '+';
    *end = 0;
  }
  UnmakeMove(tree, kScratchPly, move, wtm);
  return text;
}

void DisplayMoveFields(const char* text, packed_move move) {
  PrintLog(kDisplayAlways, "%s  piece=%d, from=%d, to=%d, captured=%d, promote=%d\n", text, MovePiece(move),
           MoveFrom(move), MoveTo(move), MoveCaptured(move), MovePromote(move));
}

void DisplayTwoBitboards(bitboard a, bitboard b) {
  // Starting at rank index 7 puts rank 8 on the top row. Each cell is bit rank * 8 + file, so rank
  // 7 with file 4 reads bit 60, e8.
  for (int rank = 7; rank >= 0; rank--) {
    for (int file = 7; file >= 0; file--) printf("%s", (a >> (rank * 8 + file)) & 1 ? "X " : "- ");
    printf("    ");
    for (int file = 7; file >= 0; file--) printf("%s", (b >> (rank * 8 + file)) & 1 ? "X " : "- ");
    printf("\n");
  }
}
