#include <cstdlib>

#include "game/game.h"

void ExitProgram(int code) { exit(code); }
