// Test suites and measurement: test and evaluation-test files, the benchmark, leaf counts.
#pragma once

#include <cstdint>
#include <cstdio>

struct search_block;

struct benchmark_position {
  const char* placement;
  const char* side;      // "w" or "b"
  const char* castling;  // NULL: no castling field
  int depth;             // search depth before the offset
};
constexpr int kBenchmarkPositions = 6;
extern const benchmark_position benchmark_positions[kBenchmarkPositions];
// Searches every built-in position in block 0 to its depth plus offset, each from cleared hash
// tables as a search on the engine's own time, and adds the nodes searched and the centiseconds
// taken. The caller sets the time per move (a fixed time long enough not to cut the searches)
// and the display mask; the last position stays set up.
void SearchBenchmarkPositions(int offset, uint64_t* nodes, int64_t* centiseconds);
// Searches block 0's position for the side to move as the engine's own move, from cleared hash
// tables and without the line of an earlier search.
void SearchAsOwnMove(search_block* tree);

// Runs the benchmark with the depth offset: the positions searched with the books set aside, a
// fixed time of 900 seconds a move and only the time messages shown, then the report and a new
// game.
void RunBenchmark(int offset);

// ---- Test suites ---------------------------------------------------------------------------

// The book handles the search chooses book moves from, set aside (both cleared) while a suite or
// the benchmark runs, so that every position is searched, and put back afterwards. When a line
// of a suite changed the books meanwhile (book on/off or a creation), the books stay as that line
// left them and the set-aside streams no handle reaches any more are closed: no alias of a
// stream closed meanwhile comes back.
struct book_handles {
  FILE* book;
  FILE* selection;
  FILE* books;     // books_file, computer_book_file and player_book as they were, to tell the
  FILE* computer;  // change
  FILE* player;
};
book_handles SetBooksAside();
void RestoreBooks(const book_handles& saved);

// Reads the next line of a suite file into line (size bytes): the line feed cut off, the rest of
// an over-long line dropped, a UTF-8 byte-order mark at its start dropped, carriage returns and
// NUL bytes made blanks. 0 at the end of the file.
int ReadSuiteLine(FILE* file, char* line, int size);

// Opens a suite file for reading; NULL, with "file %s does not exist." printed, when it cannot
// be opened (a directory counts as missing).
FILE* OpenSuiteFile(const char* name);
// Closes it, with an error line when it could not be read to its end.
void CloseSuiteFile(FILE* file, const char* name);
// Runs the test suite in the file: a command file whose first line begins with "title", else an
// EPD file. Prints "file %s does not exist." when it cannot be opened, changes nothing and
// returns 0; else 1.
int RunTestSuite(const char* name);
// Runs the evaluation symmetry test over the positions of the file; 0 as above.
int RunEvalSymmetryTest(const char* name);
// The file name of a suite command (test, evtest) into name (kWordSize bytes), the line split
// again without "/" so that a path keeps its slashes: 1, or 0 with the usage printed.
int SuiteFileName(const char* usage, char* name);
// After a suite: no move to ponder and no line of an earlier search fit the position.
void ForgetSearchLine();

// ---- Commands ------------------------------------------------------------------------------

int BenchCommand(search_block* tree);  // bench and its six variants
int DebugCommand(search_block* tree);
int EvtestCommand(search_block* tree);
int PerfCommand(search_block* tree);
int PerftCommand(search_block* tree);
int TestCommand(search_block* tree);
