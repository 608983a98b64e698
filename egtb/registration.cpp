// Registration of the table files found on the directory list: for every row, side and part the
// names tried in order, the length test against the catalogue, the material entered into the
// tree and the side's buckets made; and the driver's allocation and closing of files.
#include "egtb/registration.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "egtb/block_cache.h"
#include "egtb/decompress.h"
#include "platform/platform.h"

static_assert(sizeof(long) >= 8, "file lengths and offsets are kept in long");

int32_t egtb_ram_used = 0;
int32_t egtb_compressed_found = 0;
DecodeBlock* egtb_decode_pool[EGTB_DECODE_POOL];

namespace {

// The last row of each number of men: rows 1-5 have three, 6-35 four, 36-145 five, the rest six.
constexpr int32_t kLastThreeMan = 5, kLastFourMan = 35, kLastFiveMan = 145;

// Frees everything an earlier registration left: paths, file headers and bucket arrays.
void ClearRegistration() {
  for (int32_t row = 1; row <= EGTB_ROWS; row++) {
    EGTBDescriptor& d = egtb_table[row];
    for (int32_t side = 0; side < 2; side++) {
      free(d.bucket_array[side]);
      d.bucket_array[side] = nullptr;
      for (int32_t part = 0; part < EGTB_MAX_PARTS; part++) {
        free(d.file_path[side][part].exchange(nullptr, std::memory_order_relaxed));
        free(d.part_decomp[side][part]);
        d.part_decomp[side][part] = nullptr;
      }
    }
  }
  for (DecodeBlock*& slot : egtb_decode_pool) {
    free(slot);
    slot = nullptr;
  }
  EGTBFreeDroppedPaths();
}

// Opens a table file for reading; a name that is no regular file (a directory, a pipe) counts as
// absent, so that it can neither be taken for a table nor keep the program waiting on it.
FILE* OpenTableFile(const char* path) { return FileExists(path) ? fopen(path, "rb") : nullptr; }

// Opens the first of the part's names that exists and leaves it in name; true for a plain file
// (the first name), false for the compressed forms. Null when none opens.
FILE* OpenPart(char* name, size_t length, int32_t row, bool* plain) {
  const bool split = egtb_table[row].table_flags & EGTB_SPLIT;
  // 1: the base name, plain.
  *plain = true;
  if (FILE* file = OpenTableFile(name)) return file;
  *plain = false;
  // 2: ".emd" appended.
  memcpy(name + length, ".emd", 5);
  length += 4;
  if (FILE* file = OpenTableFile(name)) return file;
  if (split) return nullptr;
  // 3: "x_nbw.emd"; 4: "x_nbw_emd".
  name[length - 8] = '_';
  if (FILE* file = OpenTableFile(name)) return file;
  name[length - 4] = '_';
  if (FILE* file = OpenTableFile(name)) return file;
  if (row > kLastFiveMan) return nullptr;
  // 5: "xnbw.emd", for names of at most eight characters before the dot.
  name[length - 4] = '.';
  memmove(name + length - 8, name + length - 7, 8);
  return OpenTableFile(name);
}

}  // namespace

void EGTBFatal(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  vprintf(format, arguments);
  va_end(arguments);
  // Ends at once: search threads may still be waiting, and the usual exit steps would pull the
  // program's tables from under them.
  EndProcessNow(1);
}

void* EGTBAlloc(size_t size) {
  void* memory = malloc(size ? size : 1);
  if (!memory) EGTBFatal("*** Cannot allocate %zu bytes of memory\n", size);
  return memory;
}

uint64_t EGTBSideBytes(int32_t row, int32_t side) {
  const EGTBDescriptor& d = egtb_table[row];
  return d.entries[side] * ((d.table_flags & EGTB_16BIT) ? 2 : 1);
}

