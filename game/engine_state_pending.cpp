// Engine-core state that start-up and the command frame read. The engine core owns these; this
// file goes when its definitions land.
#include "game/game.h"

int32_t thread_limit = 0;
int32_t search_abort = 0;
