// EPD Kit move generation on kit_board, playing and taking back moves through the frame and
// environment stacks, attack tests and the enumeration of move sequences.
#include "epdkit/kit_movegen.h"

#include "epdkit/kit_memory.h"

// Finds the moves of a position, plays and takes them back, and counts move sequences. Generation
// writes pseudo-legal moves into a frame of one shared array; legality, check and mate are then
// learned by making each move and testing whether a king's square is attacked. The board is
// changed in place, while the environment and the current frame go onto two stacks, so moves must
// be taken back in the reverse order of play. A frame has to be generated before a move is played
// from it, because playing writes flags into that frame and the replies are stored behind it.
EPDMove legal_move_copy;

namespace {

// The squares of castling, by colour and side (0 king side, 1 queen side): the king's and the
// rook's home and target squares, and the square beside the queen-side rook that must also be
// empty (the king side has none: its rook stands next to its target).
struct CastleSquares {
  int16_t king_from, rook_from, king_to, rook_to, also_empty;
  int16_t right;  // the castling bit
};
// Squares count from a1 = 0 along the ranks to h8 = 63, so White's king side reads e1 = 4, h1 = 7,
// g1 = 6, f1 = 5.
constexpr CastleSquares kCastles[2][2] = {
    {{4, 7, 6, 5, -1, kKitWhiteKingSide}, {4, 0, 2, 3, 1, kKitWhiteQueenSide}},
    {{60, 63, 62, 61, -1, kKitBlackKingSide}, {60, 56, 58, 59, 57, kKitBlackQueenSide}}};
constexpr int kA1 = 0, kE1 = 4, kH1 = 7, kA8 = 56, kE8 = 60, kH8 = 63;

inline int ColourOf(int code) { return colour_of_code[code & 15]; }
inline int KindOf(int code) { return kind_of_code[code & 15]; }

// Writes at top and returns the next free slot. No bound is tested here: EPDGeneratePL tests only
// the start of a frame, so the array needs room for a whole frame beyond that limit.
inline EPDMove* AddMove(EPDMove* top, int from, int to, int piece, int captured, int special) {
  top->flags = 0;
  top->from_square = static_cast<int16_t>(from);
  top->to_square = static_cast<int16_t>(to);
  top->moving_piece = static_cast<int16_t>(piece);
  top->captured_piece = static_cast<int16_t>(captured);
  top->special = static_cast<int16_t>(special);
  return top + 1;
}

// A pawn move to a target: four promotions (knight, bishop, rook, queen) from the seventh rank.
inline EPDMove* AddPawnMove(EPDMove* top, int from, int to, int piece, int promotes) {
  // Reads kKitEmpty for a push and the victim's code for a capture, so one function serves both.
  const int captured = kit_board[to];
  if (!promotes) return AddMove(top, from, to, piece, captured, kKitOrdinary);
  // Relies on the four promotion values being consecutive, from knight to queen.
  for (int special = kKitPromoteKnight; special <= kKitPromoteQueen; special++)
    top = AddMove(top, from, to, piece, captured, special);
  return top;
}

// A pawn on e2 (12) can push to 20 and 28 and capture on 19 and 21.
EPDMove* GenerateWhitePawn(EPDMove* top, int square) {
  const int rank = KitRank(square), file = KitFile(square);
  if (rank == 7) return top;  // a pawn on its last rank has no move
  const int promotes = rank == 6;
  if (kit_board[square + 8] == kKitEmpty) {
    top = AddPawnMove(top, square, square + 8, kKitWhitePawn, promotes);
    // Tested only inside the single-step branch, so a pawn cannot jump over a man directly in
    // front of it.
    if (rank == 1 && kit_board[square + 16] == kKitEmpty)
      top = AddMove(top, square, square + 16, kKitWhitePawn, kKitEmpty, kKitOrdinary);
  }
  // The file tests stop captures from wrapping round the board: from a2 (8), adding 7 would give
  // h2 (15).
  if (file != 0 && ColourOf(kit_board[square + 7]) == kKitBlack)
    top = AddPawnMove(top, square, square + 7, kKitWhitePawn, promotes);
  if (file != 7 && ColourOf(kit_board[square + 9]) == kKitBlack)
    top = AddPawnMove(top, square, square + 9, kKitWhitePawn, promotes);
  const int ep = kit_environment.ep_target;
  // The target square is empty, so the move records no captured piece; the special value alone
  // tells the playing and undoing code to handle the pawn beside it. The rank test keeps out a
  // target left by the mover's own side.
  if (rank == 4 && ep != -1) {
    if (file != 0 && square + 7 == ep)
      top = AddMove(top, square, ep, kKitWhitePawn, kKitEmpty, kKitEnPassant);
    if (file != 7 && square + 9 == ep)
      top = AddMove(top, square, ep, kKitWhitePawn, kKitEmpty, kKitEnPassant);
  }
  return top;
}

// Mirrors the white generator: steps are negative, the double step starts on rank index 6,
// promotion on 1 and en passant on 3.
EPDMove* GenerateBlackPawn(EPDMove* top, int square) {
  const int rank = KitRank(square), file = KitFile(square);
  if (rank == 0) return top;
  const int promotes = rank == 1;
  if (kit_board[square - 8] == kKitEmpty) {
    top = AddPawnMove(top, square, square - 8, kKitBlackPawn, promotes);
    if (rank == 6 && kit_board[square - 16] == kKitEmpty)
      top = AddMove(top, square, square - 16, kKitBlackPawn, kKitEmpty, kKitOrdinary);
  }
  if (file != 0 && ColourOf(kit_board[square - 9]) == kKitWhite)
    top = AddPawnMove(top, square, square - 9, kKitBlackPawn, promotes);
  if (file != 7 && ColourOf(kit_board[square - 7]) == kKitWhite)
    top = AddPawnMove(top, square, square - 7, kKitBlackPawn, promotes);
  const int ep = kit_environment.ep_target;
  if (rank == 3 && ep != -1) {
    if (file != 0 && square - 9 == ep)
      top = AddMove(top, square, ep, kKitBlackPawn, kKitEmpty, kKitEnPassant);
    if (file != 7 && square - 7 == ep)
      top = AddMove(top, square, ep, kKitBlackPawn, kKitEmpty, kKitEnPassant);
  }
  return top;
}

// Single steps (knight jumps, king steps) in directions first..last.
EPDMove* GenerateSteps(EPDMove* top, int square, int code, int colour, int first, int last) {
  const int edge = EdgeIndex(square);
  for (int d = first; d <= last; d++) {
    // edge_board is walked in parallel with kit_board and is non-empty outside the 64 squares.
    // This test must come first, as the kit_board index may be invalid beyond the edge.
    if (edge_board[edge + edge_offsets[d]] != kKitEmpty) continue;
    const int to = square + board_offsets[d];
    const int target = kit_board[to];
    if (ColourOf(target) != colour) top = AddMove(top, square, to, code, target, kKitOrdinary);
  }
  return top;
}

// Walks each line until the edge or the first man. Empty squares give quiet moves, an enemy man
// gives one capture, and a man of the same colour gives nothing.
EPDMove* GenerateSlides(EPDMove* top, int square, int code, int colour, int first, int last) {
  const int other = other_colour[colour];
  const int edge = EdgeIndex(square);
  for (int d = first; d <= last; d++) {
    int e = edge, to = square;
    for (;;) {
      // e and to must advance together: e detects the edge, to addresses the real board.
      e += edge_offsets[d];
      if (edge_board[e] != kKitEmpty) break;
      to += board_offsets[d];
      const int target = kit_board[to];
      if (target == kKitEmpty) {
        top = AddMove(top, square, to, code, kKitEmpty, kKitOrdinary);
        continue;
      }
      if (ColourOf(target) == other) top = AddMove(top, square, to, code, target, kKitOrdinary);
      break;
    }
  }
  return top;
}

// Castling: the rights stand for the rooks; the king's square, the square it crosses and its
// target must not be attacked, the squares between king and rook must be empty.
EPDMove* GenerateCastling(EPDMove* top, int square, int code, int colour) {
  const int other = other_colour[colour];
  for (int side = 0; side < 2; side++) {
    const CastleSquares& c = kCastles[colour][side];
    // Neither king nor rook is looked up on the board, so a set right must mean that both stand at
    // home. EPDExecute keeps this true by clearing rights. The square beside the queen-side rook
    // (b1 or b8) must be empty but may be attacked.
    if (!(kit_environment.castling & c.right) || kit_board[c.rook_to] != kKitEmpty ||
        kit_board[c.king_to] != kKitEmpty ||
        (c.also_empty >= 0 && kit_board[c.also_empty] != kKitEmpty))
      continue;
    // The start and crossing squares have to be tested here, because the later legality test looks
    // only at the king's final square.
    if (EPDSquareAttacked(other, c.king_from) || EPDSquareAttacked(other, c.rook_to) ||
        EPDSquareAttacked(other, c.king_to))
      continue;
    top = AddMove(top, square, c.king_to, code, kit_board[c.king_to],
                  side ? kKitCastleQueenSide : kKitCastleKingSide);
  }
  return top;
}

// Where the kit position's king of a colour stands (-1 none).
inline int KingSquare(int colour) {
  return colour == kKitWhite ? kit_environment.white_king_square
                             : kit_environment.black_king_square;
}

// Changes the board for a move by colour; each changed square and its old code are saved in
// saved (at most four) so that the change can be undone. Returns the number saved.
struct SavedSquare {
  int16_t square, code;
};

// Records the old code before overwriting it; swapping these steps would make the undo restore the
// new code.
inline void SetSquare(SavedSquare* saved, int& n, int square, int code) {
  saved[n].square = static_cast<int16_t>(square);
  saved[n].code = kit_board[square];
  n++;
  kit_board[square] = static_cast<int16_t>(code);
}

// Touches only the board. Castling fills all four saved slots, en passant three, and ordinary
// moves and promotions two.
int MoveMen(const EPDMove& move, int colour, SavedSquare* saved) {
  colour &= 1;
  int n = 0;
  const int from = move.from_square, to = move.to_square;
  switch (move.special) {
    case kKitOrdinary:
      SetSquare(saved, n, from, kKitEmpty);
      SetSquare(saved, n, to, move.moving_piece);
      break;
    case kKitEnPassant:
      SetSquare(saved, n, from, kKitEmpty);
      SetSquare(saved, n, to, move.moving_piece);
      // The captured pawn stands one rank behind the target: for White's e5xd6, from is 36, to is
      // 43 and the cleared square is 35.
      SetSquare(saved, n, colour == kKitWhite ? to - 8 : to + 8, kKitEmpty);
      break;
    case kKitCastleKingSide:
    case kKitCastleQueenSide: {
      const CastleSquares& c = kCastles[colour][move.special == kKitCastleQueenSide];
      SetSquare(saved, n, c.king_from, kKitEmpty);
      SetSquare(saved, n, c.rook_from, kKitEmpty);
      SetSquare(saved, n, c.king_to, code_of_colour_kind[colour][kKitKing]);
      SetSquare(saved, n, c.rook_to, code_of_colour_kind[colour][kKitRook]);
      break;
    }
    case kKitPromoteKnight:
    case kKitPromoteBishop:
    case kKitPromoteRook:
    case kKitPromoteQueen:
      SetSquare(saved, n, from, kKitEmpty);
      // The new piece comes from the special value, while moving_piece remains the pawn; undoing a
      // promotion depends on that.
      SetSquare(saved, n, to, code_of_colour_kind[colour][promotion_kind[move.special]]);
      break;
    default:  // an unknown special value moves no man
      break;
  }
  return n;
}

// Restores in reverse order, so the oldest saved code would win if a square had been saved twice.
inline void UndoMen(const SavedSquare* saved, int n) {
  while (n > 0) {
    n--;
    kit_board[saved[n].square] = saved[n].code;
  }
}

// The square of the mover's king after the move.
inline int KingSquareAfter(const EPDMove& move, int colour) {
  // MoveMen does not update the environment, so a king's own move must supply the new square. This
  // covers castling too, whose to_square is the king's target.
  if (move.moving_piece == code_of_colour_kind[colour][kKitKing]) return move.to_square;
  return KingSquare(colour);
}

// 1 when the pseudo-legal move of the side to move leaves its own king attacked: the flag 1 that
// playing it would set, found without touching the stacks or the environment.
int LeavesKingAttacked(const EPDMove& move) {
  // The environment must still be the one before the move, since it supplies the mover's colour
  // and the king's old square.
  const int colour = kit_environment.active_colour;
  SavedSquare saved[4];
  const int n = MoveMen(move, colour, saved);
  const int attacked = EPDSquareAttacked(other_colour[colour], KingSquareAfter(move, colour));
  UndoMen(saved, n);
  return attacked;
}

// The frame of the current ply starts right after the parent's moves (at the base at ply 0).
inline EPDMove* FrameStart() {
  if (kit_ply == 0 || frame_stack_top == frame_stack) return move_tree;
  const EPDGenFrame& parent = frame_stack_top[-1];
  return parent.first_move + parent.move_count;
}

inline int16_t Saturated(int value, int limit) {
  return static_cast<int16_t>(value > limit ? limit : value);
}

}  // namespace

