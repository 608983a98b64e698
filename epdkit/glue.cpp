// The glue front end: start-up, the token list, the command table, the dispatcher, the arity
// rule and the print routines.
#include "epdkit/glue.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "epdkit/kit_board.h"
#include "epdkit/kit_host.h"
#include "epdkit/kit_list.h"
#include "epdkit/kit_memory.h"
#include "epdkit/pgn_game.h"

// Runs one command line at a time: EGCommandDispatch splits the line into the shared token list,
// finds the first word in a fixed table, copies the words into an argument block, checks their
// number and calls the handler. EGStartup has to run before that, since it fills the name and help
// arrays and creates the game the tag commands work on. Each new line replaces the token list, so
// a pointer from EGTokenAt lasts only until the next line is tokenized.
EGToken* token_head = nullptr;
EGToken* token_tail = nullptr;
const char* glue_command_names[kGlueCommandSlots];
const char* glue_command_help[kGlueCommandSlots];
// Keeps the text of the last EGPrintFormat call; of a text too long for it, only the first 255
// characters stay here.
char glue_print_buffer[kGluePrintBufferSize];
// May stay null: the help command tests it before calling.
void (*glue_pause_hook)() = nullptr;

namespace {

// No token count can equal -1, so EGArity tests for it by name before comparing.
constexpr int kAnyArity = -1;

struct glue_command {
  const char* name;
  const char* help;
  int tokens;         // required tokens, the command word included; kAnyArity for any
  EGHandler handler;  // null: succeeds at once
};

// The position in this table is the command index, shared with glue_command_names,
// glue_command_help and the long help texts in glue_commands.cpp. A new command therefore goes
// into the same place in both tables, with kGlueCommandCount raised and kept within
// kGlueCommandSlots.
const glue_command kGlueCommands[kGlueCommandCount] = {
    {"epdapgn", "Append PGN game to <file>", 2, EGCmdAppendPGN},
    {"epdbfix", "Fix <file1> data for Bookup input <file2>", 3, EGCmdBookupFix},
    {"epdcert", "Display certain score for the current position", kAnyArity, nullptr},
    {"epdcics", "Slave to ICS at <hostname> and <portnumber>", 3, EGCmdNotImplemented},
    {"epdcomm", "Slave to Duplex using <pipefile-basename>", 2, EGCmdDuplex},
    {"epddpgn", "Display game using PGN", 1, EGCmdDisplayPGN},
    {"epddsml", "Display SAN move list", 1, EGCmdDisplayMoves},
    {"epddstr", "Display PGN Seven Tag Roster", 1, EGCmdDisplayRoster},
    {"epddtpv", "Display PGN tag pair <tag-name> value", 2, EGCmdDisplayTag},
    {"epdenum", "Enumerate to <depth> from <file1> to <file2>", 4, EGCmdEnumerate},
    {"epdhelp", "Display EPD glue command descriptions", 1, EGCmdHelp},
    {"epdlink", "Slave to Argus at <hostname> and <portnumber>", 3, EGCmdNotImplemented},
    {"epdlpgn", "Load PGN game from <file>", 2, EGCmdNotImplemented},
    {"epdlrec", "Load EPD record from <file> <line-number>", 3, EGCmdLoadRecord},
    {"epdmore", "Display more help for <command>", 2, EGCmdMoreHelp},
    {"epdnoop", "No operation", kAnyArity, nullptr},
    {"epdpfdn", "Normalize EPD data from <file1> to <file2>", 3, EGCmdNormalize},
    {"epdpfdr", "Repair EPD data from <file1> to <file2>", 3, EGCmdRepair},
    {"epdpfga", "Analyze EPD data from <file1> to <file2>", 3, EGCmdAnalyze},
    {"epdpflc", "Locate mating cooks in result <file>", 2, EGCmdLocateCooks},
    {"epdpfop", "Purge EPD <opcode> from <file1> to <file2>", 4, EGCmdPurgeOp},
    {"epdscor", "Score benchmark EPD results from <file>", 2, EGCmdScore},
    {"epdshow", "Show EPD four fields for the current position", 1, EGCmdShow},
    {"epdspgn", "Save PGN game to <file>", 2, EGCmdSavePGN},
    {"epdstpv", "Set PGN tag pair <tag-name> to <value>", 3, EGCmdSetTag},
    {"epdtest", "EPD glue developer testing", 1, EGCmdNotImplemented},
};

// Frees the strings before the array that holds their pointers, then clears the block so that no
// stale pointer remains.
void ReleaseArguments(EGArguments* arguments) {
  for (int i = 0; i < arguments->count; i++) EPDMemoryRelease(arguments->text[i]);
  EPDMemoryRelease(arguments->text);
  arguments->count = 0;
  arguments->text = nullptr;
}

}  // namespace

void EGStartup() {
  printf("EPD Kit revision date: 1996.04.21\n");
  fflush(stdout);
  EGFreeTokens();
  EPDKitStartup();
  // Slots past the last command, 26 to 31, are set to null.
  for (int i = 0; i < kGlueCommandSlots; i++) {
    glue_command_names[i] = i < kGlueCommandCount ? kGlueCommands[i].name : nullptr;
    glue_command_help[i] = i < kGlueCommandCount ? kGlueCommands[i].help : nullptr;
  }
  // Comes after EPDKitStartup, which destroys all games; in the other order glue_game would point
  // to a destroyed one.
  glue_game = EPDNewGame();
}

