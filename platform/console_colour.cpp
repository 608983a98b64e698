/*
 * Writes one of two ANSI sequences; every attribute but 0xF0 resets.
 */
#include <unistd.h>

#include "platform/platform.h"

void SetConsoleColours(int attribute) {
  if (!isatty(STDOUT_FILENO)) return;
  fputs(attribute == 0xF0 ? "\x1b[30;47m" : "\x1b[0m", stdout);
  fflush(stdout);
}
