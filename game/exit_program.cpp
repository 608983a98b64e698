#include <cstdlib>

#include "game/game.h"

void ExitProgram(int code) {
  // SEAM(threads): end the extra search threads (thread_work slots 1..15 = -1) and spin until
  // running_helpers is 0, before the process ends.
  exit(code);
}
