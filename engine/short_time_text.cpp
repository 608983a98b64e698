/*
 * Formats centiseconds in a per-thread buffer that the next call overwrites: 5999 gives "59.99",
 * 6000 "1:00".
 */
#include <cstdio>

#include "engine/host.h"

const char* ShortTimeToText(uint32_t centiseconds) {
  thread_local char text[32];
  if (centiseconds >= 6000)
    snprintf(text, sizeof(text), "%u:%02u", centiseconds / 6000, (centiseconds / 100) % 60);
  else
    snprintf(text, sizeof(text), "%.2f", centiseconds / 100.0);
  return text;
}
