// Directories of the book, log, tablebase and rc files, and the commands that set them.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "game/commands.h"

char book_path[kPathSize] = ".";
char log_path[kPathSize] = ".";
char tb_path[kPathSize] = "./TB";
char rc_path[kPathSize] = ".";

int JoinPath(char* out, int size, const char* directory, const char* name) {
  int length = snprintf(out, size, "%s/%s", directory, name);
  if (length < 0 || length >= size) {
    out[0] = 0;
    return 0;
  }
  return 1;
}

// Copies at most kPathSize - 1 characters; a longer text is cut.
static void CopyPath(char* target, const char* text) {
  size_t length = strnlen(text, kPathSize - 1);
  memcpy(target, text, length);
  target[length] = 0;
}

void ReadPathsFromEnvironment() {
  static const struct {
    const char* variable;
    char* target;
  } paths[] = {{"TOLVIN_BOOK_PATH", book_path},
               {"TOLVIN_LOG_PATH", log_path},
               {"TOLVIN_TB_PATH", tb_path},
               {"TOLVIN_RC_PATH", rc_path}};
  for (const auto& path : paths) {
    const char* value = getenv(path.variable);
    if (value) CopyPath(path.target, value);
  }
}

// logpath, bookpath, tbpath <path>: a list of several directories is given in parentheses.
int PathCommand(search_block*) {
  if ((KeywordMatches("logpath", words[0]) || KeywordMatches("bookpath", words[0])) && log_stream)
    PrintLog(kDisplayAlways, "ERROR -- this must be used on command line only\n");
  // ";" and "/" belong to the path.
  word_count = SplitIntoWords(command_line, words, " \t=");
  if (word_count < 2) {
    printf("usage:  bookpath|perspath|logpath|tbpath <path>\n");
    return 1;
  }
  char* target = nullptr;
  if (strstr(words[0], "bookpath"))
    target = book_path;
  else if (strstr(words[0], "logpath"))
    target = log_path;
  else if (strstr(words[0], "tbpath"))
    target = tb_path;
  char* path = words[1];
  if (strchr(path, '(')) {
    char* close = strchr(path, ')');
    if (!close) {
      PrintLog(kDisplayAlways, "ERROR multiple paths must be enclosed in ( and )\n");
      return 1;
    }
    *close = 0;
    path++;
  }
  if (target) CopyPath(target, path);
  return 1;
}
