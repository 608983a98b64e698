// The EPD file commands' workers: whole EPD files read record by record, with the results
// written to another file. An output is written into a new file beside it that replaces it only
// when everything was written (a FIFO or a device is written into directly), never over the
// input; a record that is no EPD text, or whose
// position is illegal where a position is needed, is skipped with a message and counted.
#pragma once

#include <cstdint>
#include <cstdio>

// The longest line read (kEPDTextLimit characters); a longer one is skipped whole.
constexpr int kEPDLineSize = 4096;
// The deepest enumeration: the kit's move tree cannot fill at this depth from any legal
// position.
constexpr int kMaxEnumerationDepth = 40;

struct EPDLineReader {
  FILE* file;
  long line_number;  // of the line in text, from 1
  int too_long;      // the line held more than kEPDLineSize - 1 characters (text holds none)
  char text[kEPDLineSize];
};
// Opens a file for reading line by line: 1, or 0 when it cannot be opened.
int EPDOpenLineReader(EPDLineReader* reader, const char* name);
// The next line (with its line feed when it had one): 1, or 0 at the end of the file.
int EPDReadLine(EPDLineReader* reader);
void EPDCloseLineReader(EPDLineReader* reader);

// Analysis results of an EPD file: flags, counts and sums of the acd, acn and acs values over
// all, solved and unsolved records.
struct EPDScoreStats {
  int16_t has_acd, has_acn, has_acs;
  int64_t total, solve, unsol;
  int64_t total_acd, total_acn, total_acs;
  int64_t solve_acd, solve_acn, solve_acs;
  int64_t unsol_acd, unsol_acn, unsol_acs;
};

// 1 success, 0 failure.
int EPDNormalizeFile(const char* in, const char* out);
int EPDRepairFile(const char* in, const char* out);
int EPDPurgeFile(const char* opcode, const char* in, const char* out);
int EPDEnumerateFile(int16_t depth, const char* in, const char* out, uint64_t* total);
int EPDScoreFile(const char* name, EPDScoreStats* stats);
