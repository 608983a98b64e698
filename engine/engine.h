// Engine core: position and bitboard tables, moves, move text, hash tables, evaluation, search.
// The umbrella of the engine's headers, one per concept.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>

#include "engine/types.h"
#include "engine/shared_setting.h"
#include "engine/bitboards.h"
#include "engine/position.h"
#include "engine/search_block.h"
#include "engine/make_move.h"
#include "engine/movegen.h"
#include "engine/move_text.h"
#include "engine/perft.h"
#include "engine/hash_tables.h"
#include "engine/personality.h"
#include "engine/evaluate.h"
#include "engine/threads.h"
#include "engine/search.h"
#include "engine/time_control.h"
#include "engine/search_output.h"
#include "engine/host.h"
#include "engine/words.h"
