// The tokenizer of command lines, shared by the set-up from a FEN text and the command layer.
#pragma once

constexpr int kLineSize = 4096;  // a command line with its NUL; longer lines are cut
// At most 512 words of up to 127 characters each (longer words are cut).
constexpr int kMaxWords = 512;
constexpr int kWordSize = 128;
extern char* words[kMaxWords];
extern int word_count;
// Splits line at runs of the delimiter characters into out (kMaxWords buffers of kWordSize
// bytes, all emptied first) and returns the number of words.
int SplitIntoWords(const char* line, char** words, const char* delimiters);
