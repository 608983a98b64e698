// EPD Kit: its own board, moves, SAN, EPD and PGN records, glue commands and the referee link.
#pragma once
