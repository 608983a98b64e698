// The last step of a probe: the entry that the row's index function pointed to, read through the
// block cache and turned into a probe value.
#include "egtb/block_cache.h"
#include "egtb/egtb.h"

namespace {

// kppkp with Black to move: seven positions whose loss is one move longer than a byte can hold
// are answered without reading the table.
constexpr int32_t kKppkpRow = 36;
constexpr uint64_t kKppkpLongestLosses[7] = {56802428, 56811076, 56849992, 56858640,
                                             59592489, 67775659, 71071628};
constexpr int32_t kKppkpLongestLoss = -32639;

// A stored byte as a probe value: 1 to 126 wins, -1 to -126 losses, -128 and -127 the longest
// win and loss, 127 no value.
inline int32_t ByteValue(int32_t b) {
  if (b == 0) return 0;
  if (b == 127) return EGTB_NO_VALUE;
  if (b == -128) return 32640;
  if (b == -127) return -32640;
  return b > 0 ? 32640 + b : b - 32640;
}

}  // namespace

int32_t EGTBProbeValue(int32_t row, int32_t side, uint64_t index) {
  if (row < 1 || row > EGTB_ROWS || side < 0 || side > 1) return EGTB_NO_VALUE;
  const EGTBDescriptor& d = egtb_table[row];
  // Symmetric rows keep only the White-to-move table; their other index function maps into it.
  if (d.table_flags & EGTB_SYMMETRIC) side = 0;
  if (egtb_cache_entries == 0 || !d.bucket_array[side]) return EGTB_NO_VALUE;
  if (index >= d.entries[side]) return EGTB_NO_VALUE;

  if (d.table_flags & EGTB_16BIT) {
    // Signed 16 bits, low byte first; both bytes lie in one block.
    const uint32_t block = uint32_t(index / 4096);
    const int32_t offset = int32_t(index % 4096) * 2;
    const int32_t lo = EGTBCacheRead(row, side, block, offset);
    if (lo == EGTB_NO_VALUE) return EGTB_NO_VALUE;
    const int32_t hi = EGTBCacheRead(row, side, block, offset + 1);
    if (hi == EGTB_NO_VALUE) return EGTB_NO_VALUE;
    return hi * 256 + (lo & 0xFF);
  }

  if (row == kKppkpRow && side == 1) {
    for (uint64_t fixed : kKppkpLongestLosses)
      if (index == fixed) return kKppkpLongestLoss;
  }
  const int32_t b = EGTBCacheRead(row, side, uint32_t(index / 8192), int32_t(index % 8192));
  return b == EGTB_NO_VALUE ? EGTB_NO_VALUE : ByteValue(b);
}