void EPDGeneratePL() {
  // The start depends on the stacks and not on current_frame, so generating again at the same ply
  // overwrites the same frame.
  EPDMove* const start = FrameStart();
  if (start - move_tree >= kMoveTreeLimit)
    EPDFatal("EPDGeneratePL: move tree size safety limit exceeded");
  EPDMove* top = start;
  const int colour = kit_environment.active_colour;
  for (int square = 0; square < 64; square++) {
    const int code = kit_board[square];
    if (ColourOf(code) != colour) continue;
    switch (KindOf(code)) {
      case kKitPawn:
        top = colour == kKitWhite ? GenerateWhitePawn(top, square) : GenerateBlackPawn(top, square);
        break;
      case kKitKnight:
        // The direction tables hold straight lines at 0 to 3, diagonals at 4 to 7 and knight jumps
        // at 8 to 15.
        top = GenerateSteps(top, square, code, colour, 8, 15);
        break;
      case kKitBishop:
        top = GenerateSlides(top, square, code, colour, 4, 7);
        break;
      case kKitRook:
        top = GenerateSlides(top, square, code, colour, 0, 3);
        break;
      case kKitQueen:
        top = GenerateSlides(top, square, code, colour, 0, 7);
        break;
      case kKitKing:
        top = GenerateSteps(top, square, code, colour, 0, 7);
        top = GenerateCastling(top, square, code, colour);
        break;
    }
  }
  move_tree_top = top;
  current_frame.first_move = start;
  current_frame.current_move = start;
  current_frame.move_count = static_cast<int16_t>(top - start);
}

