// The operating-system layer: clock, input polling, locks, threads, memory, files, processes.
#pragma once

#include <cstdint>
