// Input while a search runs: the search polls on thread 0 and calls CheckInputDuringSearch when
// input waits. Status requests are answered at once, commands run through Option, and while the
// engine ponders a typed move either turns the ponder search into the real one (the predicted
// move) or stops it (any other move).
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/engine.h"
#include "game/game.h"

namespace {

// The position the opponent moves in while the engine ponders: block 0 itself is deep inside
// the search then, so typed moves are read against this copy. Set for the whole ponder call.
search_block ponder_input_block;
int ponder_input_ready = 0;

// Pondering with Black to move has counted the predicted Black move already, also once that move
// has come and the same search goes on as the engine's own.
int PonderCountsBlackMove() {
  return ponder_input_ready && side_to_move == kBlack && !analysis_mode;
}

// Appends to a bounded text.
void Append(char* text, int size, int* length, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
void Append(char* text, int size, int* length, const char* format, ...) {
  if (*length >= size - 1) return;
  va_list args;
  va_start(args, format);
  const int n = vsnprintf(text + *length, static_cast<size_t>(size - *length), format, args);
  va_end(args);
  if (n > 0) *length = *length + n < size - 1 ? *length + n : size - 1;
}

template <typename T>
T Snapshot(const T& value) {
  return __atomic_load_n(&value, __ATOMIC_RELAXED);
}

// Moves still to search in a ply's list of a block another thread may be filling.
void CountListMoves(const search_block* block, int ply, int* left, int* size) {
  *left = *size = 0;
  const packed_move* start = Snapshot(block->move_bounds[ply]);
  const packed_move* end = Snapshot(block->move_bounds[ply + 1]);
  const packed_move* buffer = block->move_buffer;
  if (!start || !end || start < buffer || end > buffer + kMoveBufferSize || start > end) return;
  *size = static_cast<int>(end - start);
  for (const packed_move* m = start; m < end; m++) *left += Snapshot(*m) != 0;
}

// The predicted move and any other legal move of the opponent are told apart here; 0 when the
// word is no legal move of the position pondered on.
packed_move ReadOpponentMove(char* word) {
  if (!ponder_input_ready) return 0;
  const packed_move move = TextToMove(&ponder_input_block, word, 0, side_to_move, 1);
  for (int i = 0; i < ponder_reply_count; i++)
    if (move && ponder_replies[i] == move) return move;
  return 0;
}

// A line typed while pondering that is no command.
int PonderMoveTyped() {
  word_count = SplitIntoWords(command_line, words, " \t;");
  char word[kWordSize];
  snprintf(word, sizeof(word), "%s", words[0]);
  const packed_move move = ReadOpponentMove(word);
  if (move && move == ponder_move) {
    predicted_count++;
    interrupt_kind = 1;
    searching_ponder = 0;
    searching_own_move = 1;
    // The engine's time for its move runs from now.
    command_time = search_start_time = search_begin_time = ClockCentiseconds();
    PrintLog(kDisplayGeneral, "predicted move made.\n");
    return 0;
  }
  if (move) {
    interrupt_kind = 2;
    search_abort = 1;
    return 1;
  }
  if (!strcmp(words[0], "go") || !strcmp(words[0], "move") || !strcmp(words[0], "SP")) {
    search_abort = 1;
    return 1;
  }
  PrintLog(kDisplayAlways, "Illegal move: %s\n", words[0]);
  return 0;
}

// Runs a typed line through Option; 1 when the polling ends.
int RunTypedCommand() {
  // "back" and its leading parts belong to analyze mode (through Option "b" would reach "batch").
  if (analysis_mode && KeywordMatches("back", words[0])) {
    search_abort = 1;
    interrupt_kind = 2;
    return 1;
  }
  const int lowered = PonderCountsBlackMove();
  if (lowered) game_move_number--;
  command_from_user = 1;
  const int result = Option(search_blocks[0]);
  if (lowered) game_move_number++;
  switch (result) {
    case 2:
    case 3:
      if (searching_own_move && result == 2) {
        PrintLog(kDisplayGeneral, "command not legal now.\n");
        return 0;
      }
      search_abort = 1;
      if (searching_own_move) {
        // The line runs again after the search; a predicted move already made stays made.
        rerun_after_search = 1;
        if (interrupt_kind != 1) interrupt_kind = 2;
      } else {
        interrupt_kind = 2;
      }
      return 1;
    case 0:
      if (analysis_mode) {
        search_abort = 1;
        interrupt_kind = 2;
        return 1;
      }
      if (searching_ponder) return PonderMoveTyped();
      PrintLog(kDisplayAlways, "unrecognized/illegal command: %s\n", words[0]);
      return 0;
    default:
      return 0;
  }
}

// The status request at the console: time and nodes, then how far each ply has come.
void ConsoleStatus(int ply) {
  const search_block* tree = search_blocks[0];
  printf("time:%s ", TimeToText(ShownTime(ClockCentiseconds() - search_start_time)));
  printf("nodes:%llu\n", static_cast<unsigned long long>(tree->node_count.load()));
  ShowSplitProgress(search_blocks[0], 1, 0, ply);
  fflush(stdout);
}

void XboardStatus() {
  const search_block* tree = search_blocks[0];
  int left = 0;
  for (int i = 0; i < root_list_size; i++) left += !(root_list[i].flags & kRootLate);
  printf("stat01: %d ", ClockCentiseconds() - search_start_time);
  printf("%llu ", static_cast<unsigned long long>(tree->node_count.load()));
  printf("%d ", iteration_depth);
  printf("%d %d\n", left, root_list_size);
  fflush(stdout);
}

}  // namespace

void KeepPonderPosition(const search_block* tree) {
  ponder_input_block.position = tree->position;
  ponder_input_block.ply_states[0] = tree->ply_states[0];
  ponder_input_block.repetition_counts[kBlack] = ponder_input_block.repetition_counts[kWhite] = 0;
  ponder_input_ready = 1;
}

void ForgetPonderPosition() { ponder_input_ready = 0; }

void CheckInputDuringSearch(int ply) {
  // The short search for a move to ponder reads nothing: it stops, and the main loop reads.
  if (searching_for_ponder_move) {
    search_abort = 1;
    return;
  }
  for (;;) {
    const int got = ReadInputLine(0, command_line);
    if (got == 0) break;
    if (got < 0) {
      // The end of input ends the program once the search has unwound.
      snprintf(command_line, sizeof(command_line), "end");
      Option(search_blocks[0]);
      break;
    }
    word_count = SplitIntoWords(command_line, words, " \t;");
    if (word_count == 0) {
      PrintLog(kDisplayGeneral, "ok.\n");
      break;
    }
    if (strcmp(words[0], ".")) {
      const int number = PonderCountsBlackMove() ? game_move_number - 1 : game_move_number.load();
      PrintLog(kDisplayGeneral, "%s(%d): %s\n", side_to_move ? "White" : "Black", number, command_line);
    }
    if (!strcmp(words[0], ".")) {
      if (gui_mode) {
        XboardStatus();
        break;
      }
      ConsoleStatus(ply);
      continue;
    }
    if (!strcmp(words[0], "mn")) {
      // The number typed is the game's; a search that counts Black's move ahead counts on it.
      if (word_count == 2 && SetMoveNumber(words[1]) && PonderCountsBlackMove()) game_move_number++;
      continue;
    }
    if (!strcmp(words[0], "?")) {
      if (searching_own_move) {
        time_abort_count = 1;
        search_abort = 1;
      }
      continue;
    }
    if (RunTypedCommand()) break;
  }
  if (log_stream) fflush(log_stream);
}

void ShowSplitProgress(search_block* block, int first, int indent, int last) {
  char text[4096];
  int length = 0;
  const int size = static_cast<int>(sizeof(text));
  text[0] = 0;
  if (last > kPlySlots - 2) last = kPlySlots - 2;
  if (first == 1) {
    int left = 0;
    for (int i = 0; i < root_list_size; i++) left += !(root_list[i].flags & kRootTaken);
    Append(text, size, &length, "%d:%d/%d  ", 1, left, root_list_size);
  } else {
    for (int i = 0; i < indent - 6; i++) Append(text, size, &length, " ");
    Append(text, size, &length, "[p%2ld] ", static_cast<long>(Snapshot(block->owner_thread)));
  }
  const int split_ply = Snapshot(block->split_ply);
  const int splitting = block->active_helpers.load(std::memory_order_relaxed) > 1;
  int helper_indent = 0;
  for (int i = first > 2 ? first : 2; i <= last; i++) {
    int left, moves;
    CountListMoves(block, i, &left, &moves);
    Append(text, size, &length, "%d:%d/%d  ", i, left, moves);
    if (i % 8 == 0) Append(text, size, &length, "\n");
    if (splitting && i == split_ply) {
      helper_indent = length;
      break;
    }
    if (first > 1) break;  // an extra thread's line shows its first ply only
  }
  printf("%s\n", text);
  if (first != 1 || !block->active_helpers.load(std::memory_order_relaxed)) return;
  const int threads = thread_limit.load(std::memory_order_relaxed);
  for (int j = 0; j < threads && j < kMaxThreads; j++) {
    search_block* helper = Snapshot(block->helpers[j]);
    if (helper) ShowSplitProgress(helper, split_ply + 1, helper_indent, last);
  }
}
