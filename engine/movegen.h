// Attacks, move generators, checking moves and static exchange.
#pragma once

#include "engine/bitboards.h"
#include "engine/search_block.h"

// Attacks.

// 1 when a man of side attacks square in the block's position.
inline int IsSquareAttacked(const search_block* tree, int square, int side) {
  const position_record& p = tree->position;
  const bitboard* own = p.side_bitboards[side];
  if (pawn_attacks[side ^ 1][square] & own[kPawn]) return 1;
  if (knight_attacks[square] & own[kKnight]) return 1;
  const bitboard occupied = p.side_bitboards[kWhite][0] | p.side_bitboards[kBlack][0];
  if (BishopAttacks(square, occupied) & p.bishops_queens & own[0]) return 1;
  if (RookAttacks(square, occupied) & p.rooks_queens & own[0]) return 1;
  return (king_attacks[square] & own[kKing]) != 0;
}

// Move generators.

packed_move* GenerateCaptures(const search_block* tree, int ply, int wtm, packed_move* list);
packed_move* GenerateQuietMoves(const search_block* tree, int ply, int wtm, packed_move* list);
packed_move* GenerateEvasions(const search_block* tree, int ply, int wtm, packed_move* list);
// The pseudo-legal moves of a pawn, knight, bishop, rook or queen (piece) of wtm onto the square
// to, exactly as the two generators above give them (a pawn reaching the last rank as its four
// promotions); the move readers use it to look at one square instead of every move. The list
// needs room for 64 moves.
packed_move* GenerateMovesOntoSquare(const search_block* tree, int ply, int wtm, int piece, int to,
                                     packed_move* list);
int IsPinnedToKing(const search_block* tree, int square, int wtm);
// Every man of side wtm pinned to its king (the only man between it and an enemy slider).
bitboard PinnedMen(const position_record& position, int wtm);
int IsPseudoLegal(const search_block* tree, int ply, int wtm, packed_move move);
int IsLegalMove(search_block* tree, int ply, int wtm, packed_move move);

inline int InCheck(const search_block* tree, int wtm) {
  return IsSquareAttacked(tree, tree->position.king_squares[wtm], wtm ^ 1);
}

// Checking moves and static exchange.

extern const int32_t piece_values[7];
packed_move* GenerateQuietChecks(const search_block* tree, int wtm, packed_move* list);
int StaticExchange(const search_block* tree, int from, int to, int wtm);
