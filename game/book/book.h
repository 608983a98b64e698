// The opening book: the file format and its readers and writers, move selection, book creation
// from PGN, and book learning.
//
// A book file, all numbers little-endian: 32768 u32 index slots (the file offset of a bucket's
// cluster, 0xFFFFFFFF or anything below 1 when empty), the clusters (a u32 count and that many
// 16-byte entries: u64 key, u32 status, f32 learned value), and a u32 version word last. A
// position's bucket is the top 15 bits of its hash key. The files are outside input: every read
// is checked, and a cluster that does not lie wholly inside the file is no cluster.
#pragma once

#include <cstdint>
#include <cstdio>

#include "engine/host.h"
#include "engine/types.h"

struct search_block;

// ---- Format --------------------------------------------------------------------------------

constexpr int kBookBuckets = 32768;
constexpr long kBookIndexBytes = 4L * kBookBuckets;  // 0x20000
constexpr int kBookEntryBytes = 16;
// The most entries one cluster may hold; a bigger count makes the cluster no cluster.
constexpr int kBookClusterLimit = 8000;
// Root moves of one position are at most 218; the candidate tables hold every root move.
constexpr int kBookCandidateLimit = 256;

struct book_entry {
  uint64_t book_key;
  uint32_t book_status;  // bits 24-31 move flags, bits 0-23 the played count or play percentage
  float learn_value;
};

// Move flags (the top byte of book_status).
enum : uint32_t {
  kBookBlunder = 0x01,     // "??"
  kBookMistake = 0x02,     // "?"
  kBookEqual = 0x04,       // "="
  kBookGood = 0x08,        // "!"
  kBookBrilliant = 0x10,   // "!!"
  kBookBlackWon = 0x20,
  kBookDrawn = 0x40,
  kBookWhiteWon = 0x80,
};
constexpr uint32_t kBookCountMask = 0xFFFFFF;

// The cluster last read, and room behind it for the selection book's own entries.
extern book_entry book_buffer[kBookClusterLimit + kBookCandidateLimit];

uint32_t ReadBookWord(const unsigned char* bytes);
uint64_t ReadBookKey(const unsigned char* bytes);
float ReadBookFloat(const unsigned char* bytes);
void PackBookWord(uint32_t value, unsigned char* bytes);
void PackBookKey(uint64_t value, unsigned char* bytes);
void PackBookFloat(float value, unsigned char* bytes);
// count entries from the stream's position, read with one read; 1 when all were read.
int ReadBookRecords(FILE* stream, int count, book_entry* destination);
// count entries (at most kBookClusterLimit) packed and written with one write at the stream's
// position; 1 when all were written.
int WriteBookRecords(FILE* stream, int count, const book_entry* entries);

// The bucket of a position's hash key, and the book key of a move from the position keyed
// before to the one keyed after (mover 0 Black, 1 White).
inline int BookBucket(uint64_t hash_key) { return static_cast<int>(hash_key >> 49); }
inline uint64_t BookKey(uint64_t before, uint64_t after, int mover) {
  if (!mover) after = ~after;
  return (before & 0xFFFF000000000000ull) | (after & 0x0000FFFFFFFFFFFFull);
}

// Reads the cluster of bucket into book_buffer: its offset (1 or more) and *count, or 0 (count
// 0) when the slot is empty or the cluster is bad: an offset inside the index or past the end,
// a count above kBookClusterLimit, entries running past the version word, or a failed read.
long ReadBookCluster(FILE* stream, int bucket, int* count);
// The cluster at a known offset, checked the same way; 1 when read.
int ReadBookClusterAt(FILE* stream, long offset, int* count);

// ---- Files and handles ---------------------------------------------------------------------
// Every open book is one of these streams (NULL when closed); a stream may stand in two of them
// (selection_book is books_file, computer_book_file or player_book), never a closed one.

extern FILE* book_file;           // book.bin, the main book
extern int book_file_writable;    // book_file is open for writing (learning may write into it)
extern FILE* books_file;          // books.bin, or NULL
extern FILE* computer_book_file;  // bookc.bin, the book against computers, or NULL
extern FILE* player_book;         // the book of a special player of the SP list, or NULL
extern FILE* selection_book;      // the book whose counts are play percentages, or NULL

// Start-up: opens book.bin ("rb+", else "rb"), books.bin and bookc.bin in book_path with their
// messages, and closes book.bin again when its version word is older than 23.0.
void OpenBookFiles();
// Closes every open book stream once and sets all the handles to NULL.
void CloseBookFiles();
// A book in book_path opened with mode, or NULL (also when the name does not fit).
FILE* OpenBookInPath(const char* file, const char* mode);
// The version word of a version text: the number before the "." times 65536 plus the number
// after it ("23.0" gives 0x170000).
uint32_t BookVersionWord(const char* version_text);

// ---- Selection -----------------------------------------------------------------------------

// The book move of the side to move in tree, left as the line variations[1]: 1, else 0.
// root_list_prepared: the caller has built root_list already.
int SelectBookMove(search_block* tree, int wtm, int root_list_prepared);
// The reply most often played in book.bin in tree's position with wtm to move (made at ply 2),
// 0 when none.
packed_move BookPonderMove(search_block* tree, int wtm);
// The move flags of annotation marks: "??" 0x01, "?" 0x02, "=" 0x04, "!" 0x08, "!!" 0x10.
uint32_t AnnotationFlags(const char* text);

// book_search_active, which the search reads, stands in engine/host.h.
extern int book_width;            // number of best book moves chosen from
extern int book_random;           // 0: search the book moves instead of drawing one
extern int book_trigger;          // tournament mode searches the moves played fewer times
extern uint32_t book_accept_mask, book_reject_mask;
extern int show_book_stats;
// Weights of the played count, the static evaluation and the learned value of a book move
// (shown by "info").
extern float book_weight_freq, book_weight_eval, book_weight_learn;

// The last lookup, kept for learning: the book.bin cluster offset of the position (-1 when
// book.bin had none), the book key of the move chosen, and how many book moves there were.
extern long book_lookup_offset;
extern uint64_t book_lookup_key;
extern int book_lookup_choices;

// ---- Creation ------------------------------------------------------------------------------

// The book creation command: words[0] the output name, words[1] "create", the PGN file, maxply,
// minplay and the win/lose percentage.
int CreateBook(search_block* tree);

// ---- Learning ------------------------------------------------------------------------------

extern int learning_on;
extern int32_t game_learn_value;  // the game's learn value; 0 while none is known
constexpr int kBookMovesKept = 63;
extern int book_moves_recorded;   // book moves of the game kept for learning
extern long book_move_offsets[kBookMovesKept + 1];
extern uint64_t book_move_keys[kBookMovesKept + 1];
extern int book_move_choices[kBookMovesKept + 1];
// After each engine move: a move from the book is kept for learning (at most 63).
void RecordBookMove();
void UpdateBookLearning();
void LearnBook(int score, int depth);
int LearnValue(int score, int depth, int rating_difference, int score_is_negative);
// Every learned value of book.bin back to 0.
void ClearBookLearning();

// ---- Commands ------------------------------------------------------------------------------

int BookCommand(search_block* tree);
int BookwCommand(search_block* tree);
int CreateCommand(search_block* tree);
int LearnCommand(search_block* tree);
int ShowCommand(search_block* tree);
