// Console layer: console colours, line input, command files, start-up, paths, the log/game-history
// pair and the end of the program. The print routine and the log it writes, the board diagram,
// the short time text and the tokenizer stand in engine/host.h and engine/words.h, below the
// engine.
#pragma once

#include <cstdint>
#include <cstdio>

#include "engine/host.h"
#include "engine/words.h"

struct position_record;
struct search_block;

// The version text of the banner, the protocol lines and the PGN tags.
constexpr const char* kVersionText = "23.0 KV";

// ---- Console output ------------------------------------------------------------------------

// Console colours: each switches the colour when called (only with ansi_on and a terminal on
// standard output) and returns "". Call them as statements around the text they colour.
const char* ConsoleNormalColors();
const char* ConsoleInverseColors();
extern int ansi_on;  // default 1

// Ends the process after stopping the extra search threads. Main thread only.
[[noreturn]] void ExitProgram(int code);

// ---- Line input ----------------------------------------------------------------------------

// Text read from command_source and not yet taken as lines (NUL-terminated).
extern char pending_input[kLineSize];
// Where lines come from: stdin, the rc file during start-up, or the file of an `input` command.
extern FILE* command_source;

// Appends one read of command_source to pending_input: 1 when text was added, 0 at the end of
// input (a file source is then closed and standard input becomes the source again).
int ReadInputChunk();
// Takes the next line into destination (kLineSize bytes): 1 a line, 0 no complete line yet
// (polling only), -1 the end of input (in both modes: a caller polling from a search must stop
// it and run "end" rather than poll a closed input again). A last line without a line feed is
// returned as a line at the end of its source; a line longer than the buffer is cut.
int ReadInputLine(int blocking, char* destination);
// Non-zero when a line, or input for ReadInputChunk, waits; never blocks.
int InputWaiting();
// Empties pending_input.
void DiscardPendingInput();
// Makes an opened file the command source. A file source it replaces is closed and its unread
// text dropped; unread text of standard input is kept and read again when the file is left.
void SetCommandSourceFile(FILE* file);
// Leaves a file source (closed, its unread text dropped) and returns to standard input with
// what standard input had left unread. Nothing happens when standard input is the source.
void ReturnToStandardInput();
int CommandSourceIsFile();
// A test suite's own lines must not close or read the file that started it: the current source
// is set aside (a file stays open with its unread text) and standard input becomes the source;
// the restore closes any file source opened meanwhile and puts the set-aside source back. One
// at a time (the outermost suite sets it aside).
void SetCommandSourceAside();
void RestoreCommandSource();

// 0: lines come from an input file, standard input is redirected outside xboard and chess-server
// mode, or batch mode is on, so no search can see input while it runs (and the engine must not
// ponder).
int InputCanBePolled();
// Opens a file of command lines for reading; NULL when it cannot be opened or is a directory.
FILE* OpenCommandFile(const char* name);

// ---- Start-up, paths, log files ------------------------------------------------------------

constexpr int kPathSize = 128;  // directory texts hold at most 127 characters
extern char book_path[kPathSize];
extern char log_path[kPathSize];
extern char tb_path[kPathSize];
extern char rc_path[kPathSize];
// TOLVIN_BOOK_PATH, TOLVIN_LOG_PATH, TOLVIN_TB_PATH, TOLVIN_RC_PATH into the four paths.
void ReadPathsFromEnvironment();

extern int log_number;          // number of the next log/game pair; 0 until one is chosen
// move_record_file, the open game.NNN, stands in engine/host.h: the EPD Kit reads it.

// Program entry: start-up, then the main loop; never returns.
[[noreturn]] void Main(int argc, char** argv);
// Points the engine's hooks (engine/host.h) at the program's input polling, book probe and
// exit; the first thing Main does.
void ConnectEngineHooks();
void InitializeProgram();
int NextLogNumber();
// Opens the next log/game pair in log_path as log_stream and move_record_file and closes the
// pair open before; with keep_game_record (log on) the slots of the game so far are copied into
// the new game file. A file that cannot be created is reported (its name and the reason) and the
// program goes on without it: without a log, and without a game record (move_record_file NULL),
// except that with keep_game_record the game record stays in the file open before.
void OpenNextLogPair(int keep_game_record);
// The name of the file the game record goes to, for messages; empty when there is none.
const char* GameRecordName();
// Joins a directory and a file name with "/" into out; 0 (and out emptied) when it does not fit.
int JoinPath(char* out, int size, const char* directory, const char* name);

// ---- Commands ------------------------------------------------------------------------------

int ExitCommand(search_block* tree);
int HelpCommand(search_block* tree);
int InputCommand(search_block* tree);
int LogCommand(search_block* tree);
int PathCommand(search_block* tree);  // logpath, bookpath, tbpath
