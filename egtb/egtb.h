// Endgame tablebases: catalogue, index functions, registration, decoder, block cache and probe.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "platform/spin_lock.h"

struct DecompFile;
struct EGTBBucket;

// ---------------------------------------------------------------------------------------------
// Square lists and index functions

// The men of one side: slots 0-2 pawns, 3-5 knights, 6-8 bishops, 9-11 rooks, 12-14 queens,
// 15 the king. Men of one type fill the first slots of their type, in any order.
typedef int32_t EGTBSquareList[16];

enum : int32_t {
  EGTB_SLOT_PAWN = 0,
  EGTB_SLOT_KNIGHT = 3,
  EGTB_SLOT_BISHOP = 6,
  EGTB_SLOT_ROOK = 9,
  EGTB_SLOT_QUEEN = 12,
  EGTB_SLOT_KING = 15,
};

// En-passant square argument when there is none.
constexpr int32_t EGTB_NO_EN_PASSANT = 127;

// What an index function returns for a position outside its domain (adjacent kings, a man
// where its table allows none, a square off the board, a pawn on the first or last rank, an
// en-passant square without its capture). It lies above every table's `entries`, so a probe
// that keeps its index below the side's `entries` rejects it.
constexpr uint64_t EGTB_INVALID_INDEX = ~uint64_t(0);

// (list of the side named first, list of the other side, en-passant square or 127, flip 0/1).
typedef uint64_t (*EGTBIndexFn)(const EGTBSquareList& a, const EGTBSquareList& b, int32_t ep,
                                int32_t flip);

// ---------------------------------------------------------------------------------------------
// Table catalogue

enum : int32_t {
  EGTB_SYMMETRIC = 1,
  EGTB_16BIT = 2,
  EGTB_SPLIT = 4,
};

constexpr int32_t EGTB_ROWS = 440;
constexpr int32_t EGTB_MAX_PARTS = 18;

struct EGTBDescriptor {
  int32_t row_number;
  int32_t table_flags;
  EGTBIndexFn index_fn[2];
  char table_name[8];
  uint64_t entries[2];
  // Run time, per side (0 White to move, 1 Black to move) and part, filled by registration
  // and the block cache. The path of a part, null when it is not registered (or was dropped
  // after a failed read: probing threads read it while one may clear it).
  std::atomic<char*> file_path[2][EGTB_MAX_PARTS];
  // Over the side's open files and file reads.
  spin_lock side_lock[2];
  // Opened by the cache's first read of the part, closed by EGTBCloseFiles.
  std::atomic<FILE*> part_file[2][EGTB_MAX_PARTS];
  // Header of a compressed part; null for a plain one.
  DecompFile* part_decomp[2][EGTB_MAX_PARTS];
  // The side's 32 cache buckets, made at its first registered part.
  EGTBBucket* bucket_array[2];
};

// Rows 0 ("kk", a placeholder) to 440, indexed by row number.
extern EGTBDescriptor egtb_table[EGTB_ROWS + 1];

// Number of file parts of one side of a row: 1, or for a split row one per 2^31 bytes; 0 for a
// row or side out of range.
int32_t EGTBPartCount(int32_t row, int32_t side);
// True when at least one file part of the row and side is registered. A row whose index
// function for the side does not exist yet is never available.
bool EGTBIsAvailable(int32_t row, int32_t side);
// index_fn[side] of the row; null for a row or side out of range or a function not built yet.
EGTBIndexFn EGTBIndexFunction(int32_t row, int32_t side);

// ---------------------------------------------------------------------------------------------
// Services of the engine: registration, the block cache and the probe (egtb/registration.h,
// egtb/block_cache.h and egtb/probe.cpp hold the rest).
//
// A probe, on any search thread: EGTBFindTable (ten counts; negative: colours swapped, then the
// row is negated, the two lists swapped, the flip set and the other side taken), EGTBIsAvailable
// (row, side), EGTBIndexFunction (row, side) called with (list A, list B, en-passant square or
// 127, flip), and EGTBProbeValue (row, side, index). Set-up, never while a thread probes:
// EGTBInitialize, then EGTBSetCache with the cache memory.

// Probe result of a position whose value is not available.
constexpr int32_t EGTB_NO_VALUE = 32767;

// Bytes allocated for DecompFile records and decode blocks (the compressed files' headers and the
// decoders); reset by EGTBInitialize, printed by the egtb command in kilobytes rounded up.
extern int32_t egtb_ram_used;
// Forgets every registered table (closing its files and freeing what registration allocated),
// registers the table files found on the directory list (entries split at "," and ";", an empty
// entry the current directory; the first directory that holds a file wins) and returns the
// largest number of men among the tables registered (3 to 6), or 0 for none or a null list.
// A broken or unreadable table file prints a line beginning "*** " and ends the program with
// exit code 1.
int32_t EGTBInitialize(const char* directories);
// Closes every open table file, empties the cache and takes the caller's block as the new one,
// of size / 8260 entries (1048576 bytes give 126): 1, or 0 with the cache off for a size below
// 32 bytes (or no block). The block stays the caller's and must live while any thread probes.
int32_t EGTBSetCache(void* block, size_t size);
// The value of one position: 0 a draw; 32641-32766 and 32640 a win, -32641 to -32766 and -32640
// a loss for the side to move (the further from 0, the nearer the mate); a
// two-byte table's entry as it is stored; EGTB_NO_VALUE when there is none (cache off, side not
// registered, index at or above the side's entries, block unreadable, no value stored). Side 1
// of a symmetric row is answered from side 0. Any thread may call it at any time after set-up.
int32_t EGTBProbeValue(int32_t table, int32_t side, uint64_t index);

