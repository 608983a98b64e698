// Game control: print routine and log, input, command interpreter, start-up, game loop, tools.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>

struct position_record;
struct search_block;

// The version text of the banner, the protocol lines and the PGN tags.
constexpr const char* kVersionText = "23.0 KV";

// ---- Console output and log ----------------------------------------------------------------

// Print routine: formatted output to standard output when level meets display_mask (standard
// output is flushed either way), and the same text appended to the open log, whatever the level.
void PrintLog(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
extern int32_t display_mask;  // message kinds printed on standard output; default 0xcff
extern FILE* log_stream;      // the open log.NNN, or NULL

// Console colours: each switches the colour when called (only with ansi_on and a terminal on
// standard output) and returns "". Call them as statements around the text they colour.
const char* ConsoleNormalColors();
const char* ConsoleInverseColors();
extern int ansi_on;  // default 1

// "%u:%02u" from one minute on, else "%.2f" seconds; one static buffer.
const char* ShortTimeToText(uint32_t centiseconds);

// ASCII board diagram of a position, given as a copy.
void PrintBoard(FILE* stream, position_record position);

// Ends the process after stopping the extra search threads. Main thread only.
[[noreturn]] void ExitProgram(int code);

// ---- Line input ----------------------------------------------------------------------------

constexpr int kLineSize = 4096;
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
// Opens a file of command lines for reading; NULL when it cannot be opened or is a directory.
FILE* OpenCommandFile(const char* name);

// ---- Command interpreter -------------------------------------------------------------------

// Tokenizer: at most 512 words of up to 127 characters each (longer words are cut).
constexpr int kMaxWords = 512;
constexpr int kWordSize = 128;
extern char* words[kMaxWords];
extern int word_count;
int SplitIntoWords(const char* line, char** words, const char* delimiters);

// 1 when word equals keyword or is a non-empty leading part of it.
int KeywordMatches(const char* keyword, const char* word);

extern char command_line[kLineSize];  // the line Option executes, filled by the caller
extern int epd_commands_on;           // EPD Kit glue commands recognised (set late in start-up)
// Set by a caller just before Option when command_line came straight from the user: typed at
// the console, a command-line word, a line of tolvin.rc or of an `input` file. Option takes and
// clears it; only such lines may run a "!" shell escape.
extern int command_from_user;

// The command interpreter: 0 not a command, 1 done, 2 refused during a search, 3 stop the
// search first, -1 the program is to move now.
int Option(search_block* tree);

// A search runs: searching_own_move or searching_ponder.
int SearchRunning();

// ---- Start-up, paths, log files ------------------------------------------------------------

constexpr int kPathSize = 128;  // directory texts hold at most 127 characters
extern char book_path[kPathSize];
extern char log_path[kPathSize];
extern char tb_path[kPathSize];
extern char rc_path[kPathSize];
// TOLVIN_BOOK_PATH, TOLVIN_LOG_PATH, TOLVIN_TB_PATH, TOLVIN_RC_PATH into the four paths.
void ReadPathsFromEnvironment();

extern int log_number;          // number of the next log/game pair; 0 until one is chosen
extern FILE* move_record_file;  // the open game.NNN, or NULL

// Program entry: start-up, then the main loop; never returns.
[[noreturn]] void Main(int argc, char** argv);
void InitializeProgram();
int NextLogNumber();
// Opens the next log/game pair in log_path as log_stream and move_record_file and closes the
// pair open before; with keep_game_record the slots of the game so far are copied into the new
// game file. A game file that cannot be created ends the program (code 1).
void OpenNextLogPair(int keep_game_record);
// Joins a directory and a file name with "/" into out; 0 (and out emptied) when it does not fit.
int JoinPath(char* out, int size, const char* directory, const char* name);

// The main loop: reads lines, runs commands and (later) plays the game. Never returns.
[[noreturn]] void MainLoop(search_block* tree);

// ---- Game and protocol state read by the frame ---------------------------------------------

extern int searching_own_move;  // the engine thinks on its own move
extern int searching_ponder;    // the engine ponders on the opponent's time
extern int new_game_pending;    // `new` asked for a new game
extern int game_move_number;    // from 1; grows when Black's move is played
extern int move_played;         // a move was written to the game-history file
extern int quit_requested;      // `end` or `quit` was given
extern int gui_mode;            // xboard mode
extern int server_mode;         // chess-server mode
extern int features_announced;  // "feature done=1" has been sent
extern int batch_mode;          // no input polling during a search
extern int analysis_mode;       // analyze mode runs
extern int searching_for_ponder_move;  // the short search that picks a move to ponder runs
extern int predicted_count;     // opponent moves the engine predicted (and pondered) this game
extern int book_search_active;  // the search runs over the book moves only
extern int annotating;          // the annotate command runs
extern int force_mode;          // moves are recorded, the engine does not search
extern int game_finished;       // the game is over
extern int interrupt_kind;      // why input stopped a search: 1 the predicted move, 2 other
extern int32_t last_opponent_move;  // the opponent's last move (a packed_move)

// The book move of the side to move in tree, left as the line variations[1]: 1, else 0.
// root_list_prepared: the caller has built root_list already.
int SelectBookMove(search_block* tree, int wtm, int root_list_prepared);
// Called on thread 0 from inside a search when input waits: runs what was typed and sets
// search_abort and interrupt_kind as the line asks.
void CheckInputDuringSearch(int ply);
extern int tournament_mode;       // 1: "mode tournament"
extern int opponent_is_computer;  // set by "computer" and the C list

// ---- Output switches -----------------------------------------------------------------------

extern int post_on;            // xboard thinking lines
extern int kibitz_level;       // chess-server output: low four bits 0-6, 16 whisper not kibitz
extern int kibitz_channel;     // "tell" this channel when not 0
constexpr int kChannelTitleSize = 32;
extern char channel_title[kChannelTitleSize];  // at most 31 characters
extern int line_length;        // width that variation lines are wrapped to
extern int32_t noise_level;    // nodes a search passes before lines and status are printed

// ---- Clock, time control and engine settings -------------------------------------------------
// Times in centiseconds; per-side pairs are [Black, White]. The clocks and the fixed time per
// move may be set by commands while a search checks them on another thread.

extern std::atomic<int32_t> clock_left[2];
extern int32_t moves_to_control[2];
extern int32_t control_moves, control_time;
extern int32_t second_control_moves, second_control_time;
extern int32_t clock_increment;
extern int32_t time_control_kind;  // 0 repeating controls, 1 sudden death, 2 control then s.d.
extern int32_t operator_reserve;   // kept back per move still to make
extern int32_t time_surplus;       // surplus above which the time per move may double
extern int32_t usage_percent;      // -50..50
extern int32_t timebook_factor, timebook_span;  // extra time after leaving the book
extern std::atomic<int32_t> fixed_move_time;    // "st"; 0 none
extern int ponder_enabled;         // think on the opponent's time
extern int smpnice_on;             // extra threads end after a search when pondering is off
extern int swindle_on;             // try to win drawn tablebase positions
extern int trace_depth;            // "trace": a banner at every iteration when not 0

// ---- Benchmark ---------------------------------------------------------------------------

struct benchmark_position {
  const char* placement;
  const char* side;      // "w" or "b"
  const char* castling;  // NULL: no castling field
  int depth;             // search depth before the offset
};
constexpr int kBenchmarkPositions = 6;
extern const benchmark_position benchmark_positions[kBenchmarkPositions];
// Searches every built-in position in block 0 to its depth plus offset, each from cleared hash
// tables as a search on the engine's own time, and adds the nodes searched and the centiseconds
// taken. The caller sets the time per move (a fixed time long enough not to cut the searches)
// and the display mask; the last position stays set up.
void SearchBenchmarkPositions(int offset, uint64_t* nodes, int64_t* centiseconds);

// Engine state that start-up and the frame read (owned by the engine core).
extern int side_to_move;  // 1 White, 0 Black
