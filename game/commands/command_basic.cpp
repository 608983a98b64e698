// The rows of the chain that need nothing beyond the frame, and the helpers handlers share.
#include <cstdio>
#include <cstring>

#include "game/commands.h"

// ".": the status line an interface asks for; outside a search only zeros. No command at the
// console. (During a search the input polling answers "." before Option is reached.)
int StatusRequestCommand(search_block*) {
  if (!gui_mode) return 0;
  printf("stat01: 0 0 0 0 0\n");
  fflush(stdout);
  return 1;
}

// accepted, echo, title, eot, scale, "?": accepted and ignored.
int IgnoredCommand(search_block*) { return 1; }

int PrintUsage(const char* usage) {
  printf("%s", usage);
  fflush(stdout);
  return 1;
}

int SwitchWord(const char* word) {
  if (!strcmp(word, "on")) return 1;
  if (!strcmp(word, "off")) return 0;
  return -1;
}
