// Endgame tablebases: catalogue, index functions, registration, decoder, block cache and probe.
#pragma once

#include <cstdint>
