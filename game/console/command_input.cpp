// Line input from the command source: one unbuffered read at a time into pending_input, taken
// out line by line. Standard input is never read through stdio, so poll() sees every byte.
#include <cstring>

#include "game/game.h"
#include "platform/platform.h"

char pending_input[kLineSize];
FILE* command_source = stdin;

// Room for text: a line feed and the NUL can always be added behind it.
static constexpr int kPendingCapacity = kLineSize - 2;

// The reading state of one source. The current source's text lives in pending_input; standard
// input's state is parked while a file is the source.
struct input_state {
  int length;         // characters in the text
  int dropping_line;  // the rest of an over-long line is being dropped
  int at_end;         // the source reported its end
  int script;         // a regular file: its lines run one after another, never polled
};
static input_state current = {0, 0, 0, 0};
static input_state parked_stdin = {0, 0, 0, 0};
static char parked_stdin_text[kLineSize];

int CommandSourceIsFile() { return command_source != stdin; }

void DiscardPendingInput() {
  current.length = 0;
  pending_input[0] = 0;
}

void SetCommandSourceFile(FILE* file) {
  if (CommandSourceIsFile()) {
    fclose(command_source);
  } else {
    memcpy(parked_stdin_text, pending_input, current.length + 1);
    parked_stdin = current;
  }
  command_source = file;
  current = {0, 0, 0, IsRegularFile(StreamDescriptor(file))};
  pending_input[0] = 0;
}

void ReturnToStandardInput() {
  if (!CommandSourceIsFile()) return;
  fclose(command_source);
  command_source = stdin;
  current = parked_stdin;
  memcpy(pending_input, parked_stdin_text, current.length + 1);
  parked_stdin = {0, 0, 0, 0};
  parked_stdin_text[0] = 0;
}

// A file source set aside while a test suite runs (SetCommandSourceAside): open, its unread text
// and reading state kept for RestoreCommandSource.
static FILE* aside_file = nullptr;
static input_state aside_state = {0, 0, 0, 0};
static char aside_text[kLineSize];

void SetCommandSourceAside() {
  aside_file = nullptr;
  if (!CommandSourceIsFile()) return;
  aside_file = command_source;
  aside_state = current;
  memcpy(aside_text, pending_input, current.length + 1);
  command_source = stdin;
  current = parked_stdin;
  memcpy(pending_input, parked_stdin_text, current.length + 1);
  parked_stdin = {0, 0, 0, 0};
  parked_stdin_text[0] = 0;
}

void RestoreCommandSource() {
  // A file source opened meanwhile is closed; standard input is the source again.
  ReturnToStandardInput();
  if (!aside_file) return;
  memcpy(parked_stdin_text, pending_input, current.length + 1);
  parked_stdin = current;
  command_source = aside_file;
  current = aside_state;
  memcpy(pending_input, aside_text, current.length + 1);
  aside_file = nullptr;
}

// Appends bytes read from the source. NUL bytes become blanks; while an over-long line is being
// dropped, bytes up to and including its line feed are skipped.
static void AppendInput(const char* bytes, long count) {
  for (long i = 0; i < count; i++) {
    char c = bytes[i];
    if (current.dropping_line) {
      if (c == '\n') current.dropping_line = 0;
      continue;
    }
    pending_input[current.length++] = c ? c : ' ';
  }
  pending_input[current.length] = 0;
}

static int PendingHasLine() { return memchr(pending_input, '\n', current.length) != nullptr; }

int ReadInputChunk() {
  if (current.at_end) {
    // A file source ends here; standard input stays at its end.
    if (CommandSourceIsFile()) ReturnToStandardInput();
    return 0;
  }
  int room = kPendingCapacity - current.length;
  if (room <= 0) {
    // A line fills the whole buffer: cut it here and drop its rest.
    pending_input[current.length++] = '\n';
    pending_input[current.length] = 0;
    current.dropping_line = 1;
    return 1;
  }
  char chunk[kLineSize];
  long count = ReadDescriptor(StreamDescriptor(command_source), chunk, room);
  if (count < 0) {
    PrintLog(kDisplayAlways, "ERROR!  input I/O stream is unreadable, exiting.\n");
    ExitProgram(1);
  }
  if (count > 0) {
    AppendInput(chunk, count);
    return 1;
  }
  current.at_end = 1;
  current.dropping_line = 0;
  if (current.length > 0 && pending_input[current.length - 1] != '\n') {
    // The source's last line has no line feed: it is still returned as a line.
    pending_input[current.length++] = '\n';
    pending_input[current.length] = 0;
    return 1;
  }
  if (CommandSourceIsFile()) ReturnToStandardInput();
  return 0;
}

int ReadInputLine(int blocking, char* destination) {
  destination[0] = 0;
  if (!PendingHasLine()) {
    if (blocking) {
      do {
        if (!ReadInputChunk()) return -1;
      } while (!PendingHasLine());
    } else {
      if (!InputWaiting()) return 0;
      if (!ReadInputChunk()) return -1;
      if (!PendingHasLine()) return 0;
    }
  }
  char* end = static_cast<char*>(memchr(pending_input, '\n', current.length));
  int length = static_cast<int>(end - pending_input);
  memcpy(destination, pending_input, length);
  destination[length] = 0;
  char* carriage_return = strchr(destination, '\r');
  if (carriage_return) *carriage_return = ' ';
  current.length -= length + 1;
  memmove(pending_input, end + 1, current.length + 1);
  return 1;
}

// An input file is a script, like redirected input: a search or a ponder search never takes its
// next line, which runs only when the line before it is done.
int InputCanBePolled() {
  if (current.script) return 0;
  if (!gui_mode && !server_mode && !IsTerminal(0)) return 0;
  return !batch_mode;
}

int InputWaiting() {
  if (!InputCanBePolled()) return 0;
  if (PendingHasLine()) return 1;
  if (current.at_end) return 1;
  int waiting = DescriptorInputWaiting(StreamDescriptor(command_source));
  if (!gui_mode) return waiting ? 1 : 0;
  return waiting;
}
