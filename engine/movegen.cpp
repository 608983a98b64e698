// Move generators: captures (with queen promotions), quiet moves (castling, piece moves, pawn
// pushes, under-promotions), evasions, and the pin, playability and legality tests.
#include "engine/engine.h"

namespace {

// White takes squares from h8 down, Black from a1 up, so each side starts with its most
// advanced men and targets.
template <int wtm>
inline int NextSquare(bitboard b) {
  // The set must not be empty, as both built-ins are undefined for 0. With a1 and h8 set, White
  // gets 63 and Black gets 0.
  return wtm ? 63 - __builtin_clzll(b) : __builtin_ctzll(b);
}

template <int wtm>
inline int Forward(int square, int steps) {
  return wtm ? square + steps : square - steps;
}

template <int wtm>
inline bitboard ShiftForward(bitboard b) {
  return wtm ? b << 8 : b >> 8;
}
// Pawn captures toward the a-file (+7 White, -9 Black) and toward the h-file (+9, -7).
template <int wtm>
inline bitboard ShiftTowardA(bitboard b) {
  // The edge file is masked off before the shift; otherwise a white pawn on a4 (24) would wrap to
  // 31, h4.
  return wtm ? (b & not_file_a) << 7 : (b & not_file_a) >> 9;
}
template <int wtm>
inline bitboard ShiftTowardH(bitboard b) {
  return wtm ? (b & not_file_h) << 9 : (b & not_file_h) >> 7;
}

template <int wtm>
constexpr bitboard LastRank() {
  return wtm ? 0xFF00000000000000ULL : 0xFFULL;
}

inline int KindOn(const position_record& p, int square) {
  const int code = p.board[square];
  return code < 0 ? -code : code;
}

// Emits one move per target, captured kind read from the board.
template <int wtm>
inline packed_move* EmitTargets(const position_record& p, int from, int piece, bitboard targets,
                                packed_move* list) {
  // From fills bits 0 to 5, the target starts at bit 6, the piece at bit 12 and the captured kind
  // at bit 15; the promotion stays 0. Knight g1 (6) to an empty f3 (21) packs to 6 + 21 * 64 + 2 *
  // 4096 = 9542. An empty target gives captured kind 0, which lets Evasions use this function for
  // blocking moves too.
  const packed_move base = from | (piece << 12);
  while (targets) {
    const int to = NextSquare<wtm>(targets);
    targets ^= 1ULL << to;
    *list++ = base | (to << 6) | (KindOn(p, to) << 15);
  }
  return list;
}

// Quiet moves: targets known to be empty.
template <int wtm>
inline packed_move* EmitQuietTargets(int from, int piece, bitboard targets, packed_move* list) {
  const packed_move base = from | (piece << 12);
  while (targets) {
    const int to = NextSquare<wtm>(targets);
    targets ^= 1ULL << to;
    *list++ = base | (to << 6);
  }
  return list;
}

template <int wtm, bool kCaptures>
inline packed_move* EmitFor(const position_record& p, int from, int piece, bitboard targets,
                            packed_move* list) {
  return kCaptures ? EmitTargets<wtm>(p, from, piece, targets, list)
                   : EmitQuietTargets<wtm>(from, piece, targets, list);
}

// The non-pawn men of kinds knight to king, each to its targets within mask (the enemy's men
// for captures, the empty squares otherwise).
template <int wtm, bool kCaptures>
inline packed_move* EmitPieceMoves(const position_record& p, bitboard mask, bitboard occupied,
                                   packed_move* list) {
  const bitboard* own = p.side_bitboards[wtm];
  for (bitboard b = own[kKnight]; b;) {
    const int from = NextSquare<wtm>(b);
    b ^= 1ULL << from;
    list = EmitFor<wtm, kCaptures>(p, from, kKnight, knight_attacks[from] & mask, list);
  }
  for (bitboard b = own[kBishop]; b;) {
    const int from = NextSquare<wtm>(b);
    b ^= 1ULL << from;
    list = EmitFor<wtm, kCaptures>(p, from, kBishop, BishopAttacks(from, occupied) & mask, list);
  }
  for (bitboard b = own[kRook]; b;) {
    const int from = NextSquare<wtm>(b);
    b ^= 1ULL << from;
    list = EmitFor<wtm, kCaptures>(p, from, kRook, RookAttacks(from, occupied) & mask, list);
  }
  for (bitboard b = own[kQueen]; b;) {
    const int from = NextSquare<wtm>(b);
    b ^= 1ULL << from;
    list = EmitFor<wtm, kCaptures>(p, from, kQueen, QueenAttacks(from, occupied) & mask, list);
  }
  const int king = p.king_squares[wtm];
  // A king square of 64 or more means the side has no king, and the attack table must not be read
  // with it.
  if (king < 64) list = EmitFor<wtm, kCaptures>(p, king, kKing, king_attacks[king] & mask, list);
  return list;
}

// Pawn moves onto targets, from = to - offset (seen from the mover); last-rank arrivals are
// emitted as the promotions in promotions[0..count).
template <int wtm>
inline packed_move* EmitPawnMoves(const position_record& p, bitboard targets, int offset,
                                  const int* promotions, int count, packed_move* list) {
  while (targets) {
    const int to = NextSquare<wtm>(targets);
    targets ^= 1ULL << to;
    // Only the arrival square is known, so the origin comes from stepping back: White on 43 with
    // offset 7 came from 36, Black on 20 with offset 9 from 29.
    const int from = Forward<wtm>(to, -offset);
    int captured = KindOn(p, to);
    if (LastRank<wtm>() & (1ULL << to)) {
      for (int i = 0; i < count; i++) *list++ = PackMove(from, to, kPawn, captured, promotions[i]);
    } else {
      // Other offsets are diagonal, and the callers pass only enemy men or the en passant square
      // as diagonal targets. An empty arrival square is therefore en passant, and the taken pawn
      // has to be filled in because the board shows nothing there.
      if (offset != 8 && offset != 16 && !captured) captured = kPawn;  // en passant
      *list++ = PackMove(from, to, kPawn, captured, 0);
    }
  }
  return list;
}

const int kQueenOnly[1] = {kQueen};
// Captures emits the queen and QuietMoves these three, so the two lists together hold each
// promotion once.
const int kUnderPromotions[3] = {kRook, kBishop, kKnight};
const int kAllPromotions[4] = {kQueen, kRook, kBishop, kKnight};

// Pseudo-legal: the mover's king may be left attacked, which is why MatchLegalMoves and
// IsLegalMove make each move and test it. The ply supplies only the en passant square; the men
// come from the current position.
template <int wtm>
packed_move* Captures(const search_block* tree, int ply, packed_move* list) {
  const position_record& p = tree->position;
  const bitboard enemy = p.side_bitboards[!wtm][0];
  const bitboard occupied = enemy | p.side_bitboards[wtm][0];
  list = EmitPieceMoves<wtm, true>(p, enemy, occupied, list);
  const bitboard pawns = p.side_bitboards[wtm][kPawn];
  list = EmitPawnMoves<wtm>(p, ShiftForward<wtm>(pawns) & ~occupied & LastRank<wtm>(), 8,
                            kQueenOnly, 1, list);
  const int ep = tree->ply_states[ply].ep_square;
  // An ep_square of 0 means none, as a1 can never be one. Adding the square to the enemy men lets
  // one shift find both kinds of capture.
  const bitboard targets = enemy | (ep ? set_mask[ep] : 0);
  list = EmitPawnMoves<wtm>(p, ShiftTowardA<wtm>(pawns) & targets, wtm ? 7 : 9, kQueenOnly, 1, list);
  list = EmitPawnMoves<wtm>(p, ShiftTowardH<wtm>(pawns) & targets, wtm ? 9 : 7, kQueenOnly, 1, list);
  return list;
}

// Gives what Captures leaves out, with no move in both lists; that includes under-promotions that
// take a man. Castling is fully tested here, while other moves may still leave the king attacked.
template <int wtm>
packed_move* QuietMoves(const search_block* tree, int ply, packed_move* list) {
  const position_record& p = tree->position;
  const bitboard enemy = p.side_bitboards[!wtm][0];
  const bitboard occupied = enemy | p.side_bitboards[wtm][0];
  const bitboard empty = ~occupied;
  const int rights = tree->ply_states[ply].castle_rights[wtm];
  if (rights > 0) {
    const int e = wtm ? 4 : 60;
    // The value 1 in rights stands for the king side and 2 for the queen side. The king may not
    // start on, cross or land on an attacked square.
    if ((rights & 1) && !(occupied & (set_mask[e + 1] | set_mask[e + 2])) &&
        !IsSquareAttacked(tree, e, !wtm) && !IsSquareAttacked(tree, e + 1, !wtm) &&
        !IsSquareAttacked(tree, e + 2, !wtm))
      *list++ = PackMove(e, e + 2, kKing, 0, 0);
    // The b-file square must be empty but is not tested for attacks, since only the rook crosses
    // it.
    if ((rights & 2) && !(occupied & (set_mask[e - 1] | set_mask[e - 2] | set_mask[e - 3])) &&
        !IsSquareAttacked(tree, e, !wtm) && !IsSquareAttacked(tree, e - 1, !wtm) &&
        !IsSquareAttacked(tree, e - 2, !wtm))
      *list++ = PackMove(e, e - 2, kKing, 0, 0);
  }
  list = EmitPieceMoves<wtm, false>(p, empty, occupied, list);
  const bitboard pawns = p.side_bitboards[wtm][kPawn];
  // Holds the squares one step ahead. The double step continues from those on double_push_rank, so
  // a man directly in front stops both. A white pawn on e2 (12) reaches e3 (20), then e4 (28), and
  // offset 16 leads back to 12.
  const bitboard single = ShiftForward<wtm>(pawns) & empty;
  list = EmitPawnMoves<wtm>(p, ShiftForward<wtm>(single & double_push_rank[wtm]) & empty, 16,
                            nullptr, 0, list);
  list = EmitPawnMoves<wtm>(p, single, 8, kUnderPromotions, 3, list);
  list = EmitPawnMoves<wtm>(p, ShiftTowardA<wtm>(pawns) & enemy & LastRank<wtm>(), wtm ? 7 : 9,
                            kUnderPromotions, 3, list);
  list = EmitPawnMoves<wtm>(p, ShiftTowardH<wtm>(pawns) & enemy & LastRank<wtm>(), wtm ? 9 : 7,
                            kUnderPromotions, 3, list);
  return list;
}

// Emits legal moves only: king steps to unattacked squares and, against a single checker, captures
// and blocks by unpinned men. The side must have a king on the board, because its square indexes
// the tables directly.
template <int wtm>
packed_move* Evasions(const search_block* tree, int ply, packed_move* list) {
  const position_record& p = tree->position;
  const bitboard* own = p.side_bitboards[wtm];
  const bitboard* theirs = p.side_bitboards[!wtm];
  const bitboard occupied = own[0] | theirs[0];
  const int king = p.king_squares[wtm];
  // Looks outward from the king as if it were each kind of man in turn; an enemy of that kind on
  // an attacked square gives check. The pawn table is the one of the king's own colour, since
  // enemy pawns strike in the opposite direction.
  const bitboard checkers = (pawn_attacks[wtm][king] & theirs[kPawn]) |
                            (knight_attacks[king] & theirs[kKnight]) |
                            (BishopAttacks(king, occupied) & p.bishops_queens & theirs[0]) |
                            (RookAttacks(king, occupied) & p.rooks_queens & theirs[0]) |
                            (king_attacks[king] & theirs[kKing]);
  const int first = LowestSetBit(checkers);
  const bitboard rest = checkers & (checkers - 1);
  const int second = LowestSetBit(rest);
  // Keeps the direction in which a checker looks at the king. A pawn gets 0 because its attack
  // does not run on past the king, so the square behind remains available.
  const int dir1 = (first < 64 && KindOn(p, first) != kPawn) ? square_direction[first][king] : 0;
  const int dir2 = (second < 64 && KindOn(p, second) != kPawn) ? square_direction[second][king] : 0;

  for (bitboard t = king_attacks[king] & ~own[0]; t;) {
    const int to = NextSquare<wtm>(t);
    t ^= 1ULL << to;
    const int step = square_direction[king][to];
    // The king is still on the board and shields the square behind it from a slider. With a rook
    // on e8 and the king on e4, stepping to e3 continues the rook's direction and is refused for
    // that reason. Capturing the checker goes the opposite way and depends on the attack test
    // alone.
    if (step == dir1 || step == dir2 || IsSquareAttacked(tree, to, !wtm)) continue;
    *list++ = PackMove(king, to, kKing, KindOn(p, to), 0);
  }
  // One capture or block cannot answer two checkers, so a double check leaves only the king moves.
  // Past this point first is a valid square.
  if (rest || !checkers) return list;

  // Squares on which another man ends the check: the checker's own and those between it and the
  // king. A rook on e8 against a king on e5 gives e8, e7 and e6; a checker that shares no line
  // with the king, such as a knight, leaves only its own square.
  const bitboard target =
      checkers | (square_direction[first][king] ? between_mask[first][king] : 0);
  // A pinned man cannot help: it may move only along its pin line, and that line meets the line of
  // the checker nowhere but at the king.
  const bitboard pinned = PinnedMen(p, wtm);
  const bitboard free_men = own[0] & ~pinned;
  for (bitboard b = own[kKnight] & free_men; b;) {
    const int from = NextSquare<wtm>(b);
    b ^= 1ULL << from;
    list = EmitTargets<wtm>(p, from, kKnight, knight_attacks[from] & target, list);
  }
  for (bitboard b = own[kBishop] & free_men; b;) {
    const int from = NextSquare<wtm>(b);
    b ^= 1ULL << from;
    list = EmitTargets<wtm>(p, from, kBishop, BishopAttacks(from, occupied) & target, list);
  }
  for (bitboard b = own[kRook] & free_men; b;) {
    const int from = NextSquare<wtm>(b);
    b ^= 1ULL << from;
    list = EmitTargets<wtm>(p, from, kRook, RookAttacks(from, occupied) & target, list);
  }
  for (bitboard b = own[kQueen] & free_men; b;) {
    const int from = NextSquare<wtm>(b);
    b ^= 1ULL << from;
    list = EmitTargets<wtm>(p, from, kQueen, QueenAttacks(from, occupied) & target, list);
  }

  const bitboard pawns = own[kPawn] & free_men;
  const bitboard empty = ~occupied;
  // Not limited to target yet, because a double step may block where the single one does not: with
  // e4 as the target, e2-e3 fails but e2-e4 counts.
  const bitboard single = ShiftForward<wtm>(pawns) & empty;
  list = EmitPawnMoves<wtm>(p, ShiftForward<wtm>(single & double_push_rank[wtm]) & empty & target,
                            16, nullptr, 0, list);
  list = EmitPawnMoves<wtm>(p, single & target, 8, kAllPromotions, 4, list);

  // En passant answers a check by the pawn that just made the double step; it is kept only if
  // taking both pawns off their squares uncovers no slider attack on the king.
  const int ep = tree->ply_states[ply].ep_square;
  bitboard ep_target = 0;
  if (ep && first == Forward<wtm>(ep, -8)) ep_target = set_mask[ep];
  const bitboard capture_targets = (theirs[0] & target) | ep_target;
  const int offset_a = wtm ? 7 : 9, offset_h = wtm ? 9 : 7;
  const bitboard toward_a = ShiftTowardA<wtm>(pawns) & capture_targets;
  const bitboard toward_h = ShiftTowardH<wtm>(pawns) & capture_targets;
  for (int side = 0; side < 2; side++) {
    const bitboard targets = side == 0 ? toward_a : toward_h;
    const int offset = side == 0 ? offset_a : offset_h;
    if (targets & ep_target) {
      const int from = Forward<wtm>(ep, -offset);
      // Occupancy after the capture: the capturing pawn leaves its square, the taken pawn
      // disappears and the ep square fills. For White e5 takes d6, bits 36 and 35 go and 43 comes.
      // PinnedMen considers only one man leaving a line, so this change needs its own look at the
      // sliders.
      const bitboard after = occupied ^ set_mask[from] ^ set_mask[ep] ^ set_mask[first];
      const bool exposed = (RookAttacks(king, after) & p.rooks_queens & theirs[0]) ||
                           (BishopAttacks(king, after) & p.bishops_queens & theirs[0]);
      if (exposed) {
        // Only the en passant capture is dropped; ordinary captures in the same direction are
        // still emitted.
        list = EmitPawnMoves<wtm>(p, targets & ~ep_target, offset, kAllPromotions, 4, list);
        continue;
      }
    }
    list = EmitPawnMoves<wtm>(p, targets, offset, kAllPromotions, 4, list);
  }
  return list;
}

}  // namespace

