// The position record: start position, FEN set-up, derivation of the redundant fields, the
// legality test of a set-up position and the consistency check of a running one.
#include <cstring>

#include "engine/engine.h"

// Turns a board description into a full position record and tests whether that record can be
// trusted. Set-up parses FEN words into a local board, copies it into the tree, then
// RebuildPositionState derives the bitboards, counts, material and hash keys from the board and
// ply 0. CheckPositionLegal reads those derived fields together with the global side_to_move, so
// both must be set before it runs; a rejected position is replaced by the standard array.
// CheckPositionConsistency recomputes the same fields for a running position and ends the program
// on a mismatch.
int side_to_move = kWhite;
// When the first character is zero, SetupStartPosition uses the built-in array; otherwise this
// text is parsed as a FEN.
char start_position_text[kStartTextSize];

// Indexed by colour, then kind. Black's values are negative, so adding up all men gives White's
// material minus Black's. Index 0 is no kind of man.
const int32_t signed_piece_values[2][7] = {{0, -100, -325, -325, -500, -970, -40000},
                                           {0, 100, 325, 325, 500, 970, 40000}};
// Must agree with the weights 3, 3, 5 and 9 written out in RebuildPositionState, because the
// consistency check compares the two sums. A full set gives 2*3 + 2*3 + 2*5 + 9 = 31.
const int32_t piece_units[7] = {0, 0, 3, 3, 5, 9, 0};

namespace {

const char* const kColourNames[2] = {"black", "white"};

// Corner squares of the rooks and the king's start square, by colour.
const int kRookCornerA[2] = {56, 0};
const int kRookCornerH[2] = {63, 7};
const int kKingStart[2] = {60, 4};

// A negative value means no rights here. Tested bit by bit without this, -1 would have both low
// bits set and read as both rights present.
int CastleRightsAsBits(int rights) { return rights > 0 ? rights : 0; }

// Sets up the standard array directly (never from a stored text).
void SetupStandardArray(search_block* tree) {
  static const int8_t kBackRank[8] = {kRook, kKnight, kBishop, kQueen, kKing, kBishop, kKnight, kRook};
  position_record& p = tree->position;
  memset(p.board, 0, sizeof p.board);
  for (int f = 0; f < 8; f++) {
    p.board[f] = kBackRank[f];
    p.board[8 + f] = kPawn;
    p.board[48 + f] = -kPawn;
    p.board[56 + f] = static_cast<int8_t>(-kBackRank[f]);
  }
  tree->repetition_counts[kBlack] = tree->repetition_counts[kWhite] = 0;
  side_to_move = kWhite;
  ply_state& state = tree->ply_states[0];
  state.castle_rights[kBlack] = state.castle_rights[kWhite] = 3;
  state.ep_square = 0;
  state.fifty_move_count = 0;
  // Comes last because the derived fields and keys are computed from the board and the ply 0 state
  // filled in above.
  RebuildPositionState(tree);
}

// Writing 0xff to every byte leaves all bits set, so the sets start full rather than empty.
void FillMobilitySets(search_block* tree) {
  memset(tree->mobility_sets, 0xff, sizeof tree->mobility_sets);
}

int PieceCode(char c) {
  switch (c) {
    case 'P': return kPawn;
    case 'N': return kKnight;
    case 'B': return kBishop;
    case 'R': return kRook;
    case 'Q': return kQueen;
    case 'K': return kKing;
    case 'p': return -kPawn;
    case 'n': return -kKnight;
    case 'b': return -kBishop;
    case 'r': return -kRook;
    case 'q': return -kQueen;
    case 'k': return -kKing;
    default: return 0;
  }
}

// Reads the placement field into board; returns 1 on an error (more than 8 squares in a rank).
// An eighth "/" or any other character ends the field.
int ReadPlacement(const char* field, int8_t* board) {
  // FEN lists the eighth rank first, so rank counts down from 7 while file counts up. A rank that
  // ends early leaves its remaining squares empty, since the caller passes a zeroed board.
  int rank = 7, file = 0;
  for (const char* c = field; *c; c++) {
    if (*c == '/') {
      if (rank == 0) break;
      rank--;
      file = 0;
    } else if (*c >= '1' && *c <= '8') {
      // A digit skips that many empty squares. At file 6, a "3" would reach 9 and is refused,
      // while a "2" reaches 8 and exactly fills the rank.
      if (file + (*c - '0') > 8) {
        printf("more than 8 squares on one rank\n");
        return 1;
      }
      // '*' is a single empty square: PieceCode returns 0 for it, so it needs its own test to be
      // told apart from a character that ends the field.
      file += *c - '0';
    } else if (*c == '*' || PieceCode(*c)) {
      if (file >= 8) {
        printf("more than 8 squares on one rank\n");
        return 1;
      }
      board[rank * 8 + file] = static_cast<int8_t>(PieceCode(*c));
      file++;
    } else {
      break;
    }
  }
  return 0;
}

// The bounds test lets callers probe file - 1 or file + 1 at the board's edge. Without it, file -1
// on rank index 4 would become index 31, which is h4.
int HasMan(const int8_t* board, int file, int rank, int code) {
  return file >= 0 && file < 8 && rank >= 0 && rank < 8 && board[rank * 8 + file] == code;
}

}  // namespace

