// Command files and help: exit, input and help.
#include <cstdio>
#include <cstring>

#include "game/commands.h"
#include "platform/platform.h"

// Opens a file of command lines for reading; a directory is refused like a missing file.
FILE* OpenCommandFile(const char* name) {
  if (DirectoryExists(name)) return nullptr;
  return fopen(name, "r");
}

// exit: leaves an input file (the rest of it is dropped) and returns to standard input. In
// analyze mode the word belongs to analyze mode.
int ExitCommand(search_block*) {
  if (analysis_mode) return 0;
  ReturnToStandardInput();
  PrintLog(kDisplayGeneral, "\n");
  return 1;
}

// input <file>: the file's lines become the commands until its end or an exit line.
int InputCommand(search_block*) {
  word_count = SplitIntoWords(command_line, words, " \t=");
  if (word_count < 2) {
    printf("usage:  input <filename>\n");
    return 1;
  }
  FILE* file = OpenCommandFile(words[1]);
  if (!file) {
    printf("file does not exist.\n");
    ReturnToStandardInput();
    return 1;
  }
  SetCommandSourceFile(file);
  return 1;
}

// Reads one line of the help file, cut to 127 characters; 0 at the end of the file.
static int ReadHelpLine(FILE* file, char* line) {
  int length = 0, c;
  while ((c = fgetc(file)) != EOF && c != '\n') {
    if (length < kWordSize - 1) line[length++] = static_cast<char>(c);
  }
  line[length] = 0;
  return c != EOF || length > 0;
}

// help [topic]: tolvin.hlp holds the general text, then sections, each opened by a "<" line
// naming its topic and closed by "<end>".
int HelpCommand(search_block*) {
  FILE* file = fopen("tolvin.hlp", "r");
  if (!file || DirectoryExists("tolvin.hlp")) {
    if (file) fclose(file);
    printf("ERROR.  Unable to open \"tolvin.hlp\" -- help unavailable\n");
    return 1;
  }
  char line[kWordSize];
  if (word_count > 1) {
    char topic[kWordSize];
    snprintf(topic, sizeof(topic), "%s", words[1]);
    do {
      if (!ReadHelpLine(file, line)) {
        printf("Sorry, no help available for \"%s\"\n", topic);
        fclose(file);
        return 1;
      }
    } while (line[0] != '<' || !strstr(line, topic));
  }
  int printed = 0;
  while (ReadHelpLine(file, line) && strcmp(line, "<end>") != 0) {
    printf("%s\n", line);
    if (++printed % 23 == 0) {
      printf("<return> for more...");
      fflush(stdout);
      char reply[kLineSize];
      ReadInputLine(1, reply);
    }
  }
  fflush(stdout);
  fclose(file);
  return 1;
}