// ---------------------------------------------------------------------------------------------
// Material tree: ten piece counts (White pawns, knights, bishops, rooks, queens, then Black's)
// to a signed row, negative when the colours are swapped against the table's name.

struct EGTBMaterialNode {
  int32_t max_count;
  // Next level's node per count; on the last level, the signed row (as an integer).
  union {
    EGTBMaterialNode* next;
    int32_t row;
  } slots[5];
};

extern EGTBMaterialNode egtb_material_tree;
extern bool egtb_tree_built;

void EGTBBuildMaterialTree();
EGTBMaterialNode* EGTBBuildMaterialLevel(int32_t max_count, int32_t levels_below);
// Counts a side's men (pawns, knights, bishops, rooks, queens) up to the next "k" or the end of
// the text and returns where it stopped.
const char* EGTBCountSide(int32_t counts[5], const char* text);
void EGTBCountPieces(int32_t counts[10], const char* name);
bool EGTBStoreMaterial(int32_t row, const int32_t counts[10]);
bool EGTBRegisterMaterial(const EGTBDescriptor* descriptor);
int32_t EGTBFindTable(const int32_t counts[10]);

// ---------------------------------------------------------------------------------------------
// Index scheme: constant and start-up tables

// King-pair tables hold this for pairs that have no number.
constexpr int16_t EGTB_NO_KING_PAIR = 4000;
// Placement tables hold this for squares that the man may not take.
constexpr uint8_t EGTB_NOT_PLACED = 0xFF;
constexpr int32_t EGTB_PAWN_KING_PAIRS = 1806;
constexpr int32_t EGTB_NOPAWN_KING_PAIRS = 462;

// Man types of the placement tables.
enum : int32_t {
  EGTB_PAWN_FREE = 0,  // a pawn of the side not to move: no attack exclusion
  EGTB_PAWN = 1,
  EGTB_KNIGHT = 2,
  EGTB_BISHOP = 3,
  EGTB_ROOK = 4,
  EGTB_QUEEN = 5,
};

extern int32_t egtb_file_mirror[64];
extern const int32_t egtb_flip_mask[2];
extern int32_t egtb_quadrant_mask[64];
extern uint8_t egtb_in_triangle[64];
extern uint8_t egtb_off_diagonal[64];
extern uint8_t egtb_on_or_below_diagonal[64];
extern int32_t egtb_transpose[64];
extern int16_t egtb_kk_pawn[64][64];
extern int16_t egtb_kk_nopawn[64][64];

extern uint8_t egtb_placement[6][64][64];
extern uint8_t egtb_placement_count[6][64];
// Pair offsets per king-pair number, for placed types in descending order; null (and a total
// of 0) for combinations that no table uses.
extern int32_t* egtb_offsets1_pawn[6];
extern int32_t egtb_total1_pawn[6];
extern int32_t* egtb_offsets1_nopawn[6];
extern int32_t egtb_total1_nopawn[6];
extern int32_t* egtb_offsets2_pawn[6][6];
extern int32_t egtb_total2_pawn[6][6];
extern int32_t* egtb_offsets2_nopawn[6][6];
extern int32_t egtb_total2_nopawn[6][6];
extern int32_t* egtb_offsets3_pawn[6][6][6];
extern int32_t egtb_total3_pawn[6][6][6];
extern int32_t* egtb_offsets3_nopawn[6][6][6];
extern int32_t egtb_total3_nopawn[6][6][6];
extern bool egtb_tables_built;

void EGTBBuildIndexTables();
void EGTBBuildPlacementTable(int32_t type, uint8_t table[64][64], uint8_t counts[64]);
void EGTBBuildPairOffsets1(int32_t* offsets, const int16_t kk[64][64], const uint8_t counts[64],
                           const uint8_t table[64][64], int32_t* total);
void EGTBBuildPairOffsets2(int32_t* offsets, const int16_t kk[64][64], const uint8_t counts1[64],
                           const uint8_t table1[64][64], const uint8_t counts2[64],
                           const uint8_t table2[64][64], int32_t* total);
void EGTBBuildPairOffsets3(int32_t* offsets, const int16_t kk[64][64], const uint8_t counts1[64],
                           const uint8_t table1[64][64], const uint8_t counts2[64],
                           const uint8_t table2[64][64], const uint8_t counts3[64],
                           const uint8_t table3[64][64], int32_t* total);

// ---------------------------------------------------------------------------------------------
// The index functions EGTBIndex_<row name>_wtm and _btm of every row. Only those of the built
// families have bodies; the catalogue holds null for the others.

#define EGTB_ROW(row, name, flags, entries_wtm, entries_btm)                                   \
  uint64_t EGTBIndex_##name##_wtm(const EGTBSquareList& a, const EGTBSquareList& b,            \
                                  int32_t ep, int32_t flip);                                   \
  uint64_t EGTBIndex_##name##_btm(const EGTBSquareList& a, const EGTBSquareList& b,            \
                                  int32_t ep, int32_t flip);
#include "egtb/catalogue.def"
#undef EGTB_ROW
