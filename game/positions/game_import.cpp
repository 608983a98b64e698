// Game import: "read" and "reada" take a game's moves from a PGN file (or typed at a prompt)
// into the game, "load" takes the position of a titled set-up from a file. The file's lines only
// ever set tags, positions and moves; none runs as a command.
#include <cstdio>
#include <cstring>

#include "engine/engine.h"
#include "game/commands.h"
#include "game/positions/pgn_reader.h"
#include "platform/platform.h"

namespace {

// Opens a file to read; a directory is refused like a missing file.
FILE* OpenDataFile(const char* name) {
  if (DirectoryExists(name)) return nullptr;
  return fopen(name, "r");
}

void PromptForToken(FILE* file) {
  if (file != stdin) return;
  printf("read.%s(%d): ", side_to_move == kWhite ? "White" : "Black", game_move_number.load());
  fflush(stdout);
}

}  // namespace

int ImportGameMoves(search_block* tree, FILE* file, int echo, int* moves) {
  const int from_file = file != stdin;
  *moves = 0;
  // A line of printed moves is open (an error message begins a line of its own).
  int line_open = 0;
  int result;
  do {
    PromptForToken(file);
    result = ReadPgnToken(file, kPgnMoves, 1);
  } while (result == kPgnTag);
  if (result == kPgnEnd) return kImportNoMovetext;
  for (; result == kPgnToken; result = ReadPgnToken(file, kPgnMoves, 1)) {
    const packed_move move = PgnTokenToMove(tree, command_line, 0, side_to_move);
    if (move == -1) return kImportExit;
    if (move) {
      char text[kMoveTextSize];
      snprintf(text, sizeof(text), "%s", MoveToText(tree, move, 0, side_to_move));
      if (echo) {
        printf("%s ", text);
        line_open = 1;
        if (side_to_move == kBlack && game_move_number % 8 == 0) {
          printf("\n");
          line_open = 0;
        }
      }
      WriteMoveRecord(MoveRecordSlot(game_move_number, side_to_move), text);
      MakeGameMove(tree, move, side_to_move);
      ChargeClock(0, side_to_move);
      tree->ply_states[1] = tree->ply_states[0];
      CheckPositionConsistency(tree, 1, move, "Option()");
      move_played = 1;
      ++*moves;
      side_to_move ^= 1;
      if (side_to_move == kWhite) game_move_number++;
    } else if (PgnTokenLooksLikeMove(command_line)) {
      // Not a legal move here: said so, and the next token is tried.
      if (line_open) printf("\n");
      line_open = 0;
      if (from_file)
        PrintLog(4095, "ERROR!  move %d: %s is illegal (line %d)\n", game_move_number.load(),
                 command_line, ReadPgnToken(file, kPgnLineNumber));
      else
        printf("illegal move.\n");
    }
    PromptForToken(file);
  }
  return result;
}

// read [file] starts a new game from the file's first game; reada [file] adds the moves to the
// game. Without a file the moves are typed, one or more a line, until "exit".
int ReadCommand(search_block*) {
  const int append = !strcmp(words[0], "reada");
  word_count = SplitIntoWords(command_line, words, " \t=");
  search_block* tree = search_blocks[0];
  ponder_move = 0;
  previous_variation.path_depth = 0;
  previous_variation.pathl = 0;
  FILE* file = stdin;
  if (word_count > 1) {
    file = OpenDataFile(words[1]);
    if (!file) {
      printf("file %s does not exist.\n", words[1]);
      fflush(stdout);
      return 1;
    }
  } else {
    printf("type \"exit\" to terminate.\n");
    fflush(stdout);
  }
  // A new game read from a file starts where its own tags say: the standard start position or
  // its FEN tag. Typed moves and added moves keep the game's start text, which a first tag line
  // empties and only a FEN tag may replace.
  char kept_start[kStartTextSize];
  memcpy(kept_start, start_position_text, sizeof kept_start);
  const int keep_start = append || file == stdin;
  if (!append) {
    if (file != stdin) start_position_text[0] = 0;
    SetupStartPosition(tree);
    tree->ply_states[1] = tree->ply_states[0];
    BeginGameRecordAtPosition();
    moves_to_control[kBlack] = moves_to_control[kWhite] = control_moves;
  }
  ReadPgnToken(nullptr, kPgnMoves);
  int moves = 0;
  const int end = ImportGameMoves(tree, file, file != stdin, &moves);
  if (keep_start && !start_position_text[0]) memcpy(start_position_text, kept_start, sizeof kept_start);
  if (end != kImportNoMovetext) {
    moves_out_of_book = 0;
    printf("NOTICE: %d moves to next time control\n", moves_to_control[search_side].load());
    search_side = side_to_move ^ 1;
    if (file != stdin) printf("\n");
  }
  if (file != stdin) fclose(file);
  fflush(stdout);
  return 1;
}

// load <file> <title>: the first setboard line after the "title" line that holds the title sets
// the position.
int LoadCommand(search_block*) {
  word_count = SplitIntoWords(command_line, words, " \t=");
  if (word_count < 3) {
    printf("usage:  input <filename> title\n");
    fflush(stdout);
    return 1;
  }
  FILE* file = OpenDataFile(words[1]);
  if (!file) {
    printf("file does not exist.\n");
    fflush(stdout);
    return 1;
  }
  char title[kWordSize];
  snprintf(title, sizeof(title), "%s", words[2]);
  char line[kWordSize];
  int found_title = 0;
  int first_line = 1;
  while (fgets(line, sizeof(line), file)) {
    // The rest of a line longer than 127 characters is read as the next line.
    if (char* feed = strchr(line, '\n')) *feed = 0;
    for (char* c = line; *c; c++)
      if (*c == '\r') *c = ' ';
    char* text = line;
    if (first_line && !strncmp(text, "\xEF\xBB\xBF", 3)) text += 3;
    first_line = 0;
    const char* word = text + strspn(text, " \t;");
    const size_t length = strcspn(word, " \t;");
    if (!found_title) {
      found_title = length == 5 && !strncmp(word, "title", 5) && strstr(text, title);
      continue;
    }
    if (length == 8 && !strncmp(word, "setboard", 8)) {
      fclose(file);
      // Only the setboard row runs: the file is data, not a command file.
      snprintf(command_line, sizeof(command_line), "%s", text);
      return SetboardCommand(search_blocks[0]);
    }
  }
  fclose(file);
  return 1;
}
