/*
 * Cuts a line at delimiter characters into caller-supplied buffers and returns the word count;
 * words is pointed at static storage during start-up.
 */
#include <cstring>

#include "engine/words.h"

static char word_storage[kMaxWords][kWordSize];
char* words[kMaxWords] = {};
int word_count = 0;

static struct WordsInit {
  WordsInit() {
    for (int i = 0; i < kMaxWords; i++) words[i] = word_storage[i];
  }
} words_init;

int SplitIntoWords(const char* line, char** out, const char* delimiters) {
  // A private copy, so the line may be one of the word buffers being emptied.
  static char copy[kLineSize];
  size_t length = strnlen(line, kLineSize - 1);
  memcpy(copy, line, length);
  copy[length] = 0;
  // Clears all kMaxWords buffers, so out needs that many and unused words read as empty.
  for (int i = 0; i < kMaxWords; i++) out[i][0] = 0;
  int count = 0;
  const char* p = copy;
  while (*p && count < kMaxWords) {
    while (*p && strchr(delimiters, *p)) p++;
    if (!*p) break;
    int n = 0;
    while (*p && !strchr(delimiters, *p)) {
      // Characters past kWordSize - 1 are dropped but still consumed.
      if (n < kWordSize - 1) out[count][n++] = *p;
      p++;
    }
    out[count][n] = 0;
    count++;
  }
  return count;
}
