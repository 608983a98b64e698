// Annotation of games.
#include "game/game.h"

int annotating = 0;
