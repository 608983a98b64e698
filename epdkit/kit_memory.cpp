// EPD Kit heap blocks, heap strings and the fatal-error path.
#include "epdkit/kit_memory.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Hands out the kit's heap blocks and builds heap strings from them. Each string function gets its
// block from the one grab function, which ends the process instead of returning null, so no caller
// tests for failure. The appending functions build the new text completely before they release the
// old one.
void* (*epd_allocation_override)(size_t bytes) = nullptr;

void* EPDMemoryGrab(size_t size) {
  if (size == 0) size = 1;
  void* block = epd_allocation_override ? epd_allocation_override(size) : malloc(size);
  if (!block) EPDFatal("EPDMemoryGrab");
  return block;
}

void EPDMemoryRelease(void* block) { free(block); }

char* EPDStringGrab(const char* text) {
  if (!text) text = "";
  const size_t length = strlen(text);
  char* copy = static_cast<char*>(EPDMemoryGrab(length + 1));
  memcpy(copy, text, length + 1);
  return copy;
}

char* EPDStringAppend(char* a, const char* b) {
  const size_t length_a = a ? strlen(a) : 0;
  const size_t length_b = b ? strlen(b) : 0;
  char* joined = static_cast<char*>(EPDMemoryGrab(length_a + length_b + 1));
  if (length_a) memcpy(joined, a, length_a);
  if (length_b) memcpy(joined + length_a, b, length_b);
  joined[length_a + length_b] = 0;
  // Released only now because a is read up to here; b may even point into a. The caller must
  // replace its old pointer with the result.
  EPDMemoryRelease(a);
  return joined;
}

char* EPDAppendChar(char* s, char c) {
  const size_t length = s ? strlen(s) : 0;
  char* longer = static_cast<char*>(EPDMemoryGrab(length + 2));
  if (length) memcpy(longer, s, length);
  longer[length] = c;
  longer[length + 1] = 0;
  EPDMemoryRelease(s);
  return longer;
}

void EPDFatal(const char* text) {
  fprintf(stderr, "EPD Fatal error: %s.\n", text ? text : "");
  fflush(nullptr);
  _Exit(1);
}

void EPDSwitchFault(const char* name) {
  fprintf(stderr, "Switch fault detected.\n");
  EPDFatal(name);
}