void EPDGenerate() {
  EPDGenerateScreened();
  EPDMarkChecksAndMates();
}

void EPDGenerateScreened() {
  EPDGeneratePL();
  EPDMarkIllegal();
  EPDDropIllegal();
  // Has to follow the dropping of illegal moves: if two knights reach d2 but one is pinned, the
  // other's move needs no file or rank.
  EPDMarkDisambiguation();
}

void EPDMarkIllegal() {
  EPDMove* const first = current_frame.first_move;
  for (int i = 0; i < current_frame.move_count; i++) {
    EPDMove* move = first + i;
    // EPDExecute pushes current_frame with this pointer in it, and EPDRetractCurrent later reads
    // it back to know which move to undo.
    current_frame.current_move = move;
    EPDExecute(move);
    // Pops the frame but leaves the flags, which were written into the move in the tree.
    EPDRetractMove(move);
  }
}

void EPDDropIllegal() {
  EPDMove* const first = current_frame.first_move;
  const int count = current_frame.move_count;
  int dropped = 0;
  int i = 0;
  while (i < count - dropped) {
    // The move swapped in from the end is untested, so i stays put. With A, B, C, D and B illegal,
    // the result is A, D, C and then B, with count 3; generation order is therefore not kept.
    if (first[i].flags & kKitIllegal) {
      const EPDMove swap = first[i];
      first[i] = first[count - dropped - 1];
      first[count - dropped - 1] = swap;
      dropped++;
    } else {
      i++;
    }
  }
  current_frame.move_count = static_cast<int16_t>(count - dropped);
}

