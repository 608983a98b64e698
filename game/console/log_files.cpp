// The log/game-history pairs log.NNN and game.NNN, and the log command.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <deque>

#include "engine/engine.h"
#include "game/commands.h"

int log_number = 0;

// Names of the files of the current pair; empty when none is open (or they were removed).
static char log_file_name[256];
static char game_file_name[256];

static void PairFileName(char* out, int size, const char* kind, int number) {
  char name[32];
  snprintf(name, sizeof(name), "%s.%03d", kind, number);
  JoinPath(out, size, log_path, name);
}

int NextLogNumber() {
  int number = log_number;
  if (number == 0) {
    for (number = 1; number < 300; number++) {
      char name[256];
      PairFileName(name, sizeof(name), "log", number);
      FILE* existing = fopen(name, "r");
      if (!existing) break;
      fclose(existing);
    }
  }
  log_number = number + 1;
  return number;
}

static void CopyStream(FILE* from, FILE* to) {
  char buffer[4096];
  rewind(from);
  size_t count;
  while ((count = fread(buffer, 1, sizeof(buffer), from)) > 0) fwrite(buffer, 1, count, to);
  fflush(to);
}

// Puts a new log stream in place and closes the old one. log on/off may run during a search, while
// the search threads print into the log: once swapped, the old stream is written by no thread.
static void ReplaceLogStream(FILE* stream) {
  FILE* old = SwapLogStream(stream);
  if (old) fclose(old);
}

void OpenNextLogPair(int keep_game_record) {
  int number = NextLogNumber();
  char log_name[256], game_name[256];
  PairFileName(log_name, sizeof(log_name), "log", number);
  PairFileName(game_name, sizeof(game_name), "game", number);
  FILE* new_log = log_name[0] ? fopen(log_name, "w") : nullptr;
  FILE* new_game = game_name[0] ? fopen(game_name, "w+") : nullptr;
  if (!new_game) {
    printf("ERROR, unable to open game history file, exiting\n");
    ExitProgram(1);
  }
  if (move_record_file) {
    if (keep_game_record) CopyStream(move_record_file, new_game);
    fclose(move_record_file);
  }
  ReplaceLogStream(new_log);
  move_record_file = new_game;
  snprintf(log_file_name, sizeof(log_file_name), "%s", new_log ? log_name : "");
  snprintf(game_file_name, sizeof(game_file_name), "%s", game_name);
}

// Reads one line of a stream without its line feed; 0 at the end of the stream.
static int ReadWholeLine(FILE* stream, std::string* line) {
  line->clear();
  int c;
  while ((c = fgetc(stream)) != EOF && c != '\n') line->push_back(static_cast<char>(c));
  return c != EOF || !line->empty();
}

// The last count lines of the current log, to standard output or to a file.
static void PrintLogTail(long count, const char* file_name) {
  if (count <= 0 || !log_file_name[0]) return;
  FILE* log = fopen(log_file_name, "r");
  if (!log) return;
  std::deque<std::string> lines;
  std::string line;
  while (ReadWholeLine(log, &line)) {
    size_t carriage_return = line.find('\r');
    if (carriage_return != std::string::npos) line[carriage_return] = ' ';
    lines.push_back(line);
    if (static_cast<long>(lines.size()) > count) lines.pop_front();
  }
  fclose(log);
  FILE* out = stdout;
  if (file_name) {
    out = fopen(file_name, "w");
    if (!out) return;
  }
  for (const std::string& text : lines) fprintf(out, "%s\n", text.c_str());
  if (out == stdout)
    fflush(stdout);
  else
    fclose(out);
}

int LogCommand(search_block*) {
  if (word_count < 2) {
    printf("usage:  log on|off|n [filename]\n");
    return 1;
  }
  if (!strcmp(words[1], "on")) {
    OpenNextLogPair(1);
  } else if (!strcmp(words[1], "off")) {
    ReplaceLogStream(nullptr);
    // The files of the current pair go; the game file stays open for the game record.
    if (log_file_name[0]) remove(log_file_name);
    if (game_file_name[0]) remove(game_file_name);
    log_file_name[0] = 0;
    game_file_name[0] = 0;
  } else if (isdigit(static_cast<unsigned char>(words[1][0]))) {
    // Takes effect only before the first pair is chosen.
    if (log_number == 0) {
      log_number = WordNumber(words[1], 0, 99999999);
    }
  } else {
    // A count and an optional file: split at blanks and tabs only, so the file path survives.
    word_count = SplitIntoWords(command_line, words, " \t");
    if (word_count < 2) {
      printf("usage:  log on|off|n [filename]\n");
      return 1;
    }
    PrintLogTail(WordNumber(words[1], INT32_MIN, INT32_MAX), word_count > 2 ? words[2] : nullptr);
  }
  return 1;
}
