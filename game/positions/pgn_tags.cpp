// The PGN tag values of the game being played.
#include <cstdio>

#include "game/game.h"

char pgn_tags[kPgnTags][kPgnTagSize] = {"?",       "?",              "????.??.??", "?",
                                        "unknown", "Tolvin 23.0 KV", "*"};

void SetPgnTag(int tag, const char* value) {
  if (tag < 0 || tag >= kPgnTags) return;
  snprintf(pgn_tags[tag], kPgnTagSize, "%s", value);
}
