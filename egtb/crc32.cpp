// The CRC that protects the header of a compressed table file. Its table is built with the
// opposite bit test of the common CRC-32 and the result is not inverted, so it is a checksum of
// its own: no bytes give 0, "abc" gives 0xCADBBEC2.
#include "egtb/decompress.h"

uint32_t crc32_table[256];
bool crc32_table_built = false;

void Crc32Init() {
  if (crc32_table_built) return;
  for (uint32_t i = 0; i < 256; i++) {
    uint32_t c = i;
    for (int bit = 0; bit < 8; bit++) c = (c & 1) ? c >> 1 : (c >> 1) ^ 0xEDB88320u;
    crc32_table[i] = c;
  }
  crc32_table_built = true;
}

uint32_t Crc32Update(const uint8_t* bytes, size_t length) {
  Crc32Init();
  uint32_t c = 0;
  for (size_t i = 0; i < length; i++) c = (c >> 8) ^ crc32_table[(c ^ bytes[i]) & 0xFF];
  return c;
}
