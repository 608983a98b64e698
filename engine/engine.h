// Engine core: position and bitboard tables, moves, move text, hash tables, evaluation, search.
#pragma once

#include <cstdint>

#include "game/game.h"
