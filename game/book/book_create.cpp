// Book creation: every game of a PGN file replayed up to a ply limit, one 10-byte sort record per
// move (book key, annotation and result flags, mover and play value), sorted in runs written to
// run files, the runs merged, equal keys combined into one entry, and the clusters, index and
// version word written. The book is built in a new file beside the target and takes the target's
// name only when it is complete, so a failed or interrupted creation leaves the old book as it
// was; the run files are created for this program alone and removed on every way out.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/engine.h"
#include "game/game.h"
#include "game/positions/pgn_reader.h"
#include "platform/platform.h"

namespace {

constexpr int kSortRecordBytes = 10;
constexpr int kDefaultRunRecords = 4000000;
constexpr int kMaxRuns = 103;
constexpr int kMergeRecords = 1000;
constexpr int kProgressStep = 100000;
constexpr int kProgressLine = 6000000;
// The largest file every offset of which a u32 index slot can hold (0xFFFFFFFF means empty).
constexpr uint64_t kLargestBook = 0xFFFFFFFEull;

// A sort record as it stands in memory and in a run file: the key's 8 bytes low byte first, the
// move flags, and the mover bit (0x80 White) with the play value.
struct book_sort_record {
  unsigned char bytes[kSortRecordBytes];
};
static_assert(sizeof(book_sort_record) == kSortRecordBytes, "sort records are 10 bytes");

// The key of a record (the same bytes ReadBookKey reads, here where the sort can inline it).
inline uint64_t RecordKey(const book_sort_record& r) {
  uint64_t key = 0;
  for (int i = 7; i >= 0; i--) key = key << 8 | r.bytes[i];
  return key;
}

// Records per run: 4,000,000, or the value of the environment variable TOLVIN_BOOK_RUN_RECORDS
// (1 to 4,000,000). Tests set it small, so that a small PGN file is sorted in several runs and
// the merge of run files runs as it does for a large collection.
int RunRecords() {
  const char* text = getenv("TOLVIN_BOOK_RUN_RECORDS");
  if (!text || !*text) return kDefaultRunRecords;
  return WordNumber(text, 1, kDefaultRunRecords);
}

// One run file with its merge buffer.
struct sort_run {
  FILE* file;
  int number;  // the N of sort.N
  book_sort_record* buffer;
  int filled, next;
  bool read_failed;  // a read of the run file failed before its end
};

// Everything one creation holds, released by Release on every way out.
struct creation {
  FILE* pgn = nullptr;
  FILE* output = nullptr;
  char output_name[kWordSize + 8] = "";
  char temporary_name[kWordSize + 48] = "";
  book_sort_record* records = nullptr;
  int record_count = 0;
  int run_records = kDefaultRunRecords;
  sort_run runs[kMaxRuns];
  int run_count = 0;
  uint32_t* index = nullptr;

