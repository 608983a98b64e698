// Settings and switches commands: display and output switches, engine settings, personality
// terms and the evaluation report.
#pragma once

#include <cstdint>

#include "engine/host.h"

struct search_block;

// ---- Output switches -----------------------------------------------------------------------
// The switches the search reads (post_on, kibitz_level, noise_level and the like) stand in
// engine/host.h, with the engine settings it reads (ponder_enabled, smpnice_on, swindle_on,
// trace_depth).

extern int batch_mode;         // no input polling during a search
extern int alarm_char;         // written with the engine's move at the console; 0 none
extern int speech_on;          // spoken output of moves and results

// Rings the bell (alarm_char) on standard output; never in xboard mode.
void SoundAlarm();
// With speech_on, runs the speech program with the text as its one argument, without a shell and
// with its output discarded; nothing happens when the program is missing.
void SpeakText(const char* text);

// A memory size: with units_1024 "%4dM" for whole mebibytes, else "%4dK" (truncated kibibytes)
// from 1024 on, else "%5d"; without it the same in millions and thousands. One static buffer.
const char* SizeToText(uint64_t value, int units_1024);

// ---- Engine settings -----------------------------------------------------------------------

extern int32_t egtb_cache_size;    // bytes of the tablebase block cache
extern void* egtb_cache_memory;    // the block the tablebase services use as cache, or NULL
extern int egtb_enabled;           // tablebase access has been switched on

// A size argument: the number at its start (as atoi reads it), times 1024 when the text holds a
// "K" or "k" and times 1048576 when it holds an "M" or "m", in 64 bits and capped at kSizeCap
// (and -kSizeCap): no size wraps.
constexpr int64_t kSizeCap = int64_t(1) << 50;
int64_t ParseSizeText(const char* text);

// ---- Personality terms ---------------------------------------------------------------------

extern int personality_loading;    // a personality file is being read

// The table printers of "personality list", one per layout of a personality row: a vector (its
// first four values), two five-value vectors, two rank rows, ranks of two rank-by-file halves,
// and two boards (square tables, piece/square tables).
void PrintVectorTerm(const int32_t* values, int size);
void PrintPairVectorTerm(const int32_t* left, const int32_t* right);
void PrintRankTerm(const int32_t* left, const int32_t* right);
void PrintRankFileTerm(const int32_t* left, const int32_t* right, int ranks);
void PrintSquareTerm(const int32_t* left, const int32_t* right);
void PrintPieceSquareTerm(const int32_t* left, const int32_t* right);
void ListPersonalityTerms();

// ---- Commands ------------------------------------------------------------------------------

int AlarmCommand(search_block* tree);
int AnsiCommand(search_block* tree);
int BatchCommand(search_block* tree);
int CacheCommand(search_block* tree);
int ChannelCommand(search_block* tree);
int DisplayCommand(search_block* tree);
int EasyCommand(search_block* tree);
int EgtbCommand(search_block* tree);
int HardCommand(search_block* tree);
int HashCommand(search_block* tree);
int HashpCommand(search_block* tree);
int InfoCommand(search_block* tree);
int KibitzCommand(search_block* tree);
int LinelengthCommand(search_block* tree);
int NoiseCommand(search_block* tree);
int NopostCommand(search_block* tree);
int OutputCommand(search_block* tree);
int PersonalityCommand(search_block* tree);
int PonderCommand(search_block* tree);
int PostCommand(search_block* tree);
int ScoreCommand(search_block* tree);
int SkillCommand(search_block* tree);
int SmpgroupCommand(search_block* tree);
int SmpmtCommand(search_block* tree);  // smpmt, mt
int SmpniceCommand(search_block* tree);
int SmprootCommand(search_block* tree);
int SmpsnCommand(search_block* tree);
int SpeechCommand(search_block* tree);
int SwindleCommand(search_block* tree);
int TraceCommand(search_block* tree);
int WhisperCommand(search_block* tree);