// Men of side wtm that are the only man between their king and an enemy slider of the kind that
// moves along that line.
bitboard PinnedMen(const position_record& p, int wtm) {
  const int king = p.king_squares[wtm];
  if (king >= 64) return 0;
  const bitboard enemy = p.side_bitboards[!wtm][0];
  const bitboard occupied = enemy | p.side_bitboards[wtm][0];
  // Attacks on an empty board find the enemy sliders lined up with the king, whatever stands
  // between.
  bitboard snipers = (RookAttacks(king, 0) & p.rooks_queens & enemy) |
                     (BishopAttacks(king, 0) & p.bishops_queens & enemy);
  bitboard pinned = 0;
  while (snipers) {
    const int s = __builtin_ctzll(snipers);
    snipers &= snipers - 1;
    const bitboard between = between_mask[king][s] & occupied;
    // Clearing the lowest bit leaves 0 when a single man stands between. With nobody between, the
    // slider gives check and pins nothing; a lone enemy man is removed by the mask of the king's
    // own side.
    if (between && !(between & (between - 1))) pinned |= between & p.side_bitboards[wtm][0];
  }
  return pinned;
}

// Writes from list onward and returns the new end, which can be passed to the next generator as
// its start. There is no bounds test, so the caller's array must have room.
packed_move* GenerateCaptures(const search_block* tree, int ply, int wtm, packed_move* list) {
  return wtm ? Captures<1>(tree, ply, list) : Captures<0>(tree, ply, list);
}