  void Release(bool keep_output) {
    if (pgn) fclose(pgn);
    pgn = nullptr;
    for (int i = 0; i < run_count; i++) {
      fclose(runs[i].file);
      char name[32];
      snprintf(name, sizeof name, "sort.%d", runs[i].number);
      remove(name);
      free(runs[i].buffer);
    }
    run_count = 0;
    free(records);
    records = nullptr;
    free(index);
    index = nullptr;
    if (output && !keep_output) {
      fclose(output);
      remove(temporary_name);
    }
    if (!keep_output) output = nullptr;
  }
};

creation job;

// Releases everything and ends the program (the failures the program does not survive).
[[noreturn]] void FailHard(int code) {
  job.Release(false);
  ExitProgram(code);
}

void ReportWriteFailure() { PrintLog(kDisplayAlways, "ERROR!  write failed, disk probably full.\n"); }

void ReportBookKept() {
  PrintLog(kDisplayAlways, "ERROR.  %s was not created; any book of that name is left as it was.\n",
           job.output_name);
}

// A file of this program's own: created new (never an existing file, nor through a link).
FILE* CreateNewFile(const char* name) { return fopen(name, "wb+x"); }

// The sort key order, unsigned 64-bit.
int CompareBookKeys(const book_sort_record& a, const book_sort_record& b) {
  const uint64_t x = RecordKey(a), y = RecordKey(b);
  return x < y ? -1 : x > y ? 1 : 0;
}

// Sorts in place: the top two key bytes by radix (each step one counting pass and one pass that
// moves every record straight into its bucket), then each bucket by comparison.
void SortRecords(book_sort_record* records, size_t count, int byte = 7) {
  if (count < 64 || byte < 6) {
    std::sort(records, records + count,
              [](const book_sort_record& a, const book_sort_record& b) { return CompareBookKeys(a, b) < 0; });
    return;
  }
  size_t start[256], next[256] = {}, end[256];
  for (size_t i = 0; i < count; i++) next[records[i].bytes[byte]]++;
  size_t sum = 0;
  for (int b = 0; b < 256; b++) {
    start[b] = sum;
    sum += next[b];
    next[b] = start[b];
    end[b] = sum;
  }
  for (int b = 0; b < 256; b++) {
    while (next[b] < end[b]) {
      book_sort_record record = records[next[b]];
      int digit = record.bytes[byte];
      while (digit != b) {
        std::swap(record, records[next[digit]++]);
        digit = record.bytes[byte];
      }
      records[next[b]++] = record;
    }
  }
  for (int b = 0; b < 256; b++) SortRecords(records + start[b], end[b] - start[b], byte - 1);
}

// Sorts the records in memory and writes them as the next run file, a sort.N of a number no file
// has yet. 0 when the file cannot be created or written.
int WriteSortRun(book_sort_record* records, int count) {
  if (job.run_count == kMaxRuns) {
    PrintLog(kDisplayAlways, "ERROR.  more than %d sort runs (%d moves) are needed, too many moves.\n", kMaxRuns,
             kMaxRuns * job.run_records);
    return 0;
  }
  SortRecords(records, count);
  static int next_number = 1;
  FILE* file = nullptr;
  int number = next_number;
  for (int tries = 0; tries < 100000 && !file; tries++, number++) {
    char name[32];
    snprintf(name, sizeof name, "sort.%d", number);
    file = CreateNewFile(name);
    if (!file && errno != EEXIST) break;
    if (file) break;
  }
  if (!file) {
    printf("ERROR.  unable to open sort output file\n");
    fflush(stdout);
    FailHard(1);
  }
  next_number = number + 1;
  sort_run& run = job.runs[job.run_count++];
  run = {file, number, nullptr, 0, 0, false};
  if (fwrite(records, kSortRecordBytes, count, file) != static_cast<size_t>(count) || fflush(file) != 0) {
    ReportWriteFailure();
    return 0;
  }
  return 1;
}

// Refills a run's merge buffer; false when the run has no record left.
bool RefillRun(sort_run& run) {
  run.filled = static_cast<int>(fread(run.buffer, kSortRecordBytes, kMergeRecords, run.file));
  run.next = 0;
  if (run.filled < kMergeRecords && ferror(run.file)) run.read_failed = true;
  return run.filled > 0;
}

// The next record in key order over every run (equal keys from the lowest run first); false
// when every run is exhausted.
bool NextMergedRecord(book_sort_record* out) {
  int best = -1;
  uint64_t best_key = 0;
  for (int i = 0; i < job.run_count; i++) {
    sort_run& run = job.runs[i];
    if (run.next == run.filled) continue;
    const uint64_t key = RecordKey(run.buffer[run.next]);
    if (best < 0 || key < best_key) {
      best = i;
      best_key = key;
    }
  }
  if (best < 0) return false;
  sort_run& run = job.runs[best];
  *out = run.buffer[run.next++];
  if (run.next == run.filled) RefillRun(run);
  return true;
}

// Tag lines: a Site tag begins a game of unknown result, a Result tag sets it.
void TakeTag(const char* line, int* games, int* result) {
  const char* name = strchr(line, '[');
  if (!name) return;
  name++;
  while (*name == ' ' || *name == '\t') name++;
  size_t length = 0;
  for (char c; (c = name[length]) && c != ' ' && c != '\t' && c != '"' && c != ']';) length++;
  const char* value = strchr(name + length, '"');
  if (length == 4 && !strncmp(name, "Site", 4)) {
    ++*games;
    *result = 3;
  } else if (length == 6 && !strncmp(name, "Result", 6) && value) {
    value++;
    if (!strncmp(value, "1-0\"", 4)) *result = 2;
    else if (!strncmp(value, "0-1\"", 4)) *result = 1;
    else if (!strncmp(value, "1/2-1/2\"", 8)) *result = 0;
    else if (!strncmp(value, "*\"", 2)) *result = 3;
  }
}

bool OnlyNumberCharacters(const char* token) { return strspn(token, "0123456789/-.*") == strlen(token); }

void PrintProgress(int count, char* mark) {
  if (count % kProgressStep) return;
  putchar(*mark);
  *mark = '.';
  if (count % kProgressLine == 0) printf(" (%dk)\n", count / 1000);
  fflush(stdout);
}

// The counters of the report.
struct creation_figures {
  int moves = 0, games = 0, errors = 0;
  int discarded_maxply = 0, discarded_minplay = 0, discarded_winlose = 0;
  int unique = 0, deepest = 0, longest_cluster = 0;
};

// The first pass: every game replayed up to maxply, one record per move. false on a failure
// (reported) after which nothing is written.
bool ParseGames(search_block* tree, int maxply, creation_figures* figures) {
  FILE* pgn = job.pgn;
  int result = 3, side = kWhite, move_number = 1, plies = 0;
  bool seen_tag = false, in_game = false, skipping = false;
  char progress = '.';
  for (;;) {
    int item = ReadPgnToken(pgn, kPgnMoves);
    if (item == kPgnEnd) {
      PrintLog(kDisplayAlways, "end-of-file reached\n");
      if (!seen_tag) PrintLog(kDisplayAlways, "end-of-file reached\n");
      break;
    }
    if (item == kPgnTag) {
      seen_tag = true;
      in_game = skipping = false;
      TakeTag(command_line, &figures->games, &result);
      continue;
    }
    if (!seen_tag || skipping) continue;
    if (!strcmp(command_line, "end")) break;
    if (!in_game) {
      // A game begins at its first move, from the start position or its FEN tag's position.
      SetupStartPosition(tree);
      tree->ply_states[1] = tree->ply_states[2] = tree->ply_states[0];
      side = side_to_move;
      move_number = 1;
      plies = 0;
      in_game = true;
    }
    // Annotation marks are cut off; a NAG or a result mark is no move.
    char* token = command_line;
    uint32_t annotation = 0;
    bool passed = false;
    for (char* c = token; *c; c++) {
      if (*c == '?' || *c == '!') {
        annotation = AnnotationFlags(c);
        *c = 0;
        break;
      }
      passed = passed || *c == '$' || *c == '*';
    }
    if (passed) continue;
    const packed_move move = plies < maxply ? PgnTokenToMove(tree, token, 0, side) : 0;
    if (move > 0) {
      figures->moves++;
      plies++;
      figures->deepest = std::max(figures->deepest, plies);
      const uint64_t before = tree->position.hash_key;
      MakeGameMove(tree, move, side);
      tree->ply_states[1] = tree->ply_states[0];
      book_sort_record& record = job.records[job.record_count++];
      PackBookKey(BookKey(before, tree->position.hash_key, side), record.bytes);
      uint32_t flags = annotation;
      if (result & 1) flags |= kBookBlackWon;
      if (result == 0) flags |= kBookDrawn;
      if (result & 2) flags |= kBookWhiteWon;
      record.bytes[8] = static_cast<unsigned char>(flags);
      // The play value must not reach the mover bit.
      const int play = std::min(std::max(pgn_play_value, 0), 127);
      record.bytes[9] = static_cast<unsigned char>((side == kWhite ? 0x80 : 0) | play);
      if (job.record_count == job.run_records) {
        if (!WriteSortRun(job.records, job.record_count)) return false;
        job.record_count = 0;
        progress = 'S';
      }
      PrintProgress(figures->moves, &progress);
      side ^= 1;
      if (side == kWhite) move_number++;
      continue;
    }
    if (OnlyNumberCharacters(token)) continue;
    if (plies >= maxply) {
      figures->discarded_maxply++;
      continue;
    }
    figures->errors++;
    PrintLog(kDisplayAlways, "ERROR!  move %d: %s is illegal (line %d)\n", move_number, token,
             ReadPgnToken(pgn, kPgnLineNumber));
    // The rest of the line is dropped; the rest of the game is passed over up to the next tag
    // line (a tag line read with the dropped line is taken in, so no game loses its result).
    item = ReadPgnToken(pgn, kPgnDropLine);
    PrintBoard(stdout, tree->position);
    if (item == kPgnEnd) {
      PrintLog(kDisplayAlways, "end-of-file reached\n");
      break;
    }
    in_game = false;
    if (item == kPgnTag) TakeTag(command_line, &figures->games, &result);
    else skipping = true;
  }
  if (ferror(pgn)) {
    PrintLog(kDisplayAlways, "ERROR.  the PGN file could not be read to its end.\n");
    return false;
  }
  fclose(pgn);
  job.pgn = nullptr;
  if (job.record_count && !WriteSortRun(job.records, job.record_count)) return false;
  job.record_count = 0;
  free(job.records);
  job.records = nullptr;
  return true;
}

// The book writer: clusters are gathered whole and written in one piece each, behind the index,
// which is written last.
struct book_writer {
  FILE* file;
  uint64_t offset = kBookIndexBytes;  // where the next cluster begins
  int bucket = -1;                    // the bucket of the cluster being gathered
  book_entry entries[kBookClusterLimit];
  int count = 0;
  bool failed = false;

