#include <cstdlib>

#include "engine/engine.h"
#include "game/game.h"

void ExitProgram(int code) {
  // The extra search threads end first; the process then ends through the normal exit.
  EndSearchThreadsAtExit();
  exit(code);
}
