// The memory-size formatter of the settings messages.
#include <cinttypes>
#include <cstdio>

#include "game/game.h"

// Uses M only when the value divides evenly, otherwise K or plain digits; each call overwrites the
// text returned before.
const char* SizeToText(uint64_t value, int units_1024) {
  static char text[32];
  const uint64_t mega = units_1024 ? 1048576 : 1000000;
  const uint64_t kilo = units_1024 ? 1024 : 1000;
  // With units_1024, 1572864 leaves a remainder here and becomes "1536K", not "1M".
  if (value >= mega && value % mega == 0)
    snprintf(text, sizeof(text), "%4" PRIu64 "M", value / mega);
  else if (value >= kilo)
    snprintf(text, sizeof(text), "%4" PRIu64 "K", value / kilo);
  else
    snprintf(text, sizeof(text), "%5" PRIu64, value);
  return text;
}
