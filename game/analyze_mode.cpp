// Analyze mode.
#include "game/game.h"

int analysis_mode = 0;
