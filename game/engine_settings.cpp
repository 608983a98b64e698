// Engine settings of the game control: pondering.
#include "game/game.h"

int ponder_enabled = 1;