void EPDMarkDisambiguation() {
  EPDMove* const first = current_frame.first_move;
  const int count = current_frame.move_count;
  for (int i = 0; i < count; i++) {
    EPDMove& move = first[i];
    const int kind = KindOf(move.moving_piece);
    // Assumes knight, bishop, rook and queen are consecutive kinds; pawns and kings are skipped.
    if (kind < kKitKnight || kind > kKitQueen) continue;
    int others = 0, same_rank = 0, same_file = 0;
    for (int j = 0; j < count; j++) {
      if (j == i || first[j].moving_piece != move.moving_piece ||
          first[j].to_square != move.to_square)
        continue;
      others++;
      if (KitRank(first[j].from_square) == KitRank(move.from_square)) same_rank++;
      if (KitFile(first[j].from_square) == KitFile(move.from_square)) same_file++;
    }
    if (others == 0) continue;
    // Rooks on a1 and h1 going to d1 need the file; rooks on d1 and d8 going to d4 need the rank.
    // Knights on b1 and f3 going to d2 share neither, so the file is used. With rivals on both the
    // same rank and the same file, both flags are set.
    if (same_rank > 0 || same_file == 0) move.flags |= kKitNeedsFile;
    if (same_file > 0) move.flags |= kKitNeedsRank;
  }
}

