// The book file format: little-endian packing of words, keys and floats, the checked cluster
// readers, the entry writer, and the book streams with their opening at start-up.
#include <cstdlib>
#include <cstring>

#include "game/game.h"

// Serves lookups that go from a bucket to its index slot, then to the cluster at that offset, then
// to decoded entries in this shared buffer. ReadBookCluster reads the slot, ReadBookClusterAt
// checks the offset and the count against the file size, and ReadBookRecords decodes. Each
// successful cluster read overwrites the buffer from its start, so an entry needed later must be
// copied out first. The room past the cluster limit lets move selection append selection-book
// entries after a full cluster.
book_entry book_buffer[kBookClusterLimit + kBookCandidateLimit];

FILE* book_file = nullptr;
// Nonzero only while book.bin is open for update; the learning code tests it before writing.
int book_file_writable = 0;
FILE* books_file = nullptr;
FILE* computer_book_file = nullptr;
FILE* player_book = nullptr;
// Shares one stream with books_file, so the two are closed once and reset together.
FILE* selection_book = nullptr;

uint32_t ReadBookWord(const unsigned char* bytes) {
  // Each byte is widened before its shift, since a byte of 0x80 or more shifted by 24 would
  // overflow a signed int. Bytes 01 02 00 00 give 513 on any host.
  return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

uint64_t ReadBookKey(const unsigned char* bytes) {
  return uint64_t(ReadBookWord(bytes)) | uint64_t(ReadBookWord(bytes + 4)) << 32;
}

float ReadBookFloat(const unsigned char* bytes) {
  const uint32_t word = ReadBookWord(bytes);
  float value;
  // Copies the bit pattern without conversion, so a damaged file can yield NaN or infinity; users
  // of learn_value test for that.
  memcpy(&value, &word, sizeof value);
  return value;
}

void PackBookWord(uint32_t value, unsigned char* bytes) {
  for (int i = 0; i < 4; i++) bytes[i] = static_cast<unsigned char>(value >> (8 * i));
}

void PackBookKey(uint64_t value, unsigned char* bytes) {
  PackBookWord(static_cast<uint32_t>(value), bytes);
  PackBookWord(static_cast<uint32_t>(value >> 32), bytes + 4);
}

void PackBookFloat(float value, unsigned char* bytes) {
  uint32_t word;
  memcpy(&word, &value, sizeof word);
  PackBookWord(word, bytes);
}

namespace {

// One cluster's bytes: the readers and the writer share it.
unsigned char record_bytes[kBookClusterLimit * kBookEntryBytes];

// The size of the stream's file, or -1.
long StreamSize(FILE* stream) {
  if (fseek(stream, 0, SEEK_END) != 0) return -1;
  // Leaves the stream at its end, so callers must seek before reading.
  return ftell(stream);
}

}  // namespace

// Reads from the current position and returns 1 on success. A count of 0 succeeds without touching
// the file.
int ReadBookRecords(FILE* stream, int count, book_entry* destination) {
  if (count < 0 || count > kBookClusterLimit) return 0;
  const size_t bytes = static_cast<size_t>(count) * kBookEntryBytes;
  // The whole block must arrive before decoding starts, so a short read leaves destination
  // unchanged.
  if (bytes && fread(record_bytes, 1, bytes, stream) != bytes) {
    clearerr(stream);
    return 0;
  }
  for (int i = 0; i < count; i++) {
    const unsigned char* from = record_bytes + i * kBookEntryBytes;
    destination[i].book_key = ReadBookKey(from);
    destination[i].book_status = ReadBookWord(from + 8);
    destination[i].learn_value = ReadBookFloat(from + 12);
  }
  return 1;
}

// Writes at the current position, so the caller seeks first. Success may only mean the bytes are
// buffered; a disk error can still surface at the caller's fflush.
int WriteBookRecords(FILE* stream, int count, const book_entry* entries) {
  if (count < 0 || count > kBookClusterLimit) return 0;
  for (int i = 0; i < count; i++) {
    unsigned char* to = record_bytes + i * kBookEntryBytes;
    PackBookKey(entries[i].book_key, to);
    PackBookWord(entries[i].book_status, to + 8);
    PackBookFloat(entries[i].learn_value, to + 12);
  }
  const size_t bytes = static_cast<size_t>(count) * kBookEntryBytes;
  if (bytes && fwrite(record_bytes, 1, bytes, stream) != bytes) {
    clearerr(stream);
    return 0;
  }
  return 1;
}

int ReadBookClusterAt(FILE* stream, long offset, int* count) {
  *count = 0;
  const long size = StreamSize(stream);
  // Clusters lie between the index and the version word.
  if (size < kBookIndexBytes + 4 || offset < kBookIndexBytes || offset > size - 8) return 0;
  unsigned char word[4];
  if (fseek(stream, offset, SEEK_SET) != 0 || fread(word, 1, 4, stream) != 4) {
    clearerr(stream);
    return 0;
  }
  const uint32_t n = ReadBookWord(word);
  // The limit test comes first and keeps the product small. At offset size - 8 the count word ends
  // right at the version word, so only a count of 0 passes.
  if (n > kBookClusterLimit || static_cast<long>(n) * kBookEntryBytes > size - 4 - (offset + 4)) return 0;
  if (!ReadBookRecords(stream, static_cast<int>(n), book_buffer)) return 0;
  *count = static_cast<int>(n);
  return 1;
}

// Returns the cluster's offset, which learning keeps to rewrite entries in place, or 0 for none.
// An empty cluster gives a nonzero offset with a count of 0.
long ReadBookCluster(FILE* stream, int bucket, int* count) {
  *count = 0;
  if (!stream || bucket < 0 || bucket >= kBookBuckets) return 0;
  unsigned char word[4];
  // One four-byte slot per bucket: bucket 3 is at byte 12.
  if (fseek(stream, 4L * bucket, SEEK_SET) != 0 || fread(word, 1, 4, stream) != 4) {
    clearerr(stream);
    return 0;
  }
  const uint32_t slot = ReadBookWord(word);
  if (slot < 1 || slot == 0xFFFFFFFFu) return 0;
  const long offset = static_cast<long>(slot);
  return ReadBookClusterAt(stream, offset, count) ? offset : 0;
}

uint32_t BookVersionWord(const char* version_text) {
  const long major = strtol(version_text, nullptr, 10);
  const char* dot = strchr(version_text, '.');
  const long minor = dot ? strtol(dot + 1, nullptr, 10) : 0;
  // "23.4" gives 23 * 65536 + 4 = 1507332. The mask keeps a large minor number from carrying into
  // the major half.
  return static_cast<uint32_t>(major) * 65536u + static_cast<uint32_t>(minor & 0xFFFF);
}

void CloseBookFiles() {
  FILE* handles[] = {book_file, selection_book, books_file, computer_book_file, player_book};
  const int n = sizeof handles / sizeof handles[0];
  for (int i = 0; i < n; i++) {
    if (!handles[i]) continue;
    bool seen = false;
    // Closing one stream twice is undefined behaviour, so a handle equal to an earlier one is
    // skipped.
    for (int j = 0; j < i; j++) seen = seen || handles[j] == handles[i];
    if (!seen) fclose(handles[i]);
  }
  book_file = selection_book = books_file = computer_book_file = player_book = nullptr;
  book_file_writable = 0;
}

// The stream of a book in book_path opened with mode, or NULL (also for a name too long).
FILE* OpenBookInPath(const char* file, const char* mode) {
  char name[kPathSize + 16];
  if (!JoinPath(name, sizeof name, book_path, file)) return nullptr;
  return fopen(name, mode);
}

void OpenBookFiles() {
  book_file = OpenBookInPath("book.bin", "rb+");
  book_file_writable = book_file != nullptr;
  if (!book_file) {
    // The second try separates a write-protected book, still usable for play, from one that cannot
    // be opened.
    book_file = OpenBookInPath("book.bin", "rb");
    if (book_file) {
      PrintLog(kDisplayGeneral, "unable to open book file [%s/book.bin] for \"write\".\n", book_path);
      PrintLog(kDisplayGeneral, "learning is disabled\n");
    } else {
      PrintLog(kDisplayGeneral, "unable to open book file [%s/book.bin].\n", book_path);
      PrintLog(kDisplayGeneral, "book is disabled\n");
    }
  }
  books_file = selection_book = OpenBookInPath("books.bin", "rb");
  if (!books_file) PrintLog(kDisplayGeneral, "unable to open book file [%s/books.bin].\n", book_path);
  computer_book_file = OpenBookInPath("bookc.bin", "rb");
  if (computer_book_file) PrintLog(kDisplayGeneral, "found computer opening book file [%s/bookc.bin].\n", book_path);

  if (book_file) {
    // The version word stands in the last four bytes; a file too short to hold it is no book.
    unsigned char word[4];
    int32_t version = 0;
    // If the seek or read fails, version stays 0 and the test below rejects the book.
    if (fseek(book_file, -4, SEEK_END) == 0 && fread(word, 1, 4, book_file) == 4)
      version = static_cast<int32_t>(ReadBookWord(word));
    clearerr(book_file);
    if ((version >> 16) < 23) {
      PrintLog(kDisplayAlways, "\nERROR!  book.bin not made by version 23.0 or later\n");
      fclose(book_file);
      if (selection_book) fclose(selection_book);
      // The selection book goes too, under both names, while computer_book_file stays open.
      book_file = selection_book = books_file = nullptr;
      book_file_writable = 0;
    }
  }
}
