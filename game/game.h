// Game control: the umbrella of the game layer's headers, one per topic folder.
#pragma once

#include "game/console/console.h"
#include "game/commands/command_chain.h"
#include "game/commands/settings.h"
#include "game/play/play.h"
#include "game/protocol/protocol.h"
#include "game/positions/positions.h"
#include "game/book/book.h"
#include "game/suites/suites.h"
#include "game/annotate/annotate.h"