void EPDMarkChecksAndMates() {
  EPDMove* const first = current_frame.first_move;
  const int count = current_frame.move_count;
  for (int i = 0; i < count; i++) {
    EPDMove* move = first + i;
    current_frame.current_move = move;
    EPDExecute(move);
    // Replaces current_frame with the replies, stored behind the parent's moves, so move stays
    // valid. The retract below brings the parent frame back.
    EPDGeneratePL();
    bool reply_found = false;
    // One legal reply rules out both mate and stalemate, so the search stops at the first.
    for (int j = 0; j < current_frame.move_count && !reply_found; j++)
      reply_found = !LeavesKingAttacked(current_frame.first_move[j]);
    if (!reply_found) {
      // The side to move is now the opponent: in check without a reply is mate, otherwise
      // stalemate.
      if (EPDSideToMoveInCheck()) move->flags |= kKitMate;
      else move->flags |= kKitStalemate | kKitStalemateMark;
    }
    EPDRetractMove(move);
  }
}

void EPDExecute(EPDMove* move) {
  // Tested before anything is pushed, so the stacks are never written past this ply.
  if (kit_ply >= kKitLastPly + 1) EPDFatal("EPDExecute: played move history overflow");
  *environment_stack_top++ = kit_environment;
  *frame_stack_top++ = current_frame;
  move->flags |= kKitPlayed;

  const int colour = kit_environment.active_colour;
  SavedSquare saved[4];
  // The saved squares are discarded here; EPDRetractMove rebuilds the board from the move record
  // instead.
  MoveMen(*move, colour, saved);
  kit_environment.active_colour = other_colour[colour & 1];

  const int from = move->from_square, to = move->to_square;
  int castling = kit_environment.castling;
  if (castling) {
    // A right is lost when the king or rook leaves home, and also when something lands on the
    // rook's square. Without the second test, a rook captured on h1 would leave castling available
    // with no rook.
    if (from == kH1 || from == kE1 || to == kH1) castling &= ~kKitWhiteKingSide;
    if (from == kA1 || from == kE1 || to == kA1) castling &= ~kKitWhiteQueenSide;
    if (from == kH8 || from == kE8 || to == kH8) castling &= ~kKitBlackKingSide;
    if (from == kA8 || from == kE8 || to == kA8) castling &= ~kKitBlackQueenSide;
    kit_environment.castling = static_cast<int16_t>(castling);
  }

  const int piece = move->moving_piece;
  // The target is the square passed over: e2 (12) to e4 (28) gives 20. It is set whether or not an
  // enemy pawn can capture there.
  if (piece == kKitWhitePawn && KitRank(from) == 1 && KitRank(to) == 3)
    kit_environment.ep_target = static_cast<int16_t>(from + 8);
  else if (piece == kKitBlackPawn && KitRank(from) == 6 && KitRank(to) == 4)
    kit_environment.ep_target = static_cast<int16_t>(from - 8);
  else
    kit_environment.ep_target = -1;

  const bool pawn = piece == kKitWhitePawn || piece == kKitBlackPawn;
  // En passant carries no captured piece, but the pawn test still resets the clock.
  if (move->captured_piece == kKitEmpty && !pawn)
    kit_environment.halfmove_clock =
        Saturated(kit_environment.halfmove_clock + 1, kKitMaxHalfmoveClock);
  else
    kit_environment.halfmove_clock = 0;
  // The colour has already been switched, so White to move means Black has just completed a full
  // move.
  if (kit_environment.active_colour == kKitWhite)
    kit_environment.fullmove_number =
        Saturated(kit_environment.fullmove_number + 1, kKitMaxFullmoveNumber);

  // Must precede the two check tests, which read the king squares from the environment.
  if (piece == kKitWhiteKing) kit_environment.white_king_square = static_cast<int16_t>(to);
  if (piece == kKitBlackKing) kit_environment.black_king_square = static_cast<int16_t>(to);

  if (EPDSideToMoveInCheck()) move->flags |= kKitCheck;
  // The other side is now the mover, so an attack on its king makes the move illegal. The move
  // stays played even so; the caller has to look at the flag.
  if (EPDOtherSideInCheck()) move->flags |= kKitIllegal;
  kit_ply++;
}