// Computes both keys from scratch by XOR, so the order of squares does not matter. The pawn key
// covers pawns alone; the side to move enters neither key.
void ComputePositionKeys(const position_record& position, const ply_state& state,
                         uint64_t* hash_key, uint64_t* pawn_hash_key) {
  uint64_t key = 0, pawn_key = 0;
  for (int sq = 0; sq < 64; sq++) {
    const int code = position.board[sq];
    if (!code) continue;
    const int colour = code > 0 ? kWhite : kBlack, kind = code > 0 ? code : -code;
    key ^= zobrist_keys[colour][kind][sq];
    if (kind == kPawn) pawn_key ^= zobrist_keys[colour][kind][sq];
  }
  // Square 0 stands for no en passant square. That loses nothing, as a1 can never be one.
  if (state.ep_square) key ^= enpassant_keys[state.ep_square];
  for (int colour = 0; colour < 2; colour++) {
    const int rights = CastleRightsAsBits(state.castle_rights[colour]);
    // A key goes in for a right that is missing, so a position with all four rights gets no
    // castling contribution.
    if (!(rights & 1)) key ^= castle_keys[colour][0];
    if (!(rights & 2)) key ^= castle_keys[colour][1];
  }
  *hash_key = key;
  *pawn_hash_key = pawn_key;
}

// The board and ply_states[0] must be filled in first. Everything derived is overwritten, so
// earlier contents of these fields do not matter.
void RebuildPositionState(search_block* tree) {
  position_record& p = tree->position;
  memset(p.side_bitboards, 0, sizeof p.side_bitboards);
  p.material_evaluation = 0;
  for (int sq = 0; sq < 64; sq++) {
    const int code = p.board[sq];
    if (!code) continue;
    const int colour = code > 0 ? kWhite : kBlack, kind = code > 0 ? code : -code;
    p.side_bitboards[colour][kind] |= set_mask[sq];
    // Slot 0 holds all men of the colour, and the consistency check relies on it being the union
    // of slots 1 to 6.
    p.side_bitboards[colour][0] |= set_mask[sq];
    p.material_evaluation += signed_piece_values[colour][kind];
  }
  ComputePositionKeys(p, tree->ply_states[0], &p.hash_key, &p.pawn_hash_key);
  p.rooks_queens = p.bishops_queens = 0;
  p.TotalAllPieces = 0;
  for (int colour = 0; colour < 2; colour++) {
    const bitboard* sets = p.side_bitboards[colour];
    // Meaningful with exactly one king. CheckPositionLegal rejects other counts before it uses
    // this square.
    p.king_squares[colour] = LowestSetBit(sets[kKing]);
    p.rooks_queens |= sets[kRook] | sets[kQueen];
    p.bishops_queens |= sets[kBishop] | sets[kQueen];
    for (int kind = kPawn; kind <= kKing; kind++)
      p.piece_counts[colour][kind] = static_cast<int8_t>(CountSetBits(sets[kind]));
    const int8_t* n = p.piece_counts[colour];
    // Slot 0 of the counts is not a number of men but the weighted total of pieces, without pawns
    // and king: 31 for a full set.
    p.piece_counts[colour][0] =
        static_cast<int8_t>(3 * n[kKnight] + 3 * n[kBishop] + 5 * n[kRook] + 9 * n[kQueen]);
    // A queen counts as two majors, so a full set gives 2 + 2*1 = 4.
    p.major_count[colour] = static_cast<int8_t>(n[kRook] + 2 * n[kQueen]);
    p.minor_count[colour] = static_cast<int8_t>(n[kKnight] + n[kBishop]);
    // Pawns and kings are included, which makes 32 for the standard array.
    p.TotalAllPieces = static_cast<int8_t>(p.TotalAllPieces + CountSetBits(sets[0]));
  }
  tree->repetition_counts[kBlack] = tree->repetition_counts[kWhite] = 0;
}

