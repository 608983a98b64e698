// Output and input switches set by the display commands.
#include "game/game.h"

int batch_mode = 0;
