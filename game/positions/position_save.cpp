// The position as FEN text ("savepos"), its mirror images ("flip", "flop") and the special start
// position of "wild 7".
#include <cstdio>
#include <cstring>

#include "engine/engine.h"
#include "game/commands.h"

namespace {

const char kFenPieces[] = " PNBRQK";
const char kFenBlackPieces[] = " pnbrqk";

// Castle rights of a colour that its king and rooks still allow: the king on its start square
// and the rook of each wing on its corner. A mirrored position can lose them (after "flop" the
// king stands on the d-file); the move generator may not be offered a castling it cannot make.
int RightsThatFit(const int8_t* board, int colour, int rights) {
  if (rights <= 0) return 0;
  const int sign = colour == kWhite ? 1 : -1, base = colour == kWhite ? 0 : 56;
  if (board[base + 4] != sign * kKing) return 0;
  int kept = 0;
  if ((rights & 1) && board[base + 7] == sign * kRook) kept |= 1;
  if ((rights & 2) && board[base] == sign * kRook) kept |= 2;
  return kept;
}

// The en-passant square if the side to move can be offered it: on the sixth rank (White to
// move) or the third (Black to move), empty, with the pawn that just passed it in front of it
// and the square it came from empty; else 0.
int EnPassantThatFits(const int8_t* board, int ep, int wtm) {
  if (!ep) return 0;
  if (wtm == kWhite && RankOf(ep) == 5 && board[ep - 8] == -kPawn && !board[ep] && !board[ep + 8])
    return ep;
  if (wtm == kBlack && RankOf(ep) == 2 && board[ep + 8] == kPawn && !board[ep] && !board[ep - 8])
    return ep;
  return 0;
}

// Mirrors block 0's position top to bottom with the colours exchanged (flip), or left to right
// (flop). The en-passant square is mirrored with the board; rights that no longer fit are gone.
void MirrorGamePosition(bool flip, const char* caller_tag) {
  search_block* tree = search_blocks[0];
  position_record& p = tree->position;
  ply_state& state = tree->ply_states[0];
  int8_t board[64];
  for (int square = 0; square < 64; square++) {
    const int target = flip ? square ^ 56 : square ^ 7;
    board[target] = static_cast<int8_t>(flip ? -p.board[square] : p.board[square]);
  }
  memcpy(p.board, board, sizeof board);
  if (flip) {
    const int8_t white = state.castle_rights[kWhite];
    state.castle_rights[kWhite] = state.castle_rights[kBlack];
    state.castle_rights[kBlack] = white;
    side_to_move ^= 1;
  }
  for (int colour = 0; colour < 2; colour++)
    state.castle_rights[colour] =
        static_cast<int8_t>(RightsThatFit(board, colour, state.castle_rights[colour]));
  const int ep = state.ep_square ? (flip ? state.ep_square ^ 56 : state.ep_square ^ 7) : 0;
  state.ep_square = static_cast<uint8_t>(EnPassantThatFits(board, ep, side_to_move));
  RebuildPositionState(tree);
  tree->ply_states[1] = state;
  // A move predicted in the old position does not fit the new one.
  ponder_move = 0;
  previous_variation.pathl = 0;
  previous_variation.path_depth = 0;
  CheckPositionConsistency(tree, 0, 0, caller_tag);
}

}  // namespace

const char* PositionToFenText(const search_block* tree, int wtm) {
  static char text[kStartTextSize];
  char* out = text;
  const int8_t* board = tree->position.board;
  for (int rank = 7; rank >= 0; rank--) {
    int empty = 0;
    for (int file = 0; file < 8; file++) {
      const int code = board[rank * 8 + file];
      if (!code) {
        empty++;
        continue;
      }
      if (empty) *out++ = static_cast<char>('0' + empty);
      empty = 0;
      *out++ = code > 0 ? kFenPieces[code] : kFenBlackPieces[-code];
    }
    if (empty) *out++ = static_cast<char>('0' + empty);
    if (rank) *out++ = '/';
  }
  *out++ = ' ';
  *out++ = wtm ? 'w' : 'b';
  *out++ = ' ';
  const ply_state& state = tree->ply_states[0];
  const int white = state.castle_rights[kWhite] > 0 ? state.castle_rights[kWhite] : 0;
  const int black = state.castle_rights[kBlack] > 0 ? state.castle_rights[kBlack] : 0;
  if (white & 1) *out++ = 'K';
  if (white & 2) *out++ = 'Q';
  if (black & 1) *out++ = 'k';
  if (black & 2) *out++ = 'q';
  if (!white && !black) *out++ = '-';
  *out++ = ' ';
  if (state.ep_square) {
    *out++ = static_cast<char>('a' + FileOf(state.ep_square));
    *out++ = static_cast<char>('1' + RankOf(state.ep_square));
  } else {
    *out++ = '-';
  }
  *out = 0;
  return text;
}

void StoreStartPositionText() {
  snprintf(start_position_text, kStartTextSize, "%s",
           PositionToFenText(search_blocks[0], side_to_move));
}

// savepos [file | *]: the position as a setboard line on the console or into a file (followed
// by an exit line, so that the file can be given to "input"), or as the game's start text.
int SaveposCommand(search_block*) {
  // Split again without "/", so that a file name keeps its directories.
  word_count = SplitIntoWords(command_line, words, " \t=");
  const char* fen = PositionToFenText(search_blocks[0], side_to_move);
  if (word_count > 1 && !strcmp(words[1], "*")) {
    snprintf(start_position_text, kStartTextSize, "%s", fen);
    return 1;
  }
  FILE* out = OpenSaveFile();
  if (!out) return 1;
  fprintf(out, "setboard %s\n", fen);
  if (out != stdout) fprintf(out, "exit\n");
  FinishSave(out, "FEN save complete.\n");
  return 1;
}

int FlipCommand(search_block*) {
  MirrorGamePosition(true, "Option().flip");
  return 1;
}

int FlopCommand(search_block*) {
  MirrorGamePosition(false, "Option().flop");
  return 1;
}

// wild 7: kings and three pawns a side. The setboard line is refused during a search, so then
// nothing happens.
int WildCommand(search_block*) {
  if (word_count < 2) {
    printf("usage:  wild <value>\n");
    fflush(stdout);
    return 1;
  }
  if (WordNumber(words[1], -1000, 1000) == 7) {
    snprintf(command_line, sizeof(command_line), "setboard 4k/5ppp/////PPP/3K/ w");
    Option(search_blocks[0]);
  } else {
    printf("sorry, only wild7 implemented at present\n");
    fflush(stdout);
  }
  return 1;
}
