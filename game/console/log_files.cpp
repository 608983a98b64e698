// The log/game-history pairs log.NNN and game.NNN, and the log command.
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <deque>

#include "engine/engine.h"
#include "game/commands.h"
#include "platform/platform.h"

int log_number = 0;

// Names of the files of the current pair; empty when none is open (or they were removed).
static char log_file_name[256];
static char game_file_name[256];
// Name of the file the game record goes to, for messages: kept after log off removes the file.
static char game_record_name[256];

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

// Copies the game so far into the new game file; a failed write is reported like any other
// write of the game record.
static void CopyStream(FILE* from, FILE* to) {
  char buffer[4096];
  rewind(from);
  size_t count;
  errno = 0;
  while ((count = fread(buffer, 1, sizeof(buffer), from)) > 0) {
    if (fwrite(buffer, 1, count, to) != count) break;
  }
  if (ferror(to) || fflush(to) != 0) {
    ReportGameRecordWriteFailure(errno);
    clearerr(to);
  }
}

// Puts a new log stream in place and closes the old one. log on/off may run during a search, while
// the search threads print into the log: once swapped, the old stream is written by no thread.
static void ReplaceLogStream(FILE* stream) {
  FILE* old = SwapLogStream(stream);
  if (old) fclose(old);
}

// Opens one file of a pair; NULL and the reason when it cannot be opened.
static FILE* OpenPairFile(const char* name, const char* mode, int* error) {
  errno = 0;
  FILE* file = name[0] ? fopen(name, mode) : nullptr;
  *error = file ? 0 : name[0] ? errno : ENAMETOOLONG;
  return file;
}

const char* GameRecordName() { return game_record_name; }

void OpenNextLogPair(int keep_game_record) {
  const int number = NextLogNumber();
  char log_name[256], game_name[256];
  PairFileName(log_name, sizeof(log_name), "log", number);
  PairFileName(game_name, sizeof(game_name), "game", number);
  int log_error, game_error;
  FILE* new_log = OpenPairFile(log_name, "w", &log_error);
  FILE* new_game = OpenPairFile(game_name, "w+", &game_error);
  // At log on the game goes on: without a new game file its record stays in the file it is in.
  const bool keep_old_record = !new_game && keep_game_record && move_record_file;
  if (!keep_old_record) {
    if (move_record_file) {
      if (keep_game_record && new_game) CopyStream(move_record_file, new_game);
      fclose(move_record_file);
    }
    move_record_file = new_game;
    snprintf(game_file_name, sizeof(game_file_name), "%s", new_game ? game_name : "");
    snprintf(game_record_name, sizeof(game_record_name), "%s", new_game ? game_name : "");
  }
  ReplaceLogStream(new_log);
  snprintf(log_file_name, sizeof(log_file_name), "%s", new_log ? log_name : "");
  // The program goes on whatever could not be opened; one message says what it goes without.
  char shown[300];
  if (!new_game) {
    snprintf(shown, sizeof(shown), "%s/game.%03d", log_path, number);
    if (keep_old_record) {
      PrintLog(kDisplayAlways,
               "ERROR, unable to open game history file %s (%s), going on with the game-history file "
               "open before%s\n",
               shown, SystemErrorText(game_error), new_log ? "" : " and without a log");
    } else {
      PrintLog(kDisplayAlways, "ERROR, unable to open game history file %s (%s), going on without %s\n",
               shown, SystemErrorText(game_error), new_log ? "it" : "log and game-history files");
    }
  } else if (!new_log) {
    snprintf(shown, sizeof(shown), "%s/log.%03d", log_path, number);
    PrintLog(kDisplayAlways, "ERROR, unable to open log file %s (%s), going on without a log\n", shown,
             SystemErrorText(log_error));
  }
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
  if (count <= 0) return;
  if (!log_file_name[0]) {
    printf("ERROR.  no log file is open\n");
    fflush(stdout);
    return;
  }
  FILE* log = fopen(log_file_name, "r");
  if (!log) {
    printf("ERROR.  Unable to open %s for reading (%s)\n", log_file_name, SystemErrorText(errno));
    fflush(stdout);
    return;
  }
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
    if (!out) {
      printf("ERROR.  Unable to open %s for writing (%s)\n", file_name, SystemErrorText(errno));
      fflush(stdout);
      return;
    }
  }
  errno = 0;
  for (const std::string& text : lines) fprintf(out, "%s\n", text.c_str());
  if (out == stdout) {
    fflush(stdout);
    return;
  }
  const int failed = ferror(out);
  if (fclose(out) != 0 || failed) {
    printf("ERROR.  Unable to write %s (%s)\n", file_name, SystemErrorText(errno ? errno : EIO));
    fflush(stdout);
  }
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