void EPDExecuteUpdate(const EPDMove* move) {
  // The argument may be a copy from elsewhere; the equal move in the frame is the one played, so
  // flags and current_move refer to the tree.
  EPDMove* found = EPDFindMove(move);
  if (!found) EPDFatal("EPDExecuteUpdate: can't find move");
  current_frame.current_move = found;
  EPDExecute(found);
}

void EPDRetractMove(const EPDMove* move) {
  if (kit_ply <= 0) return;
  const EPDMove m = *move;  // the move lies in a frame that the pops below leave intact
  kit_ply--;
  // Restores rights, en passant target, clocks and king squares in one step, so only the board
  // needs rebuilding below.
  kit_environment = *--environment_stack_top;
  current_frame = *--frame_stack_top;
  // Read after the pop, so this is the colour that made the move.
  const int colour = kit_environment.active_colour & 1;
  const int from = m.from_square, to = m.to_square;
  switch (m.special) {
    case kKitOrdinary:
    case kKitPromoteKnight:
    case kKitPromoteBishop:
    case kKitPromoteRook:
    case kKitPromoteQueen:
      kit_board[to] = m.captured_piece;
      // For a promotion this puts the pawn back, since moving_piece never held the new piece.
      kit_board[from] = m.moving_piece;
      break;
    case kKitEnPassant:
      kit_board[to] = kKitEmpty;
      kit_board[from] = m.moving_piece;
      if (colour == kKitWhite) kit_board[to - 8] = kKitBlackPawn;
      else kit_board[to + 8] = kKitWhitePawn;
      break;
    case kKitCastleKingSide:
    case kKitCastleQueenSide: {
      const CastleSquares& c = kCastles[colour][m.special == kKitCastleQueenSide];
      kit_board[c.king_from] = code_of_colour_kind[colour][kKitKing];
      kit_board[c.rook_from] = code_of_colour_kind[colour][kKitRook];
      kit_board[c.king_to] = kit_board[c.rook_to] = kKitEmpty;
      break;
    }
    default:
      break;
  }
}

void EPDRetractCurrent() {
  if (kit_ply <= 0) return;
  EPDRetractMove(frame_stack_top[-1].current_move);
}

void EPDRetractAll() {
  while (kit_ply > 0) EPDRetractCurrent();
}

// Board and environment keep their present state. current_frame is not reset either, so moves must
// be generated again before play continues from the new root.
void EPDClearHistory() {
  if (kit_ply <= 0) return;
  move_tree_top = move_tree;
  frame_stack_top = frame_stack;
  environment_stack_top = environment_stack;
  kit_ply = 0;
}

void EPDResetToInitial() {
  EPDClearHistory();
  EPDSetInitialPosition();
}

