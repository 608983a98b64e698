#include <cstdarg>
#include <cstdio>

#include "engine/host.h"

int32_t display_mask = kDisplayDefault;
FILE* log_stream = nullptr;

void PrintLog(int level, const char* format, ...) {
  va_list args;
  va_start(args, format);
  if (level & display_mask) {
    va_list screen;
    va_copy(screen, args);
    vprintf(format, screen);
    va_end(screen);
  }
  fflush(stdout);
  if (log_stream) {
    vfprintf(log_stream, format, args);
    fflush(log_stream);
  }
  va_end(args);
}
