// The interactive glue commands: help, the position and move display, the PGN tags and the PGN
// output of the engine's game, and the commands that are not implemented.
#include <cstdio>
#include <cstring>

#include "epdkit/engine_transfer.h"
#include "epdkit/glue.h"
#include "epdkit/kit_host.h"
#include "epdkit/kit_memory.h"
#include "epdkit/kit_movegen.h"
#include "epdkit/legality.h"
#include "epdkit/pgn_game.h"
#include "epdkit/san.h"

namespace {

// By command index.
struct more_help {
  const char* title;
  const char* paragraph;  // lines of at most about 60 columns
};

// Indexed by EGCommandIndex, so the entries must stand in the order of the command table in
// glue.cpp; a swapped pair would show the help of the wrong command. Each paragraph lacks a final
// line end because EGPrintLine adds it.
const more_help kMoreHelp[kGlueCommandCount] = {
    {"epdapgn: Append the game to a PGN file",
     "This command appends the current game to the named file,\n"
     "written in PGN.  It takes one parameter: the file name."},
    {"epdbfix: Fix an EPD file for import into Bookup",
     "This command takes two EPD file names.  The second file is\n"
     "made from the analysis data of the first: only the ce and\n"
     "pv operations of each record are kept, ready for import\n"
     "into the Bookup program."},
    {"epdcert: Try to display a certain evaluation",
     "This command takes no parameters.  The current position is\n"
     "checked for legality, and an absolute certain evaluation\n"
     "is tried: mates, stalemates, draws by insufficient\n"
     "material, mate-in-one positions, and with few men a single\n"
     "look-up in an external tablebase file in the TB\n"
     "subdirectory of the working directory."},
    {"epdcics: Slave to an Internet Chess Server",
     "This command makes the host program follow an Internet\n"
     "Chess Server until it is told to leave slave mode or is\n"
     "interrupted.  It takes two parameters: the server's machine\n"
     "name and its port number."},
    {"epdcomm: Slave to the Duplex referee program",
     "This command slaves the host program to the referee program\n"
     "Duplex, started beforehand, until it is told to end or is\n"
     "interrupted.  Duplex plays automatic games between two host\n"
     "programs on one system over named pipes.  The one\n"
     "parameter is the base name of the pipe pair: the output\n"
     "pipe is the base name plus \".pc0\", the input pipe the base\n"
     "name plus \".pc1\" (Duplex creates and removes them).  Duplex\n"
     "itself takes the two base names and the number of games."},
    {"epddpgn: Display the game using PGN",
     "This command displays the current game in PGN.  It takes\n"
     "no parameters."},
    {"epddsml: Display SAN move list",
     "This command displays the ASCII-sorted list of the moves\n"
     "available in the current position, in SAN, and their\n"
     "count.  It takes no parameters."},
    {"epddstr: Display the PGN Seven Tag Roster",
     "This command displays the seven tag pairs of the current\n"
     "game: Event, Site, Date, Round, White, Black and Result.\n"
     "It takes no parameters."},
    {"epddtpv: Display a PGN tag pair value",
     "This command displays the value of one of the seven tag\n"
     "pairs.  It takes one parameter: the tag name."},
    {"epdenum: Enumerate positions in an EPD file",
     "This command takes three parameters: a non-negative ply\n"
     "depth, an input EPD file and a result EPD file.  The move\n"
     "sequences of that length are counted from each position;\n"
     "the result file holds each record with its acd, acn and\n"
     "acs operations, and the grand total is printed."},
    {"epdhelp: Display available epdglue commands",
     "This command lists all the glue commands with one line for\n"
     "each.  It takes no parameters; epdmore gives the details\n"
     "of one command."},
    {"epdlink: Slave to the Argus moderator program",
     "This command slaves the host program to the Argus\n"
     "tournament referee, which supervises whole tournaments.\n"
     "It takes two parameters: the referee's machine name and\n"
     "its port number."},
    {"epdlpgn: Load the game from a PGN file",
     "This command loads the first game of a PGN file.  It takes\n"
     "one parameter: the file name."},
    {"epdlrec: Load a selected EPD record from a file",
     "This command loads the EPD record with the given line\n"
     "number from a file as the host program's current position.\n"
     "It takes two parameters: the file name and the line\n"
     "number.  It is meant for picking the Nth record of a\n"
     "benchmark file."},
    {"epdmore: Display detailed help for a given command",
     "This command takes one parameter, the name of a glue\n"
     "command, and shows a paragraph of help about it."},
    {"epdnoop: No operation",
     "This command does nothing.  It is there for development."},
    {"epdpfdn:  Process file: data normalization",
     "This command takes the names of an input and an output EPD\n"
     "file.  The output holds the canonical form of each input\n"
     "record."},
    {"epdpfdr:  Process file: data repair",
     "This command takes the names of an input and an output EPD\n"
     "file.  The move data of the am, bm, pm, pv, sm and sv\n"
     "operations of each record is mapped to SAN."},
    {"epdpfga:  Process file: general analysis",
     "This command takes the names of an input and an output EPD\n"
     "file.  Each position is analysed by the host program and\n"
     "the analysis is written in the acd, acn, acs, ce and pv\n"
     "operations of its record."},
    {"epdpflc:  Process file: locate cooks",
     "This command takes one EPD file.  A record whose ce shows\n"
     "a forced mate and whose result move is not among its bm\n"
     "moves is reported as a cook."},
    {"epdpfop:  Process file: operation purge",
     "This command takes three parameters: the opcode to purge,\n"
     "the input EPD file and the output EPD file.  Each record is\n"
     "written without that operation."},
    {"epdscor:  Score EPD analysis file",
     "This command takes one parameter: an EPD file holding\n"
     "analysis results.  A brief statistical report is shown."},
    {"epdshow:  Show EPD four fields for the current position",
     "This command displays the four EPD data fields of the\n"
     "current position.  It takes no parameters."},
    {"epdspgn: Save the game to a PGN file",
     "This command saves the current game in PGN.  It takes one\n"
     "parameter: the file name.  An existing file is\n"
     "overwritten."},
    {"epdstpv: Set a PGN tag pair value",
     "This command sets one of the seven tag pairs.  It takes two\n"
     "parameters: the tag name and the value.  Underscores in\n"
     "the value become blanks."},
    {"epdtest:  Developer testing",
     "This command takes no parameters.  It is there for\n"
     "developer testing."},
};

// The engine's game in PGN written to a file opened with mode: 1 done, 0 no text or no file.
int WritePGNFile(const char* name, const char* mode) {
  // The text is built before the file is opened. When the game can't be replayed, an existing file
  // is thus left as it was, even in "w" mode, which empties a file on opening.
  char* text = EGGameToPGN();
  if (!text) return 0;
  FILE* file = fopen(name, mode);
  int done = 0;
  if (file) {
    // fputs reports failure by a negative value, and other results count as success.
    done = fputs(text, file) >= 0;
    // fclose stands first in the condition so that the file is closed even after a failed write.
    // Its own result counts too, since buffered text may reach the disk only now and fail there.
    done = fclose(file) == 0 && done;
  }
  // The text belongs to this function and is released whether or not the file could be opened.
  EPDMemoryRelease(text);
  return done;
}

// The answer to a tag name that is none of the seven.
void PrintTagNames() {
  // The names follow on one line, each with three blanks before it, and the line end comes after
  // the last.
  EGPrintLine("Unknown tag name; available tag names are:");
  for (int i = 0; i < kTagCount; i++) {
    EGPrintText("   ");
    EGPrintText(EPDTagName(i));
  }
  EGPrintText("\n");
}

}  // namespace