  bool Start(int new_bucket) {
    bucket = new_bucket;
    count = 0;
    job.index[bucket] = static_cast<uint32_t>(offset);
    return true;
  }

  bool Add(const book_entry& entry) {
    if (count == kBookClusterLimit) {
      PrintLog(kDisplayAlways, "ERROR.  more than %d moves share one cluster, the book format holds no more.\n",
               kBookClusterLimit);
      return false;
    }
    entries[count++] = entry;
    return true;
  }

  bool Finish() {
    if (bucket < 0) return true;
    const uint64_t end = offset + 4 + uint64_t(count) * kBookEntryBytes;
    if (end + 4 > kLargestBook) {
      PrintLog(kDisplayAlways, "ERROR.  the book would pass 4 GB, the largest the book format can address.\n");
      return false;
    }
    unsigned char word[4];
    PackBookWord(static_cast<uint32_t>(count), word);
    if (fwrite(word, 1, 4, file) != 4 || !WriteBookRecords(file, count, entries)) {
      ReportWriteFailure();
      return false;
    }
    offset = end;
    bucket = -1;
    return true;
  }
};

book_writer writer;

// The second pass: the runs merged, equal keys combined, moves played too rarely or lost too
// often dropped, and the book written. false on a failure (reported).
bool MergeRuns(int count_mode, int minplay, double fraction, creation_figures* figures) {
  printf("merging sorted files (%d) (100k/dot)\n", job.run_count);
  fflush(stdout);
  job.index = static_cast<uint32_t*>(malloc(kBookIndexBytes));
  if (!job.index) {
    PrintLog(kDisplayAlways, "Unable to malloc() index block, aborting\n");
    FailHard(1);
  }
  for (int i = 0; i < kBookBuckets; i++) job.index[i] = 0xFFFFFFFFu;
  for (int i = 0; i < job.run_count; i++) {
    sort_run& run = job.runs[i];
    run.buffer = static_cast<book_sort_record*>(malloc(sizeof(book_sort_record) * kMergeRecords));
    if (!run.buffer) {
      printf("out of memory.  aborting. \n");
      fflush(stdout);
      FailHard(1);
    }
    if (fseek(run.file, 0, SEEK_SET) != 0) {
      printf("unable to open sort.%d file, may be too many files open.\n", run.number);
      fflush(stdout);
      FailHard(1);
    }
    RefillRun(run);
  }

  // Room for the index; it is written when every cluster stands.
  static const unsigned char kZeros[4096] = {};
  FILE* out = job.output;
  for (long written = 0; written < kBookIndexBytes; written += sizeof kZeros) {
    if (fwrite(kZeros, 1, sizeof kZeros, out) != sizeof kZeros) {
      ReportWriteFailure();
      return false;
    }
  }
  writer.file = out;
  writer.offset = kBookIndexBytes;
  writer.bucket = -1;
  writer.count = 0;

  book_sort_record record;
  bool more = NextMergedRecord(&record);
  int merged = 0;
  char progress = '.';
  while (more) {
    const uint64_t key = RecordKey(record);
    const int bucket = BookBucket(key);
    if (bucket != writer.bucket) {
      if (!writer.Finish()) return false;
      writer.Start(bucket);
    }
    // One group: the records of one key.
    uint32_t status = 0;
    int n = 0, wins = 0, losses = 0;
    do {
      const int flags = record.bytes[8], mover = record.bytes[9];
      status |= uint32_t(flags) << 24;
      if (!count_mode) status |= mover & 0x7F;
      n++;
      const bool white = mover & 0x80;
      if (flags & kBookWhiteWon) (white ? wins : losses)++;
      if (flags & kBookBlackWon) (white ? losses : wins)++;
      more = NextMergedRecord(&record);
      if (more) PrintProgress(++merged, &progress);
    } while (more && RecordKey(record) == key);

    const double limit = losses * fraction;
    if (n < minplay) {
      figures->discarded_minplay++;
    } else if (std::isnan(limit) || wins < limit) {
      figures->discarded_winlose++;
    } else {
      figures->unique++;
      if (count_mode) status += static_cast<uint32_t>(std::min(n, static_cast<int>(kBookCountMask)));
      if (!writer.Add({key, status, 0.0f})) return false;
      figures->longest_cluster = std::max(figures->longest_cluster, writer.count);
    }
  }
  if (!writer.Finish()) return false;
  // A run cut short by a read error would leave its moves out of a book reported as complete.
  for (int i = 0; i < job.run_count; i++) {
    if (job.runs[i].read_failed) {
      PrintLog(kDisplayAlways, "ERROR.  unable to read sort.%d.\n", job.runs[i].number);
      return false;
    }
  }

  unsigned char word[4];
  PackBookWord(BookVersionWord(kVersionText), word);
  if (fwrite(word, 1, 4, out) != 4) {
    ReportWriteFailure();
    return false;
  }
  static unsigned char index_bytes[kBookIndexBytes];
  for (int i = 0; i < kBookBuckets; i++) PackBookWord(job.index[i], index_bytes + 4 * i);
  if (fseek(out, 0, SEEK_SET) != 0 || fwrite(index_bytes, 1, sizeof index_bytes, out) != sizeof index_bytes ||
      fflush(out) != 0) {
    ReportWriteFailure();
    return false;
  }
  return true;
}

// The name of the new file beside the target: the target's name with ".new<pid>.<n>" added.
FILE* CreateTemporaryBook() {
  for (int n = 0; n < 1000; n++) {
    snprintf(job.temporary_name, sizeof job.temporary_name, "%s.new%d.%d", job.output_name, ProcessId(), n);
    if (FILE* file = CreateNewFile(job.temporary_name)) return file;
    if (errno != EEXIST) break;
  }
  job.temporary_name[0] = 0;
  return nullptr;
}

void EndWithStartPosition(search_block* tree) {
  start_position_text[0] = 0;
  SetupStartPosition(tree);
  tree->ply_states[1] = tree->ply_states[0];
}

}  // namespace

