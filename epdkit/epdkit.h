// EPD Kit: its own board and move generator, SAN, EPD records and text, legality and repair,
// and PGN game records.
#pragma once

#include "epdkit/epd_record.h"
#include "epdkit/epd_text.h"
#include "epdkit/kit_board.h"
#include "epdkit/kit_host.h"
#include "epdkit/kit_memory.h"
#include "epdkit/kit_movegen.h"
#include "epdkit/legality.h"
#include "epdkit/pgn_game.h"
#include "epdkit/san.h"
