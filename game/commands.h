// The command chain of Option: one fixed ordered table of rows, each with its match kind, its
// policy while a search runs and its handler.
#pragma once

#include <cstdlib>

#include "game/game.h"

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

// Writes a setting that a running search may read at the same moment: one whole word at once.
template <typename T>
inline void StoreSetting(T* target, T value) {
  __atomic_store_n(target, value, __ATOMIC_RELAXED);
}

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

// Handlers. Rows that share an algorithm share a handler.
int StatusRequestCommand(search_block* tree);  // .
int IgnoredCommand(search_block* tree);        // accepted, echo, title, eot, scale, ?
int AdaptiveCommand(search_block* tree);
int AlarmCommand(search_block* tree);
int AnalyzeCommand(search_block* tree);
int AnnotateCommand(search_block* tree);  // annotate, annotateh, annotatet
int AnsiCommand(search_block* tree);
int BatchCommand(search_block* tree);
int XboardOnlyCommand(search_block* tree);  // beep, bogus, random
int BenchCommand(search_block* tree);       // bench and its six variants
int BkCommand(search_block* tree);
int WhiteCommand(search_block* tree);  // white (exact) and the later white (prefix)
int BlackCommand(search_block* tree);
int BookwCommand(search_block* tree);
int BookCommand(search_block* tree);
int CreateCommand(search_block* tree);
int ChannelCommand(search_block* tree);
int CacheCommand(search_block* tree);
int ClockCommand(search_block* tree);
int ComputerCommand(search_block* tree);
int DisplayCommand(search_block* tree);
int DebugCommand(search_block* tree);
int DepthCommand(search_block* tree);
int DrawCommand(search_block* tree);
int EasyCommand(search_block* tree);
int EditCommand(search_block* tree);
int EgtbCommand(search_block* tree);
int EndCommand(search_block* tree);  // end, quit
int EvtestCommand(search_block* tree);
int ExitCommand(search_block* tree);
int FlagCommand(search_block* tree);
int FlipCommand(search_block* tree);
int FlopCommand(search_block* tree);
int ForceCommand(search_block* tree);
int GoCommand(search_block* tree);  // go, move
int HistoryCommand(search_block* tree);
int HardCommand(search_block* tree);
int HashCommand(search_block* tree);
int HashpCommand(search_block* tree);
int HelpCommand(search_block* tree);
int HintCommand(search_block* tree);
int IcsCommand(search_block* tree);
int InputCommand(search_block* tree);
int InfoCommand(search_block* tree);
int KibitzCommand(search_block* tree);
int LearnCommand(search_block* tree);
int LevelCommand(search_block* tree);
int LinelengthCommand(search_block* tree);
int ListCommand(search_block* tree);
int LoadCommand(search_block* tree);
int LogCommand(search_block* tree);
int SmpgroupCommand(search_block* tree);
int SmpmtCommand(search_block* tree);  // smpmt, mt
int SmpniceCommand(search_block* tree);
int SmprootCommand(search_block* tree);
int SmpsnCommand(search_block* tree);
int MnCommand(search_block* tree);
int ModeCommand(search_block* tree);
int NameCommand(search_block* tree);
int NewCommand(search_block* tree);
int NoiseCommand(search_block* tree);
int OperatorCommand(search_block* tree);
int OtimeCommand(search_block* tree);
int OutputCommand(search_block* tree);
int PersonalityCommand(search_block* tree);
int PathCommand(search_block* tree);  // logpath, bookpath, tbpath
int PerfCommand(search_block* tree);
int PerftCommand(search_block* tree);
int PgnCommand(search_block* tree);
int PingCommand(search_block* tree);
int PlayotherCommand(search_block* tree);
int PonderCommand(search_block* tree);
int PostCommand(search_block* tree);
int NopostCommand(search_block* tree);
int ProtoverCommand(search_block* tree);
int RatingCommand(search_block* tree);
int RemoveCommand(search_block* tree);
int ResetCommand(search_block* tree);
int ReadCommand(search_block* tree);  // read, reada
int RejectedCommand(search_block* tree);
int ResignCommand(search_block* tree);
int ResultCommand(search_block* tree);
int SavegameCommand(search_block* tree);
int SaveposCommand(search_block* tree);
int SearchCommand(search_block* tree);
int SettcCommand(search_block* tree);
int SetboardCommand(search_block* tree);
int FenCommand(search_block* tree);
int ScoreCommand(search_block* tree);
int SdCommand(search_block* tree);
int ShowCommand(search_block* tree);
int SkillCommand(search_block* tree);
int SnCommand(search_block* tree);
int SpeechCommand(search_block* tree);
int StCommand(search_block* tree);
int SurplusCommand(search_block* tree);
int SwindleCommand(search_block* tree);
int TagsCommand(search_block* tree);
int TestCommand(search_block* tree);
int TimeCommand(search_block* tree);
int TimebookCommand(search_block* tree);
int TimeleftCommand(search_block* tree);
int TraceCommand(search_block* tree);
int TtCommand(search_block* tree);
int UndoCommand(search_block* tree);
int UsageCommand(search_block* tree);
int VariantCommand(search_block* tree);
int WhisperCommand(search_block* tree);
int WildCommand(search_block* tree);
int XboardCommand(search_block* tree);  // xboard, winboard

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

// EPD Kit glue commands, offered each line before the chain once epd_commands_on is set.
int GlueCommandRecognised(const char* line);
int GlueCommandRun(const char* line);