int32_t EGTBBlockLength(int32_t row, int32_t side, int32_t part, uint32_t pb) {
  uint64_t bytes = EGTBSideBytes(row, side);
  if (egtb_table[row].table_flags & EGTB_SPLIT) {
    const uint64_t before = uint64_t(part) * EGTB_PART_BYTES;
    bytes = bytes > before ? bytes - before : 0;
    if (bytes > EGTB_PART_BYTES) bytes = EGTB_PART_BYTES;
  }
  const uint64_t start = uint64_t(pb) * EGTB_BLOCK_BYTES;
  if (start >= bytes) return 0;
  return bytes - start < uint64_t(EGTB_BLOCK_BYTES) ? int32_t(bytes - start) : EGTB_BLOCK_BYTES;
}

void EGTBCheckSize(int32_t row, int32_t side, uint64_t length, const char* path) {
  const EGTBDescriptor& d = egtb_table[row];
  const uint64_t expected = d.entries[side];
  if (expected == 0) return;
  uint64_t first = expected, second = expected;
  if (d.table_flags & EGTB_SPLIT) {
    first = (d.table_flags & EGTB_16BIT) ? EGTB_PART_BYTES / 2 : EGTB_PART_BYTES;
    second = expected % first;
  }
  if (length == first || length == second) return;
  EGTBFatal("*** %s corrupted %" PRIu64 " %" PRIu64 " %" PRIu64 "\n", path, first, second, length);
}

void EGTBCloseFiles() {
  if (egtb_cache_entries == 0) return;
  for (int32_t row = 1; row <= EGTB_ROWS; row++) {
    EGTBDescriptor& d = egtb_table[row];
    for (int32_t side = 0; side < 2; side++) {
      for (int32_t part = 0; part < EGTB_MAX_PARTS; part++) {
        if (!d.part_file[side][part].load(std::memory_order_relaxed)) continue;
        AcquireSpinLock(d.side_lock[side]);
        if (FILE* file = d.part_file[side][part].exchange(nullptr, std::memory_order_relaxed))
          fclose(file);
        ReleaseSpinLock(d.side_lock[side]);
      }
    }
  }
}

int32_t EGTBRegisterFile(const char* directory, int32_t row, int32_t side, int32_t part) {
  EGTBDescriptor& d = egtb_table[row];
  if (d.table_flags & EGTB_SYMMETRIC) side = 0;
  if (d.file_path[side][part].load(std::memory_order_relaxed)) return 1;

  // The base name: directory, "/" unless it is empty or ends in one, the table name, the part
  // character of a split row, the side's suffix.
  const size_t directory_length = strlen(directory);
  if (directory_length > EGTB_NAME_BUFFER - 18) return 0;
  char name[EGTB_NAME_BUFFER];
  const bool split = d.table_flags & EGTB_SPLIT;
  const char separator[2] = {
      directory_length == 0 || directory[directory_length - 1] == '/' ? '\0' : '/', '\0'};
  char part_suffix[3] = "";
  if (split) {
    part_suffix[0] = '.';
    part_suffix[1] = char(part < 10 ? '0' + part : 'a' + part - 10);
  }
  const int length = snprintf(name, sizeof name, "%s%s%s%s%s", directory, separator,
                              d.table_name, part_suffix, side ? ".nbb" : ".nbw");

  bool plain;
  FILE* file = OpenPart(name, size_t(length), row, &plain);
  if (!file) return 0;
  DecompFile* header = nullptr;
  if (plain) {
    // Two-byte rows and sides of 2^31 entries or more are taken without a length test.
    if (!(d.table_flags & EGTB_16BIT) && d.entries[side] < EGTB_PART_BYTES) {
      if (fseek(file, 0, SEEK_END) != 0) EGTBFatal("*** Seek in %s failed\n", name);
      const long bytes = ftell(file);
      if (bytes < 0) EGTBFatal("*** Seek in %s failed\n", name);
      EGTBCheckSize(row, side, uint64_t(bytes), name);
    }
  } else {
    egtb_compressed_found++;
    const int32_t code = DecompOpen(&header, file);
    if (code) {
      switch (code & 0xFF) {
        case DECOMP_READ_ERROR: EGTBFatal("*** Unable to read %s - read error\n", name);
        case DECOMP_NO_MEMORY: EGTBFatal("*** Unable to read %s - out of memory\n", name);
        case DECOMP_BROKEN: EGTBFatal("*** Unable to read %s - file broken\n", name);
        default: EGTBFatal("*** Unable to read %s - error %d\n", name, code);
      }
    }
    if (header->block_size != EGTB_BLOCK_BYTES)
      EGTBFatal("*** %s: Unsupported block size %d\n", name, header->block_size);
    const uint64_t blocks = uint64_t(header->block_count) - 1;
    const uint64_t last = uint64_t(header->last_block_length);
    const uint64_t entries = (d.table_flags & EGTB_16BIT) ? blocks * 4096 + last / 2
                                                          : blocks * 8192 + last;
    EGTBCheckSize(row, side, entries, name);
  }
  fclose(file);

  if (!EGTBRegisterMaterial(&d)) EGTBFatal("*** Unable to register %s\n", name);
  char* path = static_cast<char*>(EGTBAlloc(strlen(name) + 1));
  memcpy(path, name, strlen(name) + 1);
  free(d.file_path[side][part].exchange(path, std::memory_order_relaxed));
  if (!d.bucket_array[side]) d.bucket_array[side] = EGTBNewBuckets();
  d.part_decomp[side][part] = header;
  return 1;
}