packed_move* GenerateQuietMoves(const search_block* tree, int ply, int wtm, packed_move* list) {
  return wtm ? QuietMoves<1>(tree, ply, list) : QuietMoves<0>(tree, ply, list);
}

// Meant for a side in check: without a checker only king steps are given.
packed_move* GenerateEvasions(const search_block* tree, int ply, int wtm, packed_move* list) {
  return wtm ? Evasions<1>(tree, ply, list) : Evasions<0>(tree, ply, list);
}

// Tests one square where PinnedMen finds the whole set. Looking both ways along the line, it must
// meet the king on one side and an enemy slider on the other. Attacks stop at the first man, so
// the two cannot lie on the same side.
int IsPinnedToKing(const search_block* tree, int square, int wtm) {
  const position_record& p = tree->position;
  const int king = p.king_squares[wtm];
  if (king >= 64) return 0;
  const int d = square_direction[square][king];
  if (!d) return 0;
  const bitboard occupied = p.side_bitboards[kWhite][0] | p.side_bitboards[kBlack][0];
  bitboard attacks, sliders;
  // The size of the direction selects the line: 1 the rank, 8 the file, 7 one diagonal and the
  // remaining case the other. A man on e4 with its king on e1 gives 8, so only the e-file is
  // examined.
  switch (d < 0 ? -d : d) {
    case 1:
      attacks = RookAttacks(square, occupied) & rank_masks[RankOf(square)];
      sliders = p.rooks_queens;
      break;
    case 8:
      attacks = RookAttacks(square, occupied) & file_masks[FileOf(square)];
      sliders = p.rooks_queens;
      break;
    case 7:
      attacks = BishopAttacks(square, occupied) & (ray_nw[square] | ray_se[square]);
      sliders = p.bishops_queens;
      break;
    default:
      attacks = BishopAttacks(square, occupied) & (ray_ne[square] | ray_sw[square]);
      sliders = p.bishops_queens;
      break;
  }
  return (attacks & p.side_bitboards[wtm][kKing]) && (attacks & sliders & p.side_bitboards[!wtm][0]);
}

