// Position record, ply state, Zobrist keys, piece values; set-up and validation.
#pragma once

#include <cstdint>

#include "engine/types.h"

struct position_record {
  bitboard side_bitboards[2][7];  // [colour][0 all, 1 pawns .. 6 king]
  bitboard rooks_queens;
  bitboard bishops_queens;
  uint64_t hash_key;
  uint64_t pawn_hash_key;
  int32_t material_evaluation;
  int32_t king_squares[2];
  int8_t board[64];
  int8_t piece_counts[2][7];  // [colour][0 piece units, 1 pawns, 2 knights .. 6 kings]
  int8_t major_count[2];
  int8_t minor_count[2];
  int8_t TotalAllPieces;
};

struct ply_state {
  uint8_t ep_square;         // 0 none
  int8_t castle_rights[2];   // bit value 1 king side, 2 queen side; negative: castled at -ply
  uint8_t fifty_move_count;
};
static_assert(sizeof(ply_state) == 4, "ply_state is four bytes");

extern const uint64_t zobrist_keys[2][7][64];
extern const uint64_t enpassant_keys[65];
extern const uint64_t castle_keys[2][2];  // [colour][0 king side, 1 queen side]

extern const int32_t signed_piece_values[2][7];
extern const int32_t piece_units[7];

constexpr int kStartTextSize = 96;
extern int side_to_move;
extern char start_position_text[kStartTextSize];

// Set-up and validation (of the position at the head of a search block).

struct search_block;

void SetupStartPosition(search_block* tree);
void RebuildPositionState(search_block* tree);
// The characters a FEN text is split at into its fields.
constexpr const char* kFenDelimiters = " \t;=";
// Sets the block's position from a FEN text: the placement, side to move, castling and en-passant
// fields (later fields are not read). A bad text is reported as setboard reports it and leaves
// the start array instead; a good one is printed to the log as a board. With from_start_text the
// text is start_position_text and the results of earlier searches stay. 1 when the text was
// taken, 0 when the start array stands in its place.
int SetPositionFromFen(search_block* tree, const char* fen, int from_start_text = 0);
// The same from the fields already split into words.
int SetPositionFromFen(search_block* tree, int nwords, char** fen_words, int from_start_text);
int CheckPositionLegal(search_block* tree);
void CheckPositionConsistency(search_block* tree, int ply, packed_move move, const char* caller_tag);
void ClearRepetitionLists();

// Both keys of a position derived from its board and a ply state.
void ComputePositionKeys(const position_record& position, const ply_state& state,
                         uint64_t* hash_key, uint64_t* pawn_hash_key);
