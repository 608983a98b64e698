// The game-history file game.NNN: one fixed slot per half-move, written as moves are played and
// read back to list the game and to replay it (taking moves back always replays from the start).
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/engine.h"
#include "game/commands.h"
#include "platform/platform.h"

// Keeps the game as words in fixed-size slots, so a move number and a side are enough to find any
// half-move in the file. Writing, listing and replay share the one open move_record_file and seek
// to the slot before each access. Taking back adjusts the move number, and for undo the side as
// well, then runs a reset that replays the slots from the start position up to there. White's move
// 5 is slot 8 and Black's is slot 9.
long MoveRecordSlot(int move_number, int wtm) {
  return 2L * (static_cast<long>(move_number) - 1) + (wtm ? 0 : 1);
}

// Set by the first failure and cleared by ResetGameRecordReport, so a lasting fault gives one
// message rather than one per half-move.
static int write_failure_reported = 0;

void ReportGameRecordWriteFailure(int error) {
  if (write_failure_reported) return;
  write_failure_reported = 1;
  PrintLog(kDisplayAlways, "ERROR, unable to write game history file %s (%s)\n", GameRecordName(),
           SystemErrorText(error ? error : EIO));
}

void ResetGameRecordReport() { write_failure_reported = 0; }

void WriteMoveRecord(long slot, const char* text) {
  if (!move_record_file || slot < 0) return;
  // Cleared first so that an older error code is not reported as the reason; a failure that leaves
  // it at 0 is shown as EIO.
  errno = 0;
  // The format pads and cuts the text to exactly 9 characters, which keeps every slot at 10 bytes.
  // Flushing here makes a buffered write fail now, while its cause is known.
  if (fseek(move_record_file, slot * kMoveRecordSize, SEEK_SET) != 0 ||
      fprintf(move_record_file, "%9.9s\n", text) < 0 || fflush(move_record_file) != 0) {
    ReportGameRecordWriteFailure(errno);
    clearerr(move_record_file);
  }
}

int GameRecordAvailable() {
  if (move_record_file) return 1;
  printf("ERROR, no game-history file is open, the moves of the game are not kept\n");
  fflush(stdout);
  return 0;
}

int ReadMoveRecord(long slot, char* text) {
  text[0] = 0;
  if (!move_record_file || slot < 0) return 0;
  if (fseek(move_record_file, slot * kMoveRecordSize, SEEK_SET)) return 0;
  // The conversion skips the padding on the left and stores at most 15 characters plus the
  // terminator, so text needs 16 bytes.
  if (fscanf(move_record_file, "%15s", text) != 1) {
    text[0] = 0;
    return 0;
  }
  // A slot never written (a gap of zero bytes) holds no word.
  return text[0] != 0;
}

void RecordPassMove() {
  // k - 1 is the slot of the side to move and k - 2 the half-move before it. White at move 5 gives
  // k = 9: slot 8, preceded by Black's slot 7.
  const long k = 2L * game_move_number - side_to_move;
  if (k - 1 > 0 && move_record_file) {
    char previous[kMoveTextSize];
    if (ReadMoveRecord(k - 2, previous) && !strcmp(previous, "pass")) {
      // Two changes of side in a row cancel out.
      if (side_to_move == kWhite) game_move_number--;
      // The old "pass" stays in its slot, but the position in the record is back on that slot, so
      // the next write replaces it.
      side_to_move ^= 1;
      return;
    }
  }
  WriteMoveRecord(k - 1, "pass");
  if (side_to_move == kBlack) game_move_number++;
  side_to_move ^= 1;
}

int SetMoveNumber(const char* text) {
  const long number = WordNumber(text, INT32_MIN, INT32_MAX);
  if (number < 1) {
    PrintLog(kDisplayAlways, "ERROR, move number must be >= 1\n");
    return 0;
  }
  if (number > kMaxMoveNumber) {
    PrintLog(kDisplayAlways, "ERROR, move number must be <= %d\n", kMaxMoveNumber);
    return 0;
  }
  // Only the number changes, not the board. Jumping ahead leaves unwritten slots, where listing
  // and replay stop.
  game_move_number = static_cast<int>(number);
  PrintLog(kDisplayGeneral, "move number set to %d\n", game_move_number.load());
  return 1;
}