// The token owns a copy of the text, so the caller keeps its own buffer and must free it. The
// links stay null until the token is appended to a list.
EGToken* EGNewToken(const char* text) {
  EGToken* token = static_cast<EGToken*>(EPDMemoryGrab(sizeof(EGToken)));
  token->token_text = EPDStringGrab(text);
  token->prev = token->next = nullptr;
  return token;
}

void EGFreeTokens() {
  while (token_tail) {
    EGToken* token = token_tail;
    // The unlinking also moves token_tail back, which is what ends the loop, and it has to happen
    // while the token still exists.
    KitListUnlink(token_head, token_tail, token);
    EPDMemoryRelease(token->token_text);
    EPDMemoryRelease(token);
  }
}

// Splits at white space only, without quoting: "epdlrec a.epd 12" gives three tokens, and a file
// name with a blank in it gives two. A null or blank line leaves the list empty.
void EGTokenizeLine(const char* line) {
  EGFreeTokens();
  if (!line) return;
  const char* p = line;
  // The casts below matter because isspace is undefined for negative values, which a plain char
  // may hold for non-ASCII text.
  for (;;) {
    while (*p && isspace(static_cast<unsigned char>(*p))) p++;
    if (!*p) break;
    const char* start = p;
    while (*p && !isspace(static_cast<unsigned char>(*p))) p++;
    const size_t length = static_cast<size_t>(p - start);
    char* text = static_cast<char*>(EPDMemoryGrab(length + 1));
    memcpy(text, start, length);
    text[length] = 0;
    KitListAppend(token_head, token_tail, EGNewToken(text));
    EPDMemoryRelease(text);
  }
}

int EGTokenCount() {
  int count = 0;
  for (const EGToken* token = token_head; token; token = token->next) count++;
  return count;
}

// Walks from the head, so the cost grows with n; a negative n gives null as well.
const char* EGTokenAt(int n) {
  if (n < 0) return nullptr;
  const EGToken* token = token_head;
  for (; token && n > 0; n--) token = token->next;
  return token ? token->token_text : nullptr;
}

int EGCommandIndex(const char* text) {
  if (!text) return -1;
  for (int i = 0; i < kGlueCommandCount; i++)
    if (!strcmp(text, kGlueCommands[i].name)) return i;
  return -1;
}

// The token list is replaced even when the answer is 0.
int EGIsGlueCommand(const char* line) {
  EGTokenizeLine(line);
  return token_head && EGCommandIndex(token_head->token_text) >= 0;
}

int EGCommandDispatch(const char* line) {
  const int index = EGIsGlueCommand(line) ? EGCommandIndex(EGTokenAt(0)) : -1;
  // An empty line ends here too, as it has no first token to look up.
  if (index < 0) {
    EGPrintLine("EG fault: can't locate valid EG command");
    return 0;
  }
  const glue_command& command = kGlueCommands[index];
  // Returns before the arity rule, so epdnoop and epdcert succeed with whatever parameters follow
  // them.
  if (!command.handler) return 1;

  // The handler works on copies: its search may read a line into the token list meanwhile.
  EGArguments arguments;
  // At least 1 here, because the command word was found; text[0] is therefore valid in the fault
  // message below.
  arguments.count = EGTokenCount();
  arguments.text = static_cast<char**>(EPDMemoryGrab(sizeof(char*) * arguments.count));
  for (int i = 0; i < arguments.count; i++) arguments.text[i] = EPDStringGrab(EGTokenAt(i));
  // The arity rule is every handler's first step: a wrong count runs nothing.
  const int result = EGArity(&arguments, command.tokens) && command.handler(&arguments) ? 1 : 0;
  // A wrong count prints two lines: the arity message first, then this one.
  if (!result)
    EGPrintFormat("EG fault: a problem occurred during %s processing\n", arguments.text[0]);
  ReleaseArguments(&arguments);
  return result;
}

void EGPrintText(const char* text) {
  fputs(text ? text : "", stdout);
  fflush(stdout);
}

void EGPrintLine(const char* text) {
  fputs(text ? text : "", stdout);
  fputc('\n', stdout);
  fflush(stdout);
}

void EGPrintBuffer() { EGPrintText(glue_print_buffer); }

void EGPrintFormat(const char* format, ...) {
  va_list args;
  va_start(args, format);
  // The first vsnprintf uses up args, so the second pass for a long text needs its own copy, taken
  // beforehand.
  va_list again;
  va_copy(again, args);
  const int length = vsnprintf(glue_print_buffer, sizeof glue_print_buffer, format, args);
  va_end(args);
  // vsnprintf returns the full length without the terminator: 255 characters still fit the buffer,
  // 256 take the heap path. A negative result, a formatting error, prints nothing.
  if (length >= static_cast<int>(sizeof glue_print_buffer)) {
    char* text = static_cast<char*>(EPDMemoryGrab(static_cast<size_t>(length) + 1));
    vsnprintf(text, static_cast<size_t>(length) + 1, format, again);
    EGPrintText(text);
    EPDMemoryRelease(text);
  } else if (length > 0) {
    EGPrintBuffer();
  }
  va_end(again);
}

// Counts include the command word, so required 3 means two parameters, as the messages say.
int EGArity(const EGArguments* arguments, int required) {
  if (required == kAnyArity || arguments->count == required) return 1;
  switch (required) {
    case 1: EGPrintLine("This command takes no parameters."); break;
    case 2: EGPrintLine("This command takes one parameter."); break;
    case 3: EGPrintLine("This command takes two parameters"); break;
    case 4: EGPrintLine("This command takes three parameters"); break;
    // A count without a message of its own is still refused, silently.
    default: break;
  }
  return 0;
}
