// Rows whose handlers come with later work. Each stub does what its row's policy asks and
// nothing else:
// - Option itself answers 2 (refused) or 3 (stops) for rows so marked while a search runs, so a
//   stub of such a row, like a stub of a row that runs during a search, only returns 1;
// - a row that is no command in some mode returns 0 there (beep, bogus, random, bk).
// Replace a stub by moving its row's handler into the file of its topic.
#include <cstdio>

#include "game/commands.h"

int AnalyzeCommand(search_block*) { return 1; }
int AnnotateCommand(search_block*) { return 1; }
int BenchCommand(search_block*) { return 1; }
int BookwCommand(search_block*) { return 1; }
int BookCommand(search_block*) { return 1; }
int CreateCommand(search_block*) { return 1; }
int ComputerCommand(search_block*) { return 1; }
int DebugCommand(search_block*) { return 1; }
int EditCommand(search_block*) { return 1; }
int EvtestCommand(search_block*) { return 1; }
int FlipCommand(search_block*) { return 1; }
int FlopCommand(search_block*) { return 1; }
int HintCommand(search_block*) { return 1; }
int IcsCommand(search_block*) { return 1; }
int LearnCommand(search_block*) { return 1; }
int ListCommand(search_block*) { return 1; }
int LoadCommand(search_block*) { return 1; }
int ModeCommand(search_block*) { return 1; }
int NameCommand(search_block*) { return 1; }
int PgnCommand(search_block*) { return 1; }
int PingCommand(search_block*) { return 1; }
int ProtoverCommand(search_block*) { return 1; }
int RatingCommand(search_block*) { return 1; }
int ReadCommand(search_block*) { return 1; }
int RejectedCommand(search_block*) { return 1; }
int SavegameCommand(search_block*) { return 1; }
int SaveposCommand(search_block*) { return 1; }
int ShowCommand(search_block*) { return 1; }
int TagsCommand(search_block*) { return 1; }
int TestCommand(search_block*) { return 1; }
// will print the command and return -1
int VariantCommand(search_block*) { return 1; }
int WildCommand(search_block*) { return 1; }
int XboardCommand(search_block*) { return 1; }

// beep, bogus, random: accepted and ignored in xboard mode, no command elsewhere (complete).
int XboardOnlyCommand(search_block*) { return gui_mode; }

// Prints the book reply text in every mode; a command only in xboard mode.
int BkCommand(search_block*) { return gui_mode; }

// EPD Kit glue: no glue command is recognised until the kit answers here (EGIsGlueCommand and
// EGCommandDispatch).
int GlueCommandRecognised(const char*) { return 0; }
int GlueCommandRun(const char*) { return 1; }
