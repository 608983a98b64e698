// Registration of the table files: the names tried for each row, side and part, the length
// test, the decode pool, and the driver's allocation that ends the program when memory is out.
#pragma once

#include <cstddef>
#include <cstdint>

#include "egtb/egtb.h"

struct DecodeBlock;

// Bytes of a block of a table side, and of a part of a split side (2^18 blocks).
constexpr int32_t EGTB_BLOCK_BYTES = 8192;
constexpr uint64_t EGTB_PART_BYTES = uint64_t(1) << 31;
constexpr int32_t EGTB_PART_BLOCK_BITS = 18;
// The directory entry and the file name being built each fit in this many bytes, the NUL
// included; a longer directory entry is skipped.
constexpr int32_t EGTB_NAME_BUFFER = 1024;
// Decode blocks, one for each thread that may read a compressed part at once.
constexpr int32_t EGTB_DECODE_POOL = 16;

// Compressed files registered since the program started (not reset by EGTBInitialize).
extern int32_t egtb_compressed_found;
// The decode blocks shared by all readers of compressed parts; a null slot is empty or lent
// out. Guarded by egtb_pool_lock while probing.
extern DecodeBlock* egtb_decode_pool[EGTB_DECODE_POOL];

// 1 when at least part 0 of the side is registered (now or before), else 0.
int32_t EGTBRegisterSide(const char* directory, int32_t row, int32_t side);
// 1 when the part is registered (now or before), 0 when no file of it was found. Ends the
// program on a broken or unreadable file.
int32_t EGTBRegisterFile(const char* directory, int32_t row, int32_t side, int32_t part);
// Returns when a length in entries fits the catalogue; otherwise ends the program.
void EGTBCheckSize(int32_t row, int32_t side, uint64_t length, const char* path);
// Never null: a failed allocation prints its message and ends the program.
void* EGTBAlloc(size_t size);
// Closes every open part file, each under its side's lock; safe while other threads read.
void EGTBCloseFiles();
// Prints a set-up error's line on standard output and ends the program with exit code 1.
[[noreturn]] void EGTBFatal(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Bytes of one side of a row: its entries, doubled for two-byte rows.
uint64_t EGTBSideBytes(int32_t row, int32_t side);
// Uncompressed bytes of block pb of a part (8192, less for the last block of the part), or 0
// for a block beyond the part.
int32_t EGTBBlockLength(int32_t row, int32_t side, int32_t part, uint32_t pb);
