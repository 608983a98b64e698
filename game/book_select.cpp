// Opening book move selection.
#include "game/game.h"

int book_search_active = 0;
