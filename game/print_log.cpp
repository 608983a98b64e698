/*
 * Prints formatted messages to stdout when their level shares a bit with display_mask.
 */
#include <cstdarg>
#include <cstdio>

#include "game/game.h"

int32_t display_mask = 0xcff;

void PrintLog(int level, const char* format, ...) {
  va_list args;
  va_start(args, format);
  if (level & display_mask) vprintf(format, args);
  va_end(args);
  fflush(stdout);
}