// The result of the FEN call can be ignored, because a rejected text leaves the standard array in
// place. The mobility sets are filled on either path.
void SetupStartPosition(search_block* tree) {
  if (start_position_text[0]) {
    SetPositionFromFen(tree, start_position_text, 1);
  } else {
    SetupStandardArray(tree);
  }
  FillMobilitySets(tree);
}

int SetPositionFromFen(search_block* tree, const char* fen, int from_start_text) {
  // Words of their own: a caller may be holding the command line's words.
  static char storage[kMaxWords][kWordSize];
  static char* fields[kMaxWords];
  // The buffers are static, so the pointers are set again on each call before the splitter gets
  // them. It also means two threads must not run this at once.
  for (int i = 0; i < kMaxWords; i++) fields[i] = storage[i];
  const int n = SplitIntoWords(fen, fields, kFenDelimiters);
  return SetPositionFromFen(tree, n, fields, from_start_text);
}

// Returns 1 when the position is accepted, or 0 after falling back to the standard array. Parse
// errors are counted rather than returned at once, so several can be reported in one call. Missing
// castling or en passant words mean none, but a missing side to move is an error.
int SetPositionFromFen(search_block* tree, int nwords, char** fen_words, int from_start_text) {
  static const char kEmpty[] = "";
  const char* placement = nwords >= 1 ? fen_words[0] : kEmpty;
  int8_t board[64] = {};
  int errors = ReadPlacement(placement, board);

  int side = kBlack;
  if (nwords >= 2 && fen_words[1][0] == 'w') {
    side = kWhite;
  } else if (!(nwords >= 2 && fen_words[1][0] == 'b')) {
    printf("side to move is bad\n");
    errors++;
  }

  // Bit 1 is the king's side and bit 2 the queen's side. "Kq" gives White 1 and Black 2; "KQkq"
  // gives 3 for both.
  int rights[2] = {0, 0};
  if (nwords >= 3 && strcmp(fen_words[2], "-") != 0 && fen_words[2][0] != '-') {
    for (const char* c = fen_words[2]; *c; c++) {
      if (*c == 'K') rights[kWhite] |= 1;
      else if (*c == 'Q') rights[kWhite] |= 2;
      else if (*c == 'k') rights[kBlack] |= 1;
      else if (*c == 'q') rights[kBlack] |= 2;
      else {
        printf("castling status is bad.\n");
        errors++;
        break;
      }
    }
  }

  // ep_given: a square was named (a1 is square 0, so ep alone cannot tell).
  int ep = 0;
  bool ep_given = false;
  if (nwords >= 4 && fen_words[3][0] != '-') {
    const char* f = fen_words[3];
    if (f[0] >= 'a' && f[0] <= 'h' && f[1] >= '1' && f[1] <= '8') {
      // For "e6" this is (6-1)*8 + 4 = 44.
      ep = (f[1] - '1') * 8 + (f[0] - 'a');
      ep_given = true;
    } else {
      printf("enpassant status is bad.\n");
      errors++;
    }
  }
  if (ep_given) {
    const int file = FileOf(ep), rank = RankOf(ep);
    // The pawn that just made its double step must stand in front of the square: e6 needs a black
    // pawn on e5, and e3 a white pawn on e4.
    const bool rank6 = rank == 5 && HasMan(board, file, 4, -kPawn);
    const bool rank3 = rank == 2 && HasMan(board, file, 3, kPawn);
    if (!rank6 && !rank3) {
      printf("enpassant status is bad (must be on 3rd/6th rank only.\n");
      errors++;
      ep = 0;
    } else if ((rank6 && side != kWhite) || (rank3 && side != kBlack)) {
      ep = 0;  // the side that moved last cannot take en passant
    }
  }

  // Rights need both the rook on its corner and the king on its start square.
  bool rights_ok = true;
  // The a-file corner goes with bit 2 and the h-file corner with bit 1. A mismatch counts as an
  // error; the claimed right is not quietly removed.
  for (int colour = 0; colour < 2; colour++) {
    const int sign = colour == kWhite ? 1 : -1;
    if (!rights[colour]) continue;
    if (board[kKingStart[colour]] != sign * kKing) rights_ok = false;
    if ((rights[colour] & 2) && board[kRookCornerA[colour]] != sign * kRook) rights_ok = false;
    if ((rights[colour] & 1) && board[kRookCornerH[colour]] != sign * kRook) rights_ok = false;
  }
  if (!rights_ok) {
    printf("ERROR-- castling status does not match board position\n");
    errors++;
  }

  // A set ep square changes the hash key, so one that offers no capture is dropped. With White to
  // move and e6 given, a white pawn on d5 or f5 keeps it.
  if (ep) {
    const int file = FileOf(ep), rank = RankOf(ep);
    if (side == kWhite) {
      if (!HasMan(board, file - 1, rank - 1, kPawn) && !HasMan(board, file + 1, rank - 1, kPawn) &&
          !HasMan(board, file, rank + 1, -kPawn))
        ep = 0;
    } else {
      if (!HasMan(board, file - 1, rank + 1, -kPawn) && !HasMan(board, file + 1, rank + 1, -kPawn) &&
          !HasMan(board, file, rank - 1, kPawn))
        ep = 0;
    }
  }

  // The tree is first written here, even when errors were found above; the fallback below then
  // overwrites it.
  position_record& p = tree->position;
  memcpy(p.board, board, sizeof board);
  ply_state& state = tree->ply_states[0];
  state.castle_rights[kBlack] = static_cast<int8_t>(rights[kBlack]);
  state.castle_rights[kWhite] = static_cast<int8_t>(rights[kWhite]);
  state.ep_square = static_cast<uint8_t>(ep);
  state.fifty_move_count = 0;
  RebuildPositionState(tree);
  // Must precede CheckPositionLegal, which reads this global to decide whose king may not be in
  // check.
  side_to_move = side;

  // The legality test is skipped once parsing has failed. SetupStandardArray also puts
  // side_to_move back to White.
  if (errors || CheckPositionLegal(tree)) {
    PrintLog(kDisplayAlways, "bad string = \"%s\"\n", from_start_text ? start_position_text : placement);
    SetupStandardArray(tree);
    PrintLog(kDisplayAlways, "Illegal position, using normal initial chess position\n");
    return 0;
  }
  if (log_stream) {
    PrintBoard(log_stream, p);
    fflush(log_stream);
  }
  tree->repetition_counts[kBlack] = tree->repetition_counts[kWhite] = 0;
  state.fifty_move_count = 0;
  // A newly entered position drops what belonged to the previous game: mate score, repetition
  // keys, killers, saved variations and the book counter. Set-up from the stored start text leaves
  // these alone.
  if (!from_start_text) {
    last_mate_score = 0;
    ClearRepetitionLists();
    previous_variation.pathl = 0;
    previous_variation.path_depth = 0;
    if (search_blocks[0]) {
      search_blocks[0]->variations[0].pathl = 0;
      search_blocks[0]->variations[0].path_depth = 0;
    }
    moves_out_of_book = 0;
  }
  return 1;
}

