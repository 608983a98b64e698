// EPD Kit board and types: piece codes, letter, code and direction tables, the kit position,
// the move record, the generation frame, the move tree and the two stacks of played moves.
// The kit keeps a board of its own and never touches the engine's; it runs on the main thread.
#pragma once

#include <cstdint>

// Kit piece codes, one per square: white pawn .. king 0-5, black pawn .. king 6-11.
constexpr int16_t kKitWhitePawn = 0, kKitWhiteKnight = 1, kKitWhiteBishop = 2, kKitWhiteRook = 3,
                  kKitWhiteQueen = 4, kKitWhiteKing = 5;
constexpr int16_t kKitBlackPawn = 6, kKitBlackKnight = 7, kKitBlackBishop = 8, kKitBlackRook = 9,
                  kKitBlackQueen = 10, kKitBlackKing = 11;
constexpr int16_t kKitEmpty = 12;
constexpr int16_t kKitOffBoard = 13;  // only in edge_board

// Colours (2 stands for no side in a fresh EPD record) and piece kinds.
constexpr int16_t kKitWhite = 0, kKitBlack = 1, kKitNoColour = 2;
constexpr int16_t kKitPawn = 0, kKitKnight = 1, kKitBishop = 2, kKitRook = 3, kKitQueen = 4,
                  kKitKing = 5;

// EPDMove flags.
constexpr int16_t kKitIllegal = 0x1;         // the mover's king is attacked after the move
constexpr int16_t kKitCheck = 0x2;
constexpr int16_t kKitMate = 0x4;
constexpr int16_t kKitStalemate = 0x8;       // set together with kKitStalemateMark
constexpr int16_t kKitPlayed = 0x10;         // played at least once
constexpr int16_t kKitNeedsFile = 0x40;      // the SAN needs the from-file
constexpr int16_t kKitNeedsRank = 0x80;      // the SAN needs the from-rank
constexpr int16_t kKitStalemateMark = 0x100;

// EPDMove special values.
constexpr int16_t kKitOrdinary = 0, kKitEnPassant = 1, kKitCastleKingSide = 2,
                  kKitCastleQueenSide = 3, kKitPromoteKnight = 4, kKitPromoteBishop = 5,
                  kKitPromoteRook = 6, kKitPromoteQueen = 7;

// Castling bits.
constexpr int16_t kKitWhiteKingSide = 1, kKitWhiteQueenSide = 2, kKitBlackKingSide = 4,
                  kKitBlackQueenSide = 8;

struct EPDMove {
  int16_t flags;
  int16_t from_square;
  int16_t to_square;
  int16_t moving_piece;    // the pawn's code for a promotion
  int16_t captured_piece;  // code on to_square before the move: 12 when empty (en passant too)
  int16_t special;
};

struct EPDEnvironment {
  int16_t active_colour;  // 0 White, 1 Black
  int16_t castling;       // kKitWhiteKingSide | ...
  int16_t ep_target;      // -1 none
  int16_t halfmove_clock;
  int16_t fullmove_number;
  int16_t white_king_square;  // -1 when that king is absent
  int16_t black_king_square;
};

struct EPDGenFrame {
  int16_t move_count;
  EPDMove* first_move;
  EPDMove* current_move;
};

// Capacities of the move tree and the stacks; a frame may start below kMoveTreeLimit only.
constexpr int kMoveTreeSize = 16384;
constexpr int kMoveTreeLimit = 16128;
constexpr int kFrameStackSize = 512;
constexpr int kEnvironmentStackSize = 512;
// The deepest ply at which a move may still be played (kit_ply before the move).
constexpr int kKitLastPly = 510;
// No board yields more moves for one side than this (at most 27 for each of 64 men), so a frame
// that starts below kMoveTreeLimit always fits in the tree's storage.
constexpr int kKitMaxFrameMoves = 64 * 27;

// Counters held in the environment's 16-bit fields stay within these ranges.
constexpr int kKitMaxHalfmoveClock = 32767;
constexpr int kKitMaxFullmoveNumber = 32767;

// Letter tables.
extern const char colour_letters[2];  // "wb"
extern const char piece_letters[6];   // "PNBRQK" by kind
extern const char rank_letters[8];    // "12345678"
extern const char file_letters[8];    // "abcdefgh"

// Code tables.
extern const int16_t colour_of_code[16];        // 0 white, 1 black, 2 empty, 3 off the board
extern const int16_t kind_of_code[16];          // 0-5, 6 empty, 7 off the board
extern const int16_t code_of_colour_kind[2][6];
extern const int16_t other_colour[2];
extern const int16_t promotion_kind[8];         // by special: -1 or the kind promoted to

// Direction tables: 0-3 rook lines (E, N, W, S), 4-7 bishop lines, 8-15 knight jumps.
extern const int16_t board_offsets[16];  // step on kit_board
extern const int16_t edge_offsets[16];   // the same step on edge_board

// 16 x 16 frame around the board: 12 on the 64 board cells (68 + 16 x rank + file), 13 elsewhere.
extern int16_t edge_board[256];
inline int EdgeIndex(int square) { return 68 + 16 * (square >> 3) + (square & 7); }
inline int KitFile(int square) { return square & 7; }
inline int KitRank(int square) { return square >> 3; }

// The kit position.
extern int16_t kit_board[64];
extern EPDEnvironment kit_environment;
extern EPDGenFrame current_frame;

// The move tree and the stacks of played moves.
extern EPDMove* move_tree;
extern EPDMove* move_tree_top;  // first free move
extern EPDGenFrame* frame_stack;
extern EPDGenFrame* frame_stack_top;
extern EPDEnvironment* environment_stack;
extern EPDEnvironment* environment_stack_top;
extern int16_t kit_ply;  // moves on the stacks; 0 when the kit position is a root

// A board packed two squares a byte: square 2k in the low nibble of byte k, 2k+1 in the high one.
void EPDPackBoard(const int16_t* codes, uint8_t* packed);
inline int EPDPackedCode(const uint8_t* packed, int square) {
  const uint8_t byte = packed[square >> 1];
  return square & 1 ? byte >> 4 : byte & 0x0F;
}

// Builds the kit's tables and stores, empties the game list, sets up the initial position and
// generates its legal moves. Called once at start-up; a later call starts the kit afresh.
void EPDKitStartup();
// kit_board and kit_environment to the standard initial position; stacks and frame untouched.
void EPDSetInitialPosition();
// Both king squares of kit_environment from kit_board (the higher square when a colour has two).
void EPDLocateKings();