// Mode "a" keeps what the file holds and writes the game after it. Reading text[1] needs no test,
// because the dispatcher has already required two tokens.
int EGCmdAppendPGN(const EGArguments* arguments) { return WritePGNFile(arguments->text[1], "a"); }

int EGCmdSavePGN(const EGArguments* arguments) { return WritePGNFile(arguments->text[1], "w"); }

// A null text means that the engine's game could not be replayed from its history file; the 0
// returned then makes the dispatcher print its fault line. Otherwise the caller owns the text and
// releases it.
int EGCmdDisplayPGN(const EGArguments*) {
  char* text = EGGameToPGN();
  if (!text) return 0;
  EGPrintText(text);
  EPDMemoryRelease(text);
  return 1;
}

// Lists the moves of the current position in SAN order, wrapped to lines of at most 79 characters.
// It overwrites the kit's position and current frame on the way, so a caller can't rely on either
// afterwards.
int EGCmdDisplayMoves(const EGArguments*) {
  // Has to precede EPDGenerate, which works on the kit's own board and not on the engine's.
  EGRootToKit();
  EPDGenerate();
  const int count = EPDLegalMoveCount();
  if (count == 0) EGPrintLine("No moves are available.");
  else if (count == 1) EGPrintLine("There is 1 move available.");
  else EGPrintFormat("There are %hd moves available.\n", static_cast<short>(count));
  // Sorts the frame in place, so the loop below can simply walk from first_move; the count taken
  // earlier still holds.
  EPDSortMovesBySAN();
  int column = 0;
  for (int i = 0; i < count; i++) {
    char text[kSANSize];
    EPDSANEncode(current_frame.first_move + i, text);
    const int length = static_cast<int>(strlen(text));
    // The 1 is the blank before the move. At column 75, "Nf3" gives 79 and stays on the line,
    // while "Nbd2" gives 80 and starts a new one, without a leading blank, so that column becomes
    // 4.
    if (column + length + 1 < 80) {
      EGPrintText(" ");
      column += length + 1;
    } else {
      EGPrintText("\n");
      column = length;
    }
    EGPrintText(text);
  }
  // With no moves the column is still 0, and no empty line is printed after the message.
  if (column > 0) EGPrintText("\n");
  return 1;
}