// Tests whether a move made earlier still fits the current board, without generating a list. It
// looks at the men on, between and behind the squares, not at whether the piece can move that way,
// so the move must come from a generator. The mover's king may still be left attacked.
int IsPseudoLegal(const search_block* tree, int ply, int wtm, packed_move move) {
  const position_record& p = tree->position;
  const int from = MoveFrom(move), to = MoveTo(move), piece = MovePiece(move);
  const int captured = MoveCaptured(move);
  if (!piece || piece > kKing) return 0;
  if (p.board[from] != (wtm ? piece : -piece)) return 0;
  const bitboard occupied = p.side_bitboards[kWhite][0] | p.side_bitboards[kBlack][0];
  switch (piece) {
    case kPawn: {
      const int step = wtm ? to - from : from - to;
      if (step == 8) return !(occupied & set_mask[to]) && !captured;
      if (step == 16)
        return !(occupied & (set_mask[to] | set_mask[(from + to) / 2])) && !captured;
      if (!captured) return 0;
      // A pawn capture onto an empty square can only be en passant: the enemy pawn must stand
      // behind the target, and the state at ply must name that very square. A move kept from an
      // earlier ply fails once the right has lapsed.
      if (!(occupied & set_mask[to])) {
        const int behind = wtm ? to - 8 : to + 8;
        return captured == kPawn && p.board[behind] == (wtm ? -kPawn : kPawn) &&
               tree->ply_states[ply].ep_square == to;
      }
      break;
    }
    case kBishop:
    case kRook:
    case kQueen:
      if (between_mask[from][to] & occupied) return 0;
      break;
    case kKing:
      // A plain king step never changes the square number by 2, so this is castling. The
      // conditions must stay in step with QuietMoves, or the two would disagree about the same
      // move.
      if (to - from == 2 || from - to == 2) {
        const int rights = tree->ply_states[ply].castle_rights[wtm];
        if (rights <= 0 || captured) return 0;
        const int e = wtm ? 4 : 60;
        if (from != e) return 0;
        if (to == e + 2)
          return (rights & 1) && !(occupied & (set_mask[e + 1] | set_mask[e + 2])) &&
                 !IsSquareAttacked(tree, e, !wtm) && !IsSquareAttacked(tree, e + 1, !wtm) &&
                 !IsSquareAttacked(tree, e + 2, !wtm);
        return (rights & 2) && !(occupied & (set_mask[e - 1] | set_mask[e - 2] | set_mask[e - 3])) &&
               !IsSquareAttacked(tree, e, !wtm) && !IsSquareAttacked(tree, e - 1, !wtm) &&
               !IsSquareAttacked(tree, e - 2, !wtm);
      }
      break;
  }
  const int code = p.board[to];
  const int seen = wtm ? -code : code;  // the enemy's men are positive from the mover's side
  if (captured == 0) return code == 0;
  // The packed move carries its captured kind, so a different man now standing on the target makes
  // the move invalid.
  return seen == captured && captured != kKing;
}

