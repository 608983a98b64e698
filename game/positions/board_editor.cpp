// The board editor: a position set up square by square (also xboard's edit mode), with the
// castle rights derived from where the kings and rooks stand.
#include <cstdio>
#include <cstring>

#include "engine/engine.h"
#include "game/commands.h"

namespace {

// A square named by two characters, file then rank ("e4"); -1 when off the board.
int EditorSquare(const char* text) {
  const int file = text[0] - 'a', rank = text[1] - '1';
  if (file < 0 || file > 7 || rank < 0 || rank > 7) return -1;
  return rank * 8 + file;
}

// The castle rights of one colour that its king and rooks allow: the king on e1 (e8), the rook
// on a1 (a8) for the queen side, on h1 (h8) for the king side.
int DerivedRights(const int8_t* board, int colour) {
  const int sign = colour == kWhite ? 1 : -1, base = colour == kWhite ? 0 : 56;
  if (board[base + 4] != sign * kKing) return 0;
  int rights = 0;
  if (board[base] == sign * kRook) rights |= 2;
  if (board[base + 7] == sign * kRook) rights |= 1;
  return rights;
}

// The castle rights of both colours for a finished board. With the four home ranks full, only
// the starting set-up of the pieces keeps any rights.
void DeriveCastleRights(const int8_t* board, int8_t rights[2]) {
  static const int8_t kHomeRank[8] = {kRook, kKnight, kBishop, kQueen, kKing, kBishop, kKnight, kRook};
  int full = 1;
  for (int square = 0; square < 64; square++) {
    const int rank = square / 8;
    if ((rank <= 1 || rank >= 6) && !board[square]) full = 0;
  }
  rights[kWhite] = rights[kBlack] = 0;
  if (full) {
    for (int file = 0; file < 8; file++)
      if (board[file] != kHomeRank[file] || board[56 + file] != -kHomeRank[file]) return;
  }
  rights[kWhite] = static_cast<int8_t>(DerivedRights(board, kWhite));
  rights[kBlack] = static_cast<int8_t>(DerivedRights(board, kBlack));
}

// The finished board becomes block 0's position: rights derived, the rest of the position rebuilt
// from the board; an impossible position gives the normal initial position instead.
void FinishEditedBoard(search_block* tree, const int8_t* board) {
  position_record& p = tree->position;
  ply_state& state = tree->ply_states[0];
  memcpy(p.board, board, sizeof p.board);
  state.ep_square = 0;
  DeriveCastleRights(board, state.castle_rights);
  RebuildPositionState(tree);
  if (CheckPositionLegal(tree)) {
    // The normal initial position, not a stored start text, as the message says.
    start_position_text[0] = 0;
    SetupStartPosition(tree);
    PrintLog(kDisplayAlways, "Illegal position, using normal initial chess position\n");
  } else {
    if (log_stream) {
      PrintBoard(log_stream, p);
      fflush(log_stream);
    }
    game_move_number = 1;
    tree->repetition_counts[kBlack] = tree->repetition_counts[kWhite] = 0;
    state.fifty_move_count = 0;
    moves_out_of_book = 0;
  }
  tree->ply_states[1] = state;
}

}  // namespace

int EditBoardInteractive() {
  search_block* tree = search_blocks[0];
  // The edits go to a copy of the board: block 0's position stays whole until the end.
  int8_t board[64];
  memcpy(board, tree->position.board, sizeof board);
  int colour = kWhite;
  char line[kLineSize];
  for (;;) {
    if (!CommandSourceIsFile() && !gui_mode) {
      printf("edit(%s): ", colour == kWhite ? "white" : "black");
    }
    fflush(stdout);
    if (ReadInputLine(1, line) < 0) return 0;
    word_count = SplitIntoWords(line, words, " \t;");
    if (word_count == 0) continue;
    if (gui_mode) PrintLog(kDisplayGeneral, "edit.command:%s\n", words[0]);
    const char* word = words[0];
    const size_t length = strlen(word);
    if (!strcmp(word, "white")) {
      colour = kWhite;
    } else if (!strcmp(word, "black")) {
      colour = kBlack;
    } else if (!strcmp(word, "#")) {
      memset(board, 0, sizeof board);
    } else if (!strcmp(word, "c")) {
      colour ^= 1;
    } else if (!strcmp(word, "end") || !strcmp(word, ".")) {
      break;
    } else if (!strcmp(word, "d")) {
      position_record shown = tree->position;
      memcpy(shown.board, board, sizeof board);
      PrintBoard(stdout, shown);
      fflush(stdout);
    } else if (length == 3 || length == 2) {
      static const char kPieceLetters[] = "xXPpNnBbRrQqKk";
      const char* letter = length == 3 ? strchr(kPieceLetters, word[0]) : kPieceLetters + 2;
      if (!letter || !*letter) continue;
      const int square = EditorSquare(word + length - 2);
      if (square < 0) {
        printf("unrecognized square %s\n", word);
        continue;
      }
      const int piece = static_cast<int>(letter - kPieceLetters) / 2;
      board[square] = static_cast<int8_t>(colour == kWhite ? piece : -piece);
    } else {
      printf("unrecognized piece %s\n", word);
    }
  }
  FinishEditedBoard(tree, board);
  return 1;
}

// edit: the board editor; its position starts the game record at move 1 and becomes the start
// text. Input that ends inside the editor leaves the game as it was.
int EditCommand(search_block*) {
  if (!EditBoardInteractive()) return 1;
  BeginGameRecordAtPosition();
  ponder_move = 0;
  previous_variation.pathl = 0;
  previous_variation.path_depth = 0;
  StoreStartPositionText();
  return 1;
}