int32_t EGTBRegisterSide(const char* directory, int32_t row, int32_t side) {
  int32_t parts = EGTBPartCount(row, side);
  if (parts > EGTB_MAX_PARTS) parts = EGTB_MAX_PARTS;
  int32_t found = 0;
  for (int32_t part = 0; part < parts; part++) {
    if (!EGTBRegisterFile(directory, row, side, part)) break;
    if (part == 0) found = 1;
  }
  return found;
}

int32_t EGTBInitialize(const char* list) {
  egtb_ram_used = 0;
  EGTBCloseFiles();
  egtb_lru_lock.store(0, std::memory_order_relaxed);
  egtb_pool_lock.store(0, std::memory_order_relaxed);
  for (int32_t row = 1; row <= EGTB_ROWS; row++) {
    egtb_table[row].side_lock[0].store(0, std::memory_order_relaxed);
    egtb_table[row].side_lock[1].store(0, std::memory_order_relaxed);
  }
  EGTBBuildIndexTables();
  EGTBBuildMaterialTree();
  ClearRegistration();
  // The cache's entries named blocks of the registration just freed: all become free.
  EGTBResetCache();
  if (!list) return 0;

  int32_t largest = 0;
  for (const char* entry = list;;) {
    const char* end = entry + strcspn(entry, ",;");
    const size_t length = size_t(end - entry);
    // A directory entry too long for the name buffer registers nothing.
    if (length <= size_t(EGTB_NAME_BUFFER - 18)) {
      char directory[EGTB_NAME_BUFFER];
      memcpy(directory, entry, length);
      directory[length] = '\0';
      for (int32_t row = 1; row <= EGTB_ROWS; row++) {
        bool found = EGTBRegisterSide(directory, row, 0);
        if (!(egtb_table[row].table_flags & EGTB_SYMMETRIC) && EGTBRegisterSide(directory, row, 1))
          found = true;
        if (found && row > largest) largest = row;
      }
    }
    if (*end == '\0') break;
    entry = end + 1;
  }

  if (egtb_compressed_found) {
    for (DecodeBlock*& slot : egtb_decode_pool) {
      if (slot) continue;
      const int32_t code = DecodeBlockCreate(&slot);
      if (code) EGTBFatal("*** Cannot allocate decode block: error code %d\n", code);
    }
  }
  if (largest > kLastFiveMan) return 6;
  if (largest > kLastFourMan) return 5;
  if (largest > kLastThreeMan) return 4;
  return largest > 0 ? 3 : 0;
}