// Returns 1 for an illegal position and 0 for a legal one. It goes on after most failures so that
// the log names several problems. Needs RebuildPositionState to have run on this board.
int CheckPositionLegal(search_block* tree) {
  const position_record& p = tree->position;
  int bad = 0;
  for (int colour = kWhite; colour >= kBlack; colour--) {
    const char* name = kColourNames[colour];
    const int8_t* n = p.piece_counts[colour];
    if (n[kPawn] > 8) {
      PrintLog(kDisplayAlways, "illegal position, too many %s pawns\n", name);
      bad = 1;
    }
    // Each knight beyond the first two must be a promoted pawn, so pawns plus knights cannot
    // exceed 8 + 2. Seven pawns and three knights pass; eight and three do not. Bishops and rooks
    // follow the same rule.
    if (n[kPawn] + n[kKnight] > 10) {
      PrintLog(kDisplayAlways, "illegal position, too many %s knights\n", name);
      bad = 1;
    }
    if (n[kPawn] + n[kBishop] > 10) {
      PrintLog(kDisplayAlways, "illegal position, too many %s bishops\n", name);
      bad = 1;
    }
    if (n[kPawn] + n[kRook] > 10) {
      PrintLog(kDisplayAlways, "illegal position, too many %s rooks\n", name);
      bad = 1;
    }
    if (n[kPawn] + n[kQueen] > 10) {
      PrintLog(kDisplayAlways, "illegal position, too many %s queens\n", name);
      bad = 1;
    }
    if (n[kKing] == 0) {
      PrintLog(kDisplayAlways, "illegal position, no %s king\n", name);
      bad = 1;
    }
    if (n[kKing] > 1) {
      PrintLog(kDisplayAlways, "illegal position, too many %s kings\n", name);
      bad = 1;
    }
    // The king is left out of the sum, so 15 is the limit for a side of 16 men.
    if (n[kPawn] + n[kKnight] + n[kBishop] + n[kRook] + n[kQueen] > 15) {
      PrintLog(kDisplayAlways, "illegal position, too many %s pieces\n", name);
      bad = 1;
    }
    if (p.side_bitboards[colour][kPawn] & (rank_masks[0] | rank_masks[7])) {
      PrintLog(kDisplayAlways, "illegal position, %s pawns on first/eighth rank(s)\n", name);
      if (colour == kBlack) return 1;
      bad = 1;
    }
  }
  // Leaving here protects the attack test below, which needs a valid king square for the side not
  // on move.
  if (bad) return 1;
  // If the side to move already attacks the enemy king, it could capture it, so the previous move
  // would have been illegal.
  if (IsSquareAttacked(tree, p.king_squares[side_to_move ^ 1], side_to_move)) {
    PrintLog(kDisplayAlways, "ERROR side not on move is in check!\n");
    return 1;
  }
  return 0;
}