// Generates the whole list and compares complete packed moves, so a wrong captured kind or
// promotion fails as well. It overwrites the state of ply 65, which the move text functions use
// too.
int IsLegalMove(search_block* tree, int ply, int wtm, packed_move move) {
  if (!move) return 0;
  tree->ply_states[65] = tree->ply_states[ply];
  packed_move list[kMaxMovesPerPosition];
  packed_move* end = GenerateCaptures(tree, 65, wtm, list);
  end = GenerateQuietMoves(tree, 65, wtm, end);
  for (packed_move* m = list; m < end; m++) {
    if (*m != move) continue;
    MakeMove(tree, 65, *m, wtm);
    const int safe = !InCheck(tree, wtm);
    UnmakeMove(tree, 65, *m, wtm);
    if (safe) return 1;
  }
  return 0;
}

// Works backwards from the target to the men that can reach it and appends pseudo-legal moves. A
// king, or any code outside pawn to queen, gets the list back unchanged.
packed_move* GenerateMovesOntoSquare(const search_block* tree, int ply, int wtm, int piece, int to,
                                     packed_move* list) {
  if (piece < kPawn || piece > kQueen) return list;
  const position_record& p = tree->position;
  const int code = p.board[to];
  if (code && (code > 0) == (wtm == kWhite)) return list;  // an own man stands there
  const int captured = code < 0 ? -code : code;
  const bitboard* own = p.side_bitboards[wtm];
  const bitboard occupied = p.side_bitboards[kWhite][0] | p.side_bitboards[kBlack][0];
  if (piece != kPawn) {
    // Attacks of these pieces are symmetric, so the attacks from the target are the squares such a
    // piece could come from.
    bitboard from_set = piece == kKnight ? knight_attacks[to]
                        : piece == kBishop ? BishopAttacks(to, occupied)
                        : piece == kRook   ? RookAttacks(to, occupied)
                                           : QueenAttacks(to, occupied);
    for (from_set &= own[piece]; from_set; from_set &= from_set - 1)
      *list++ = PackMove(LowestSetBit(from_set), to, piece, captured, 0);
    return list;
  }
  const bitboard pawns = own[kPawn];
  const bool last_rank = RankOf(to) == (wtm ? 7 : 0);
  auto emit = [&](int from, int taken) {
    if (!last_rank) {
      *list++ = PackMove(from, to, kPawn, taken, 0);
      return;
    }
    for (int promote = kQueen; promote >= kKnight; promote--) *list++ = PackMove(from, to, kPawn, taken, promote);
  };
  const int back = wtm ? -8 : 8;
  if (!code) {
    const int from = to + back;
    // A target on the mover's first rank has no square behind it, and the board must not be read
    // there.
    if (from >= 0 && from < 64) {
      if (pawns & set_mask[from]) {
        emit(from, 0);
      } else if (!p.board[from] && RankOf(to) == (wtm ? 3 : 4) && (pawns & set_mask[from + back])) {
        emit(from + back, 0);
      }
    }
  }
  const int ep = tree->ply_states[ply].ep_square;
  if (code || (ep && to == ep)) {
    // Pawn attacks are not symmetric, so the other colour's table is read at the target. For White
    // onto d6 it gives c5 and e5, the squares from which white pawns strike d6.
    for (bitboard from_set = pawn_attacks[wtm ^ 1][to] & pawns; from_set; from_set &= from_set - 1)
      emit(LowestSetBit(from_set), code ? captured : (last_rank ? 0 : kPawn));
  }
  return list;
}
