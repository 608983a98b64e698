// The glue commands of the EPD Kit: the token list of the line offered to the glue, the
// command table, the dispatcher, the arity rule and the print routines. All glue output goes
// to standard output (flushed), never to the log. Main thread only, never during a search.
#pragma once

#include <cstdarg>

struct EGToken {
  char* token_text;  // heap copy
  EGToken* prev;
  EGToken* next;
};
// The tokens of the last line offered to the glue: token 0 is the command word.
extern EGToken* token_head;
extern EGToken* token_tail;

constexpr int kGlueCommandSlots = 32;
constexpr int kGlueCommandCount = 26;
extern const char* glue_command_names[kGlueCommandSlots];
extern const char* glue_command_help[kGlueCommandSlots];

constexpr int kGluePrintBufferSize = 256;
extern char glue_print_buffer[kGluePrintBufferSize];

// The command word and parameters of the running command, copied by the dispatcher before the
// handler runs (a line read during the handler's search may replace the token list).
struct EGArguments {
  int count;    // tokens, the command word included
  char** text;  // heap copies
};
typedef int (*EGHandler)(const EGArguments* arguments);

// Prints the kit's revision line, starts the kit and creates the glue's game. Once, at start-up.
void EGStartup();
// Tokenizes the line and answers 1 when its first token is a glue command name.
int EGIsGlueCommand(const char* line);
// Runs the glue command of the line: 1 success, 0 failure (with the fault line printed).
int EGCommandDispatch(const char* line);
// 0-25 for a command name (exact), else -1.
int EGCommandIndex(const char* text);

int EGTokenCount();
// Token n, or null when the line has fewer tokens.
const char* EGTokenAt(int n);
void EGTokenizeLine(const char* line);
EGToken* EGNewToken(const char* text);
void EGFreeTokens();

void EGPrintText(const char* text);
void EGPrintLine(const char* text);
void EGPrintBuffer();
// Formats into glue_print_buffer and prints it; a text that does not fit is printed whole from
// a heap buffer of its own.
void EGPrintFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The arity rule, applied by the dispatcher before a handler runs: 1 when the command has
// required tokens (or required is -1, any count), else the message for that count is printed
// and 0 returned.
int EGArity(const EGArguments* arguments, int required);

// Handlers of the interactive commands.
int EGCmdAppendPGN(const EGArguments* arguments);
int EGCmdSavePGN(const EGArguments* arguments);
int EGCmdDisplayPGN(const EGArguments* arguments);
int EGCmdDisplayMoves(const EGArguments* arguments);
int EGCmdDisplayRoster(const EGArguments* arguments);
int EGCmdDisplayTag(const EGArguments* arguments);
int EGCmdSetTag(const EGArguments* arguments);
int EGCmdHelp(const EGArguments* arguments);
int EGCmdMoreHelp(const EGArguments* arguments);
int EGCmdShow(const EGArguments* arguments);
// epdcics, epdlink, epdlpgn and epdtest.
int EGCmdNotImplemented(const EGArguments* arguments);

// Handlers of the EPD file commands.
int EGCmdBookupFix(const EGArguments* arguments);
int EGCmdEnumerate(const EGArguments* arguments);
int EGCmdLoadRecord(const EGArguments* arguments);
int EGCmdNormalize(const EGArguments* arguments);
int EGCmdRepair(const EGArguments* arguments);
int EGCmdAnalyze(const EGArguments* arguments);
int EGCmdLocateCooks(const EGArguments* arguments);
int EGCmdPurgeOp(const EGArguments* arguments);
int EGCmdScore(const EGArguments* arguments);

// The referee link.
int EGCmdDuplex(const EGArguments* arguments);