int MnCommand(search_block*) {
  if (word_count < 2) {
    printf("usage:  mn <number>\n");
    fflush(stdout);
    return 1;
  }
  SetMoveNumber(words[1]);
  return 1;
}

int HistoryCommand(search_block*) {
  if (!GameRecordAvailable()) return 1;
  printf("    white       black\n");
  // Half-moves completed before the side to move: 8 for White at move 5, 9 for Black.
  const long half_moves = 2L * game_move_number - side_to_move - 1;
  long slot = 0;
  for (; slot < half_moves; slot++) {
    char text[kMoveTextSize];
    if (!ReadMoveRecord(slot, text)) break;
    if (slot % 2 == 0) printf("%3ld", slot / 2 + 1);
    printf("  %-10s", text);
    if (slot % 2 == 1) printf("\n");
  }
  if (slot % 2 == 1) printf("  ...\n");
  fflush(stdout);
  return 1;
}

// Rebuilds the game up to move n of the side to move from the game-history file.
int ResetCommand(search_block*) {
  if (!GameRecordAvailable()) return 1;
  if (SearchRunning()) return 2;
  if (word_count < 2) {
    printf("usage:  reset <movenumber>\n");
    fflush(stdout);
    return 1;
  }
  search_block* tree = search_blocks[0];
  ponder_move = 0;
  last_mate_score = 0;
  previous_variation.pathl = 0;
  previous_variation.path_depth = 0;
  game_finished = 0;
  const long n = WordNumber(words[1], -1000000, 1000000);
  if (n == 0) {
    game_move_number = 1;
    return 1;
  }
  // Must be computed before side_to_move is set to White below, since the side on entry decides
  // where the replay ends. A negative n gives no half-moves and leaves the start position.
  const long half_moves = 2 * n - side_to_move - 1;
  search_side = side_to_move ^ 1;
  SetupStartPosition(tree);
  side_to_move = kWhite;
  game_move_number = 1;
  moves_to_control[kBlack] = moves_to_control[kWhite] = control_moves;
  // The replay counts the moves towards the time control; the clocks keep their time.
  const int32_t clocks[2] = {clock_left[kBlack], clock_left[kWhite]};
  for (long slot = 0; slot < half_moves; slot++) {
    char text[kMoveTextSize];
    if (!ReadMoveRecord(slot, text)) break;
    // A pass has no move to make or count, it only hands the turn over.
    if (strcmp(text, "pass")) {
      const packed_move move = TextToMove(tree, text, 0, side_to_move, 1);
      if (!move) {
        printf("ERROR!  move %s is illegal\n", text);
        break;
      }
      MakeGameMove(tree, move, side_to_move);
      ChargeClock(0, side_to_move);
    }
    side_to_move ^= 1;
    if (side_to_move == kWhite) game_move_number++;
  }
  clock_left[kBlack] = clocks[kBlack];
  clock_left[kWhite] = clocks[kWhite];
  tree->ply_states[1] = tree->ply_states[0];
  moves_out_of_book = 0;
  printf("NOTICE: %d moves to next time control\n", moves_to_control[search_side].load());
  fflush(stdout);
  return 1;
}

// Runs "reset <n>" through the interpreter.
static void ResetTo(int move_number) {
  // Overwrites command_line, so callers must be done with their own command's text.
  snprintf(command_line, sizeof(command_line), "reset %d", move_number);
  Option(search_blocks[0]);
}

int UndoCommand(search_block*) {
  if (side_to_move == kWhite && game_move_number == 1) return 1;
  if (!GameRecordAvailable()) return 1;
  // Steps back one half-move before the replay: White at move 5 becomes Black at move 4, which
  // replays 7 half-moves.
  side_to_move ^= 1;
  if (side_to_move == kBlack) game_move_number--;
  ResetTo(game_move_number);
  return 1;
}

int RemoveCommand(search_block*) {
  if (!GameRecordAvailable()) return 1;
  // The side stays the same, so a full move (two half-moves) is dropped.
  game_move_number--;
  ResetTo(game_move_number);
  return 1;
}
