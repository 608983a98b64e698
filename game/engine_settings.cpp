// Engine settings of the game control: pondering, thread ending, swindle mode, tracing.
#include "game/game.h"

int ponder_enabled = 1;
int smpnice_on = 1;
int swindle_on = 1;
int trace_depth = 0;
