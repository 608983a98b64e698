// EPD Kit tables, board, move tree and stacks, start-up and the initial position.
#include "epdkit/kit_board.h"

#include "epdkit/kit_movegen.h"
#include "epdkit/pgn_game.h"

// Holds the kit's one global position, its lookup tables and the storage for generated and played
// moves. EPDKitStartup resets the stores, sets up the initial position and generates its moves, so
// it must run before the kit is used. The move tree and both stacks are fixed arrays; their top
// pointers start at the base, which means empty.
const char colour_letters[2] = {'w', 'b'};
const char piece_letters[6] = {'P', 'N', 'B', 'R', 'Q', 'K'};
const char rank_letters[8] = {'1', '2', '3', '4', '5', '6', '7', '8'};
const char file_letters[8] = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'};

// Covers all 16 values of a packed nibble; 14 and 15 are filled as off the board.
const int16_t colour_of_code[16] = {0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 2, 3, 3, 3};
const int16_t kind_of_code[16] = {0, 1, 2, 3, 4, 5, 0, 1, 2, 3, 4, 5, 6, 7, 7, 7};
const int16_t code_of_colour_kind[2][6] = {{0, 1, 2, 3, 4, 5}, {6, 7, 8, 9, 10, 11}};
const int16_t other_colour[2] = {1, 0};
// Special 4 gives 1, a knight, and 7 gives 4, a queen; values below 4 are no promotions.
const int16_t promotion_kind[8] = {-1, -1, -1, -1, 1, 2, 3, 4};

const int16_t board_offsets[16] = {1, 8, -1, -8, 9, 7, -9, -7, 10, 17, 15, 6, -10, -17, -15, -6};
// From b1 the jump 17 leads to square 18, c3; here the same jump is 33, from cell 69 to 102. A
// step east from h1 reaches a2 on kit_board, but an off-board cell here.
const int16_t edge_offsets[16] = {1,  16,  -1,  -16, 17,  15,  -17, -15,
                                  18, 33, 31, 14, -18, -33, -31, -14};

int16_t edge_board[256];

int16_t kit_board[64];
EPDEnvironment kit_environment;
EPDGenFrame current_frame;

namespace {

// The tree keeps room behind its limit for one whole frame, so no frame overruns it.
EPDMove move_tree_store[kMoveTreeLimit + kKitMaxFrameMoves];
EPDGenFrame frame_stack_store[kFrameStackSize];
EPDEnvironment environment_stack_store[kEnvironmentStackSize];

}  // namespace

EPDMove* move_tree = move_tree_store;
EPDMove* move_tree_top = move_tree_store;
EPDGenFrame* frame_stack = frame_stack_store;
EPDGenFrame* frame_stack_top = frame_stack_store;
EPDEnvironment* environment_stack = environment_stack_store;
EPDEnvironment* environment_stack_top = environment_stack_store;
int16_t kit_ply = 0;

static_assert(kMoveTreeLimit + kKitMaxFrameMoves >= kMoveTreeSize, "tree holds its capacity");

// Codes 3 and 1 on squares 0 and 1 pack into 3 + 16 = 19.
void EPDPackBoard(const int16_t* codes, uint8_t* packed) {
  for (int k = 0; k < 32; k++)
    packed[k] = static_cast<uint8_t>((codes[2 * k] & 15) | ((codes[2 * k + 1] & 15) << 4));
}

void EPDKitStartup() {
  // The whole frame is closed first, then the 64 board cells are opened.
  for (int16_t& cell : edge_board) cell = kKitOffBoard;
  for (int square = 0; square < 64; square++) edge_board[EdgeIndex(square)] = kKitEmpty;
  EPDDestroyAllGames();
  kit_ply = 0;
  move_tree_top = move_tree;
  frame_stack_top = frame_stack;
  environment_stack_top = environment_stack;
  current_frame.move_count = 0;
  // The frame must point into the emptied tree before EPDGenerate runs below.
  current_frame.first_move = current_frame.current_move = move_tree;
  EPDSetInitialPosition();
  EPDGenerate();
}

void EPDSetInitialPosition() {
  static const int16_t kBackRank[8] = {3, 1, 2, 4, 5, 2, 1, 3};
  for (int16_t& code : kit_board) code = kKitEmpty;
  for (int file = 0; file < 8; file++) {
    kit_board[file] = kBackRank[file];
    kit_board[8 + file] = kKitWhitePawn;
    kit_board[48 + file] = kKitBlackPawn;
    // Adding 6 turns a white code into the black one: rook 3 becomes 9.
    kit_board[56 + file] = static_cast<int16_t>(kBackRank[file] + 6);
  }
  kit_environment.active_colour = kKitWhite;
  // All four castling bits: 1 + 2 + 4 + 8.
  kit_environment.castling = 15;
  kit_environment.ep_target = -1;
  kit_environment.halfmove_clock = 0;
  kit_environment.fullmove_number = 1;
  // Reads the finished board, so it comes after the pieces are placed.
  EPDLocateKings();
}

void EPDLocateKings() {
  kit_environment.white_king_square = -1;
  kit_environment.black_king_square = -1;
  for (int16_t square = 0; square < 64; square++) {
    if (kit_board[square] == kKitWhiteKing) kit_environment.white_king_square = square;
    if (kit_board[square] == kKitBlackKing) kit_environment.black_king_square = square;
  }
}
