// The tablebase services the engine calls whose registration, cache and probe are not built yet.
// Until then nothing is registered, the cache stays off and every probe finds no value, so the
// engine plays on without tables. Replace each body by moving it into the file of its topic.
#include "egtb/egtb.h"
#include "egtb/decompress.h"

int32_t EGTBInitialize(const char*) {
  egtb_ram_used = 0;
  return 0;
}

int32_t EGTBSetCache(void*, size_t) { return 0; }

int32_t EGTBProbeValue(int32_t, int32_t, uint64_t) { return EGTB_NO_VALUE; }
