#include <cstdarg>
#include <cstdio>

#include "engine/host.h"
#include "platform/spin_lock.h"

shared_setting<int32_t> display_mask = kDisplayDefault;
FILE* log_stream = nullptr;

namespace {

// Held while the log is written by PrintLog or replaced, so that no thread writes into a log
// that the main thread closes.
spin_lock log_lock{0};

}  // namespace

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
  AcquireSpinLock(log_lock);
  if (log_stream) {
    vfprintf(log_stream, format, args);
    fflush(log_stream);
  }
  ReleaseSpinLock(log_lock);
  va_end(args);
}

FILE* SwapLogStream(FILE* stream) {
  AcquireSpinLock(log_lock);
  FILE* old = log_stream;
  log_stream = stream;
  ReleaseSpinLock(log_lock);
  return old;
}