// The ply must be the one whose state belongs to the current board, since its castling rights and
// en passant square enter the hash key. Failures are collected first, so one dump shows all the
// fields that disagree. The function returns silently when everything matches.
void CheckPositionConsistency(search_block* tree, int ply, packed_move move, const char* caller_tag) {
  const position_record& p = tree->position;
  int failed = 0;
  for (int colour = kBlack; colour <= kWhite; colour++) {
    bitboard all = 0;
    for (int kind = kPawn; kind <= kKing; kind++) all |= p.side_bitboards[colour][kind];
    if (all != p.side_bitboards[colour][0]) {
      PrintLog(kDisplayGeneral, "ERROR %s occupied squares is bad!\n", kColourNames[colour]);
      DisplayTwoBitboards(all, p.side_bitboards[colour][0]);
      failed = 1;
    }
  }
  const bitboard* w = p.side_bitboards[kWhite];
  const bitboard* b = p.side_bitboards[kBlack];
  const bitboard bishops_queens = w[kBishop] | w[kQueen] | b[kBishop] | b[kQueen];
  const bitboard rooks_queens = w[kRook] | w[kQueen] | b[kRook] | b[kQueen];
  if (bishops_queens != p.bishops_queens) {
    PrintLog(kDisplayGeneral, "ERROR bishops_queens is bad!\n");
    DisplayTwoBitboards(bishops_queens, p.bishops_queens);
    failed = 1;
  }
  if (rooks_queens != p.rooks_queens) {
    PrintLog(kDisplayGeneral, "ERROR rooks_queens is bad!\n");
    DisplayTwoBitboards(rooks_queens, p.rooks_queens);
    failed = 1;
  }
  // A square held by two sets cancels out in the XOR but stays in the OR, so the results differ
  // when two men share a square.
  bitboard xor_all = 0, or_all = 0;
  for (int colour = 0; colour < 2; colour++)
    for (int kind = kPawn; kind <= kKing; kind++) {
      xor_all ^= p.side_bitboards[colour][kind];
      or_all |= p.side_bitboards[colour][kind];
    }
  if (xor_all != or_all) {
    PrintLog(kDisplayGeneral, "ERROR two pieces on same square\n");
    failed = 1;
  }
  // Kings are left out here although the stored total includes them. With one king each, +40000
  // and -40000 cancel and the totals still agree.
  int material = 0;
  for (int colour = 0; colour < 2; colour++)
    for (int kind = kPawn; kind <= kQueen; kind++)
      material += CountSetBits(p.side_bitboards[colour][kind]) * signed_piece_values[colour][kind];
  if (material != p.material_evaluation) {
    PrintLog(kDisplayGeneral, "ERROR  material_evaluation is wrong, good=%d, bad=%d\n", material,
             p.material_evaluation);
    failed = 1;
  }
  for (int colour = kBlack; colour <= kWhite; colour++) {
    int units = 0;
    for (int kind = kKnight; kind <= kQueen; kind++)
      units += CountSetBits(p.side_bitboards[colour][kind]) * piece_units[kind];
    if (units != p.piece_counts[colour][0]) {
      PrintLog(kDisplayGeneral, "ERROR  %s pieces is wrong, good=%d, bad=%d\n", kColourNames[colour], units,
               p.piece_counts[colour][0]);
      failed = 1;
    }
  }
  for (int colour = kBlack; colour <= kWhite; colour++) {
    const int pawns = CountSetBits(p.side_bitboards[colour][kPawn]);
    if (pawns != p.piece_counts[colour][kPawn]) {
      PrintLog(kDisplayGeneral, "ERROR  %s pawns is wrong, good=%d, bad=%d\n", kColourNames[colour], pawns,
               p.piece_counts[colour][kPawn]);
      failed = 1;
    }
  }
  const int total = CountSetBits(or_all);
  if (total != p.TotalAllPieces) {
    PrintLog(kDisplayGeneral, "ERROR!  TotalAllPieces is wrong, correct=%d  bad=%d\n", total, p.TotalAllPieces);
    failed = 1;
  }
  // First direction: every bit in a piece set must have its signed code on the board. s &= s - 1
  // clears the lowest bit, so the loop runs once per man.
  for (int colour = 0; colour < 2; colour++)
    for (int kind = kPawn; kind <= kKing; kind++) {
      const int code = colour == kWhite ? kind : -kind;
      for (bitboard s = p.side_bitboards[colour][kind]; s; s &= s - 1) {
        const int sq = LowestSetBit(s);
        if (p.board[sq] != code) {
          PrintLog(kDisplayGeneral, "ERROR!  board[%d]=%d, should be %d\n", sq, p.board[sq], code);
          failed = 1;
        }
      }
    }
  // Opposite direction: every man on the board must have its bit. The test on kind comes first, so
  // that a corrupt code is not used as an index.
  for (int sq = 0; sq < 64; sq++) {
    const int code = p.board[sq];
    if (!code) continue;
    const int colour = code > 0 ? kWhite : kBlack, kind = code > 0 ? code : -code;
    if (kind > kKing || !(p.side_bitboards[colour][kind] & set_mask[sq])) {
      PrintLog(kDisplayGeneral, "ERROR!  bitboards/board[%d] don't agree!\n", sq);
      failed = 1;
      break;
    }
  }
  for (int sq = 0; sq < 64; sq++)
    if (!(or_all & set_mask[sq]) && p.board[sq]) {
      PrintLog(kDisplayGeneral, "ERROR!  board[%d]=%d, should be 0\n", sq, p.board[sq]);
      failed = 1;
    }
  // Recomputed with the same routine as set-up, so a difference means the stored key has drifted
  // from the board or from this ply's state.
  uint64_t key, pawn_key;
  ComputePositionKeys(p, tree->ply_states[ply], &key, &pawn_key);
  if (key != p.hash_key) {
    PrintLog(kDisplayGeneral, "ERROR!  hash_key is bad.\n");
    failed = 1;
  }
  if (pawn_key != p.pawn_hash_key) {
    PrintLog(kDisplayGeneral, "ERROR!  pawn_hash_key is bad.\n");
    failed = 1;
  }
  if (!failed) return;
  PrintLog(kDisplayAlways, "processor id: cpu-%d\n", tree->owner_thread);
  PrintLog(kDisplayAlways, "current move:\n");
  DisplayMoveFields("move=", move);
  PrintBoard(stdout, tree->position);
  PrintLog(kDisplayAlways, "called from %s, ply=%d\n", caller_tag, ply);
  PrintLog(kDisplayAlways, "node=%llu\n", static_cast<unsigned long long>(tree->node_count));
  PrintLog(kDisplayAlways, "active path:\n");
  // Moves are listed from ply 1. The kPlySlots bound keeps the loop inside the array even if ply
  // itself is corrupt.
  for (int i = 1; i <= ply && i < kPlySlots; i++) {
    char label[16];
    snprintf(label, sizeof label, "ply=%d", i);
    DisplayMoveFields(label, tree->ply_moves[i]);
  }
  EndProgram(1);
}

// Works on search_blocks[0], whichever tree is being set up, and does nothing while that block is
// not yet allocated. Killer moves are wiped along with the repetition keys.
void ClearRepetitionLists() {
  search_block* block = search_blocks[0];
  if (!block) return;
  memset(block->killer_moves, 0, sizeof block->killer_moves);
  memset(block->repetition_keys, 0, sizeof block->repetition_keys);
}
