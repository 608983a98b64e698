// Start-up: environment, the command line and tolvin.rc in two passes around InitializeProgram,
// the banner, the new-game defaults and the default personality file; then the main loop.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/engine.h"
#include "epdkit/epdkit.h"
#include "game/game.h"

// Copies a command word or line into command_line, cut to fit.
static void SetCommandLine(const char* text) {
  snprintf(command_line, sizeof(command_line), "%s", text);
}

// One pass over the command-line words: runs those the pass takes.
static void CommandLinePass(int argc, char** argv, search_block* tree, int first_pass) {
  for (int i = 1; i < argc; i++) {
    const char* word = argv[i];
    int has_path = strstr(word, "path") != nullptr;
    int takes = first_pass ? has_path || strstr(word, "log") : !has_path && strcmp(word, "c");
    if (!takes) continue;
    SetCommandLine(word);
    command_from_user = 1;
    if (!Option(tree)) printf("ERROR \"%s\" is unknown command-line option\n", word);
    fflush(stdout);
    RefreshDisplayPosition();
  }
}

// One pass over tolvin.rc: the first takes only the lines holding "path" and reads to the end
// of the file; the second takes the others and also ends when a command (exit) leaves the file.
static void RcFilePass(search_block* tree, int first_pass) {
  char name[kPathSize + 16];
  if (!JoinPath(name, sizeof(name), rc_path, "tolvin.rc")) return;
  FILE* rc = OpenCommandFile(name);
  if (!rc) return;
  SetCommandSourceFile(rc);
  static char line[kLineSize];
  while (CommandSourceIsFile() && ReadInputLine(1, line) == 1) {
    if ((strstr(line, "path") != nullptr) != first_pass) continue;
    SetCommandLine(line);
    command_from_user = 1;
    if (!Option(tree)) printf("ERROR \"%s\" is unknown rc-file option\n", line);
    fflush(stdout);
  }
  ReturnToStandardInput();
}

void ConnectEngineHooks() {
  input_waiting_hook = InputWaiting;
  check_input_hook = CheckInputDuringSearch;
  book_move_hook = SelectBookMove;
  exit_program_hook = ExitProgram;
}

void Main(int argc, char** argv) {
  ConnectEngineHooks();
  ReadPathsFromEnvironment();
  if (getenv("TOLVIN_XBOARD") || (argc > 1 && !strcmp(argv[1], "xboard"))) {
    PrintLog(kDisplayAlways, "feature done=0\n");
    features_announced = 0;
  }
  search_block* block0 = AllocateBlockZero();
  command_source = stdin;

  CommandLinePass(argc, argv, block0, 1);
  RcFilePass(block0, 1);
  InitializeProgram();
  CommandLinePass(argc, argv, block0, 0);
  RefreshDisplayPosition();
  epd_commands_on = 1;
  move_played = 0;
  RcFilePass(block0, 0);

  const int cpus = ShownCpuCount();
  const char* plural = cpus == 1 ? "" : "s";
  PrintLog(kDisplayGeneral, "\nTolvin v%s (%d cpu%s)\n\n", kVersionText, cpus, plural);
  if (server_mode) {
    printf("*whisper Hello from Tolvin v%s! (%d cpu%s)\n", kVersionText, cpus, plural);
    fflush(stdout);
  }
  StartNewGame(1);
  if (FILE* personality = OpenCommandFile("tolvin.cpf")) {
    fclose(personality);
    PrintLog(kDisplayAlways, "using default personality file \"tolvin.cpf\"\n");
    SetCommandLine("personality load tolvin.cpf");
    Option(block0);
  }
  MainLoop(block0);
}

void InitializeProgram() {
  for (int i = 1; i < kSearchBlockSlots; i++) search_blocks[i] = nullptr;
  ResetSmpLocks();
  BuildAllBitboardTables();
  search_block* block0 = search_blocks[0];
  SetupStartPosition(block0);
  ClearRepetitionLists();
  // Files are opened without line-end translation from here on; on this system that is always so.
  glue_pause_hook = GluePause;
  EGStartup();
  block0->move_bounds[1] = block0->move_buffer;
  OpenBookFiles();
  OpenNextLogPair(0);
  AllocateHashTables();
  AllocateSplitBlocks(0);
  ready_threads += 1;
  ClearHashTables();
  BuildKingSafetyTable();
}
