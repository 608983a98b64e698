// Annotation of games.
#include "game/game.h"