// Reads glue_game, so EGStartup must have run; the tag text is a heap string released here.
int EGCmdDisplayRoster(const EGArguments*) {
  char* text = EPDTagPairsText(glue_game);
  EGPrintText(text);
  EPDMemoryRelease(text);
  return 1;
}

int EGCmdDisplayTag(const EGArguments* arguments) {
  const int index = EPDTagIndex(arguments->text[1]);
  // The names are printed as a hint, and the 0 makes the dispatcher add its fault line after them.
  if (index < 0) {
    PrintTagNames();
    return 0;
  }
  // Printed in the form of a PGN tag pair, so the parameter Round with the value 3 gives [Round
  // "3"].
  EGPrintFormat("[%s \"%s\"]\n", EPDTagName(index), EPDGameTag(glue_game, index));
  return 1;
}

// Changes the tags of glue_game, which EGGameToPGN copies into each game text it builds; a tag set
// here therefore shows up in later epddpgn, epdspgn and epdapgn output.
int EGCmdSetTag(const EGArguments* arguments) {
  const int index = EPDTagIndex(arguments->text[1]);
  if (index < 0) {
    PrintTagNames();
    return 0;
  }
  // The arguments are read-only for a handler, so the underscores are replaced in a copy. They are
  // needed because the tokenizer splits at blanks: "New_York" arrives as one token and is stored
  // as "New York". An underscore itself can't be entered this way.
  char* value = EPDStringGrab(arguments->text[2]);
  for (char* c = value; *c; c++)
    if (*c == '_') *c = ' ';
  EPDSetGameTag(glue_game, index, value);
  EPDMemoryRelease(value);
  return 1;
}

// Shows the commands in pages of ten; the 26 commands make pages of 10, 10 and 6, with a pause
// after the first two. It reads the arrays filled by EGStartup.
int EGCmdHelp(const EGArguments*) {
  // The command's own line, with its line end, has been read already: the first read of the
  // pause is not needed here.
  for (int first = 0; first < kGlueCommandCount; first += 10) {
    EGPrintLine("Available EPD glue command list");
    EGPrintLine("-------------------------------");
    // Cuts the last page short: from 20 the page would run to 30, past the 26 filled entries,
    // whose followers are null.
    const int last = first + 10 < kGlueCommandCount ? first + 10 : kGlueCommandCount;
    for (int i = first; i < last; i++)
      EGPrintFormat("%s: %s\n", glue_command_names[i], glue_command_help[i]);
    if (last < kGlueCommandCount) {
      EGPrintLine("");
      EGPrintLine("Press <return> for more command help");
      // Without a hook the pages follow one another with no wait.
      if (glue_pause_hook) glue_pause_hook();
      EGPrintLine("");
    }
  }
  return 1;
}

int EGCmdMoreHelp(const EGArguments* arguments) {
  // The name must match exactly, in lower case and without abbreviation. The index found in the
  // command table then selects the entry of kMoreHelp.
  const int index = EGCommandIndex(arguments->text[1]);
  if (index < 0) {
    EGPrintFormat("Unknown command: %s\n", arguments->text[1]);
    return 0;
  }
  EGPrintLine(kMoreHelp[index].title);
  EGPrintLine("");
  EGPrintLine(kMoreHelp[index].paragraph);
  return 1;
}

// Takes the engine's position over into the kit before asking for the text, since
// EPDKitPositionText describes the kit's position. The text is a heap string and is released after
// printing.
int EGCmdShow(const EGArguments*) {
  EGRootToKit();
  char* text = EPDKitPositionText();
  EGPrintFormat("%s\n", text);
  EPDMemoryRelease(text);
  return 1;
}

// Returns 0, so the dispatcher's fault line follows the message. The arity rule comes earlier:
// epdcics with one parameter gets the message about the parameter count instead of this one.
int EGCmdNotImplemented(const EGArguments*) {
  EGPrintLine("This command is not yet implemented.");
  return 0;
}