int CreateBook(search_block* tree) {
  if (word_count < 4) {
    PrintLog(kDisplayAlways, "usage:  <binfile> create <pgn-filename> ");
    PrintLog(kDisplayAlways, "maxply [minplay] [win/lose %%]\n");
    return 1;
  }
  // The words are copied: the PGN reader reuses the command line.
  char pgn_name[kWordSize];
  snprintf(pgn_name, sizeof pgn_name, "%s", words[2]);
  snprintf(job.output_name, sizeof job.output_name, "%s%s", words[0], strstr(words[0], ".bin") ? "" : ".bin");
  const int maxply = WordNumber(words[3], INT32_MIN, INT32_MAX);
  const int minplay = word_count >= 5 ? WordNumber(words[4], INT32_MIN, INT32_MAX) : 0;
  const double fraction = word_count >= 6 ? strtod(words[5], nullptr) / 100 : 0;
  const int count_mode = strstr(job.output_name, "book.bin") != nullptr;

  job.pgn = DirectoryExists(pgn_name) ? nullptr : fopen(pgn_name, "r");
  if (!job.pgn) {
    printf("file %s does not exist.\n", pgn_name);
    fflush(stdout);
    return 1;
  }
  ReadPgnToken(nullptr, kPgnMoves);
  job.output = CreateTemporaryBook();
  job.run_records = RunRecords();
  job.records = static_cast<book_sort_record*>(malloc(sizeof(book_sort_record) * job.run_records));
  if (!job.records) {
    PrintLog(kDisplayAlways, "Unable to malloc() sort buffer, aborting\n");
    FailHard(1);
  }
  job.record_count = 0;
  if (!job.output) {
    PrintLog(kDisplayAlways, "ERROR.  unable to create a new file beside %s.\n", job.output_name);
    ReportBookKept();
    job.Release(false);
    EndWithStartPosition(tree);
    return 1;
  }
  printf("parsing pgn move file (100k moves/dot)\n");
  fflush(stdout);
  const int32_t start_time = ClockCentiseconds();

  creation_figures figures;
  bool done = ParseGames(tree, maxply, &figures);
  if (done) {
    printf("S  <done>\n");
    fflush(stdout);
    if (figures.moves == 0) {
      PrintLog(kDisplayAlways, "ERROR - empty input PGN file\n");
      done = false;
    }
  }
  if (done) done = MergeRuns(count_mode, minplay, fraction, &figures);
  // The open selection books that read the file about to be replaced (books.bin made again, say).
  FILE** const readers[] = {&selection_book, &books_file, &computer_book_file, &player_book};
  FILE* replaced[4] = {};
  int replaced_count = 0;
  if (done) {
    for (FILE** reader : readers) {
      FILE* stream = *reader;
      if (!stream || !StreamIsFile(stream, job.output_name)) continue;
      bool seen = false;
      for (int i = 0; i < replaced_count; i++) seen = seen || replaced[i] == stream;
      if (!seen) replaced[replaced_count++] = stream;
    }
  }
  if (done && rename(job.temporary_name, job.output_name) != 0) {
    PrintLog(kDisplayAlways, "ERROR.  unable to rename %s to %s.\n", job.temporary_name, job.output_name);
    done = false;
  }
  if (!done) {
    if (figures.moves) ReportBookKept();
    job.Release(false);
    EndWithStartPosition(tree);
    return 1;
  }
  job.Release(true);
  // Those readers go on with the new book; each stream of the old file is closed once.
  for (int i = 0; i < replaced_count; i++) {
    FILE* fresh = fopen(job.output_name, "rb");
    for (FILE** reader : readers)
      if (*reader == replaced[i]) *reader = fresh;
    fclose(replaced[i]);
  }
  // The new book is the main book from now on.
  if (book_file) fclose(book_file);
  book_file = job.output;
  book_file_writable = 1;
  job.output = nullptr;

  PrintLog(kDisplayAlways, "\n\nparsed %d moves (%d games).\n", figures.moves, figures.games);
  PrintLog(kDisplayAlways, "found %d errors during parsing.\n", figures.errors);
  PrintLog(kDisplayAlways, "discarded %d moves (maxply=%d).\n", figures.discarded_maxply, maxply);
  PrintLog(kDisplayAlways, "discarded %d moves (minplayed=%d).\n", figures.discarded_minplay, minplay);
  PrintLog(kDisplayAlways, "discarded %d moves (win/lose=%.1f%%).\n", figures.discarded_winlose, fraction * 100);
  PrintLog(kDisplayAlways, "book contains %d unique positions.\n", figures.unique);
  PrintLog(kDisplayAlways, "deepest book line was %d plies.\n", figures.deepest);
  PrintLog(kDisplayAlways, "longest cluster of moves was %d.\n", figures.longest_cluster);
  PrintLog(kDisplayAlways, "time used:  %s elapsed.\n", TimeToText(ShownTime(ClockCentiseconds() - start_time)));
  EndWithStartPosition(tree);
  return 1;
}
