// The table catalogue: every row's name, flags, sizes and index functions, and the questions
// that the probe asks of a row.
#include "egtb/egtb.h"

// Rows of a family whose index functions exist hold them; every other row holds null.
#define EGTB_ROW(row, name, flags, entries_wtm, entries_btm) \
  {row, flags, {nullptr, nullptr}, #name, {entries_wtm, entries_btm}, {}, {}, {}, {}, {}},
// Pastes the name into two function names, so both must be declared before the table below.
#define EGTB_ROW_SMALL(row, name, flags, entries_wtm, entries_btm)                          \
  {row, flags, {EGTBIndex_##name##_wtm, EGTBIndex_##name##_btm}, #name,                  \
   {entries_wtm, entries_btm}, {}, {}, {}, {}, {}},
#define EGTB_ROW_TWO_ONE_PAWN EGTB_ROW_SMALL
#define EGTB_ROW_THREE_NONE_PAWN EGTB_ROW_SMALL
#define EGTB_ROW_TWO_TWO_PAWN EGTB_ROW_SMALL
#define EGTB_ROW_THREE_ONE_PAWN EGTB_ROW_SMALL
#define EGTB_ROW_TWO_ONE_NOPAWN EGTB_ROW_SMALL
#define EGTB_ROW_THREE_NONE_NOPAWN EGTB_ROW_SMALL
#define EGTB_ROW_TWO_TWO_NOPAWN EGTB_ROW_SMALL
#define EGTB_ROW_THREE_ONE_NOPAWN EGTB_ROW_SMALL

// Lookups go by position, so the included rows must stand in row order from 1; row 0 fills the
// first slot.
EGTBDescriptor egtb_table[EGTB_ROWS + 1] = {
    {0, EGTB_SYMMETRIC, {nullptr, nullptr}, "kk", {0, 0}, {}, {}, {}, {}, {}},
#include "egtb/catalogue.def"
};
#undef EGTB_ROW

int32_t EGTBPartCount(int32_t row, int32_t side) {
  if (row < 0 || row > EGTB_ROWS || side < 0 || side > 1) return 0;
  const EGTBDescriptor& d = egtb_table[row];
  if (!(d.table_flags & EGTB_SPLIT)) return 1;
  uint64_t bytes = d.entries[side] * ((d.table_flags & EGTB_16BIT) ? 2 : 1);
  // Parts are 2^31 bytes each: 3,000,000,000 two-byte entries make 6,000,000,000 bytes, which
  // shifts to 2 and gives 3 parts.
  return static_cast<int32_t>(bytes >> 31) + 1;
}

bool EGTBIsAvailable(int32_t row, int32_t side) {
  if (row < 1 || row > EGTB_ROWS || side < 0 || side > 1) return false;
  const EGTBDescriptor& d = egtb_table[row];
  // Tested for the side asked, even where a symmetric row keeps its files under side 0.
  if (d.index_fn[side] == nullptr) return false;
  int32_t file_side = (d.table_flags & EGTB_SYMMETRIC) ? 0 : side;
  int32_t parts = EGTBPartCount(row, file_side);
  // The count comes from the table size and may exceed the path array.
  if (parts > EGTB_MAX_PARTS) parts = EGTB_MAX_PARTS;
  for (int32_t p = 0; p < parts; p++) {
    // One part is enough, so a read may still answer EGTB_NO_VALUE; failed reads null paths, which
    // can turn this answer false later.
    if (d.file_path[file_side][p] != nullptr) return true;
  }
  return false;
}

EGTBIndexFn EGTBIndexFunction(int32_t row, int32_t side) {
  if (row < 1 || row > EGTB_ROWS || side < 0 || side > 1) return nullptr;
  return egtb_table[row].index_fn[side];
}
