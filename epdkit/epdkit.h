// EPD Kit: its own board and move generator, SAN, EPD records and text, legality and repair,
// PGN game records, the engine transfer, the glue commands, the EPD file commands and the
// referee link.
#pragma once

#include "epdkit/engine_transfer.h"
#include "epdkit/epd_files.h"
#include "epdkit/epd_record.h"
#include "epdkit/epd_text.h"
#include "epdkit/glue.h"
#include "epdkit/kit_board.h"
#include "epdkit/kit_host.h"
#include "epdkit/kit_memory.h"
#include "epdkit/kit_movegen.h"
#include "epdkit/legality.h"
#include "epdkit/pgn_game.h"
#include "epdkit/referee_link.h"
#include "epdkit/san.h"