// Looks outward from the square for men that could reach it, so no moves are generated. It reads
// only the board and can test either colour, whoever is to move.
int EPDSquareAttacked(int colour, int square) {
  if (square < 0 || square > 63 || (colour != kKitWhite && colour != kKitBlack)) return 0;
  const int rank = KitRank(square), file = KitFile(square);
  if (colour == kKitWhite) {
    if (rank > 0) {
      // White pawns capture upwards, so attackers stand one rank below: for e4 (28) they are on f3
      // (21) and d3 (19).
      if (file < 7 && kit_board[square - 7] == kKitWhitePawn) return 1;
      if (file > 0 && kit_board[square - 9] == kKitWhitePawn) return 1;
    }
  } else if (rank < 7) {
    if (file < 7 && kit_board[square + 9] == kKitBlackPawn) return 1;
    if (file > 0 && kit_board[square + 7] == kKitBlackPawn) return 1;
  }
  const int16_t* codes = code_of_colour_kind[colour];
  const int edge = EdgeIndex(square);
  for (int d = 8; d < 16; d++)
    if (edge_board[edge + edge_offsets[d]] == kKitEmpty &&
        kit_board[square + board_offsets[d]] == codes[kKitKnight])
      return 1;
  for (int d = 0; d < 8; d++) {
    int e = edge + edge_offsets[d];
    if (edge_board[e] != kKitEmpty) continue;
    int to = square + board_offsets[d];
    // Only the neighbouring square is compared with the king; the loop below goes on for the
    // sliding pieces.
    if (kit_board[to] == codes[kKitKing]) return 1;
    const int16_t line_piece = d < 4 ? codes[kKitRook] : codes[kKitBishop];
    for (;;) {
      const int code = kit_board[to];
      if (code != kKitEmpty) {
        // The first man met decides the line, because it blocks whatever stands behind it.
        if (code == line_piece || code == codes[kKitQueen]) return 1;
        break;
      }
      e += edge_offsets[d];
      if (edge_board[e] != kKitEmpty) break;
      to += board_offsets[d];
    }
  }
  return 0;
}

int EPDAttackedByWhite(int square) { return EPDSquareAttacked(kKitWhite, square); }
int EPDAttackedByBlack(int square) { return EPDSquareAttacked(kKitBlack, square); }

int EPDSideToMoveInCheck() {
  const int colour = kit_environment.active_colour & 1;
  return EPDSquareAttacked(other_colour[colour], KingSquare(colour));
}

int EPDOtherSideInCheck() {
  const int colour = other_colour[kit_environment.active_colour & 1];
  return EPDSquareAttacked(other_colour[colour], KingSquare(colour));
}

int EPDSameMove(const EPDMove* a, const EPDMove* b) {
  return a->to_square == b->to_square && a->from_square == b->from_square &&
         a->moving_piece == b->moving_piece && a->captured_piece == b->captured_piece &&
         a->special == b->special;
}

EPDMove* EPDFindMove(const EPDMove* move) {
  for (int i = 0; i < current_frame.move_count; i++)
    if (EPDSameMove(current_frame.first_move + i, move)) return current_frame.first_move + i;
  return nullptr;
}

void EPDCopyMoveFlags(EPDMove* move) {
  // When no equal move exists, the caller's flags stay as they were.
  if (const EPDMove* found = EPDFindMove(move)) move->flags = found->flags;
}

// From the initial position depth 1 gives 20, and depth 2 gives 400, the sum of 20 replies to each
// of 20 moves.
uint64_t EPDEnumerate(int16_t depth) {
  if (depth <= 0) return 1;
  EPDGeneratePL();
  EPDMove* const first = current_frame.first_move;
  const int count = current_frame.move_count;
  uint64_t total = 0;
  if (depth == 1) {
    // The last ply only counts: each move is tried on the board alone.
    for (int i = 0; i < count; i++) total += !LeavesKingAttacked(first[i]);
    // Leaves current_move on the last move, as the loop for greater depths does.
    if (count) current_frame.current_move = first + count - 1;
    return total;
  }
  for (int i = 0; i < count; i++) {
    EPDMove* move = first + i;
    current_frame.current_move = move;
    EPDExecute(move);
    // Generation cleared the flags and EPDExecute has just set them, so illegal moves are cut off
    // here without a separate screening pass.
    if (!(move->flags & kKitIllegal)) total += EPDEnumerate(static_cast<int16_t>(depth - 1));
    EPDRetractMove(move);
  }
  return total;
}

// Counts legal moves only once the frame has been screened; straight after EPDGeneratePL it
// includes the illegal ones.
int16_t EPDLegalMoveCount() { return current_frame.move_count; }

EPDMove* EPDLegalMoveAt(int index) {
  if (index < 0 || index >= current_frame.move_count) return nullptr;
  // One shared buffer serves every call, so the next valid call overwrites the result, and
  // changing it does not alter the frame.
  legal_move_copy = current_frame.first_move[index];
  return &legal_move_copy;
}
