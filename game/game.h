// Game control: print routine and log, input, command interpreter, start-up, game loop, tools.
#pragma once

#include <cstdint>
#include <cstdio>

struct position_record;
struct search_block;

// Print routine: formatted output to standard output when level meets display_mask, always
// appended to the open log.
void PrintLog(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
extern int32_t display_mask;

// Tokenizer: at most 512 words of up to 127 characters each.
constexpr int kMaxWords = 512;
constexpr int kWordSize = 128;
extern char* words[kMaxWords];
extern int word_count;
int SplitIntoWords(const char* line, char** words, const char* delimiters);

// Ends the process after stopping the extra search threads.
[[noreturn]] void ExitProgram(int code);

// ASCII board diagram of a position, given as a copy.
void PrintBoard(FILE* stream, position_record position);

// "%u:%02u" from one minute on, else "%.2f" seconds.
const char* ShortTimeToText(uint32_t centiseconds);
