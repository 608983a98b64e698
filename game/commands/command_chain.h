// The command interpreter frame: Option, the command line and its words, and the command chain
// (one fixed ordered table of rows, each with its match kind, its policy while a search runs and
// its handler).
#pragma once

#include <cstdint>
#include <cstdlib>

#include "game/console/console.h"

struct search_block;

// 1 when word equals keyword or is a non-empty leading part of it.
int KeywordMatches(const char* keyword, const char* word);

extern char command_line[kLineSize];  // the line Option executes, filled by the caller
extern int epd_commands_on;           // EPD Kit glue commands recognised (set late in start-up)
// Set by a caller just before Option when command_line came straight from the user: typed at
// the console, a command-line word, a line of tolvin.rc or of an `input` file. Option takes and
// clears it; only such lines may run a "!" shell escape.
extern int command_from_user;

// The command interpreter: 0 not a command, 1 done, 2 refused during a search, 3 stop the
// search first, -1 the program is to move now.
int Option(search_block* tree);

// A search runs: searching_own_move or searching_ponder.
int SearchRunning();

// How a row's name is compared with the words of the line.
enum command_match : uint8_t {
  kMatchPrefix,        // words[0] equals the name or is a leading part of it
  kMatchExact,         // words[0] equals the name
  kMatchPrefixNotEd,   // as kMatchPrefix, but the word "ed" itself is passed over
  kMatchSecondWord,    // words[1] equals the name
  kMatchFenPlacement,  // words[0] holds four or more "/"
};

// What a row does while a search runs (searching_own_move or searching_ponder). Option applies
// kRefused and kStops itself before the handler is called, so handlers of such rows never see a
// running search; a kOwnRule handler tests the search state itself.
enum command_policy : uint8_t {
  kRuns,     // the handler runs as at any other time
  kRefused,  // result 2 without running the handler
  kStops,    // result 3 without running the handler
  kOwnRule,  // the handler decides (end, quit, new, reset, smpmt, mt, time)
};

// The number at the start of a word, as atoi reads it (0 for no number), held within low..high
// instead of overflowing.
inline int32_t WordNumber(const char* text, int64_t low, int64_t high) {
  int64_t value = strtoll(text, nullptr, 10);
  if (value < low) value = low;
  if (value > high) value = high;
  return static_cast<int32_t>(value);
}

typedef int (*command_handler)(search_block* tree);

struct command_row {
  const char* name;
  command_match match;
  command_policy policy;
  command_handler handler;
};

// Prints a usage line on standard output; returns 1, the result of a command that printed it.
int PrintUsage(const char* usage);
// The switch words, compared exactly: 1 "on", 0 "off", -1 any other word.
int SwitchWord(const char* word);

constexpr int kCommandRows = 133;
extern const command_row command_chain[kCommandRows];

// Splits command_line into words as Option does (a line with seven or more "/" keeps "/" inside
// words) and returns word_count.
int SplitCommandLine();
// Index of the first row of the chain that matches words/word_count, or -1.
int MatchCommandRow();

// EPD Kit glue commands, offered each line before the chain once epd_commands_on is set: 1 when
// the line names one, and running it (the kit prints its own faults; the row's result is 1).
int GlueCommandRecognised(const char* line);
int GlueCommandRun(const char* line);
// The pause between the pages of the glue's help: waits for a line only when a person types at
// a terminal and no line waits already (typed-ahead lines stay for the main loop).
void GluePause();

// The rows of the chain that need nothing beyond the frame.
int StatusRequestCommand(search_block* tree);  // .
int IgnoredCommand(search_block* tree);        // accepted, echo, title, eot, scale, ?
