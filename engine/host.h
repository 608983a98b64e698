// What the engine needs from the program around it: the print routine and its log, the hooks
// the program sets at start-up (input polling during a search, the book probe at the root, the
// end of the program), and the game, protocol, output and clock settings the search reads.
//
// Thread contract: the program writes these settings on the main thread, also while a search
// runs (a command typed during a search runs on thread 0 through the input polling, and a move
// typed while pondering changes the search state), and any search thread may read them at the
// same moment. So each is a shared_setting (engine/shared_setting.h): every access is one
// relaxed atomic access of the whole value, and only the main thread writes. The hooks are set
// once at start-up, before any helper thread runs. The log is replaced under a lock.
#pragma once

#include <cstdint>
#include <cstdio>

#include "engine/shared_setting.h"

struct position_record;
struct search_block;

// ---- Print routine and log -----------------------------------------------------------------

// Message levels of the print routine: the bits of display_mask, named as the display command
// names them. A message of level kDisplayAlways is printed whatever the mask.
enum : int32_t {
  kDisplayTime = 0x001,        // time used for the moves played
  kDisplayChanges = 0x002,     // the variation each time it changes
  kDisplayVariation = 0x004,   // the variation at the end of each iteration
  kDisplayStats = 0x008,       // statistics at the end of each search
  kDisplayExtStats = 0x010,    // extended statistics at the end of each search
  kDisplayMoves = 0x020,       // ply-1 moves as they are searched
  kDisplayMoveNumbers = 0x040, // move numbers in variations
  kDisplayGeneral = 0x080,     // informational messages
  kDisplayNodes = 0x100,       // ply-1 node counts after each iteration
  kDisplayPly1 = 0x200,        // ply-1 moves and their evaluations
  kDisplayAll = 0xfff,         // every bit of the mask
  kDisplayAlways = kDisplayAll,
  kDisplayDefault = 0xcff,     // the mask at start-up
};

// Print routine: formatted output to standard output when level meets display_mask (standard
// output is flushed either way), and the same text appended to the open log, whatever the level.
// Any thread.
void PrintLog(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
extern shared_setting<int32_t> display_mask;  // message kinds printed on standard output
// The open log.NNN, or NULL. The main thread may use it directly and changes it only through
// SwapLogStream while a search may run; any other thread writes it only through PrintLog.
extern FILE* log_stream;
// Main thread: makes stream the log and returns the log it replaces, which no thread writes any
// more once this returns (PrintLog writes the log under the same lock).
FILE* SwapLogStream(FILE* stream);

// "%u:%02u" from one minute on, else "%.2f" seconds; one buffer per thread.
const char* ShortTimeToText(uint32_t centiseconds);

// ASCII board diagram of a position, given as a copy.
void PrintBoard(FILE* stream, position_record position);

// ---- Hooks the program sets at start-up ----------------------------------------------------
// Until they are set, no input waits, no position has a book move and the end of the program
// ends the helper threads and the process.

// Non-zero when input waits; called on thread 0 during a search.
extern int (*input_waiting_hook)();
// Runs the input that waits, on thread 0 inside a search at ply.
extern void (*check_input_hook)(int ply);
// The book move of the side to move (left as the line variations[1]): 1, else 0.
extern int (*book_move_hook)(search_block* tree, int wtm, int root_list_prepared);
// Ends the program with code; does not return.
extern void (*exit_program_hook)(int code);
// Ends the program through exit_program_hook. Main thread only.
[[noreturn]] void EndProgram(int code);

// ---- Game and protocol state the search reads ----------------------------------------------

extern shared_setting<int> searching_own_move;  // the engine thinks on its own move
extern shared_setting<int> searching_ponder;    // the engine ponders on the opponent's time
// The short search that picks a move to ponder runs.
extern shared_setting<int> searching_for_ponder_move;
extern shared_setting<int> game_move_number;  // from 1; grows when Black's move is played
// Opponent moves the engine predicted (and pondered) this game.
extern shared_setting<int> predicted_count;
extern shared_setting<int> force_mode;      // moves are recorded, the engine does not search
extern shared_setting<int> game_finished;   // the game is over
extern shared_setting<int> quit_requested;  // `end` or `quit` was given
// Why input stopped a search: 1 the predicted move, 2 other.
extern shared_setting<int> interrupt_kind;
extern shared_setting<int32_t> last_opponent_move;  // the opponent's last move (a packed_move)
extern shared_setting<int> analysis_mode;         // analyze mode runs
extern shared_setting<int> annotating;            // the annotate command runs
extern shared_setting<int> book_search_active;    // the search runs over the book moves only
extern shared_setting<int> server_mode;           // chess-server mode
extern shared_setting<int> tournament_mode;       // 1: "mode tournament"
extern shared_setting<int> opponent_is_computer;  // set by "computer" and the C list
// The open game-history file game.NNN ("%9s\n" per half-move), or NULL: the program opens and
// writes it on the main thread; the EPD Kit beside the program reads it, so it stands below both.
extern FILE* move_record_file;

// ---- Output switches the search reads ------------------------------------------------------

extern shared_setting<int> post_on;  // xboard thinking lines
// Chess-server output: low four bits 0-6, 16 whisper not kibitz.
extern shared_setting<int> kibitz_level;
extern shared_setting<int> kibitz_channel;  // "tell" this channel when not 0
constexpr int kChannelTitleSize = 32;
// At most 31 characters, read with LoadSettingText.
extern shared_setting<char> channel_title[kChannelTitleSize];
extern shared_setting<int> line_length;  // width that variation lines are wrapped to
// Nodes a search passes before lines and status are printed.
extern shared_setting<int32_t> noise_level;

// ---- Engine settings the search reads ------------------------------------------------------

extern shared_setting<int> ponder_enabled;  // think on the opponent's time
// Extra threads end after a search when pondering is off.
extern shared_setting<int> smpnice_on;
extern shared_setting<int> swindle_on;   // try to win drawn tablebase positions
extern shared_setting<int> trace_depth;  // "trace": a banner at every iteration when not 0

// ---- Clocks and time control the time allocation reads -------------------------------------
// Times in centiseconds; per-side pairs are [Black, White].

extern shared_setting<int32_t> clock_left[2];
extern shared_setting<int32_t> moves_to_control[2];
extern shared_setting<int32_t> control_moves, control_time;
extern shared_setting<int32_t> second_control_moves, second_control_time;
extern shared_setting<int32_t> clock_increment;
// 0 repeating controls, 1 sudden death, 2 a control then sudden death.
extern shared_setting<int32_t> time_control_kind;
extern shared_setting<int32_t> operator_reserve;  // kept back per move still to make
// The surplus above which the time per move may double.
extern shared_setting<int32_t> time_surplus;
extern shared_setting<int32_t> usage_percent;     // -50..50
// Extra time after leaving the book.
extern shared_setting<int32_t> timebook_factor, timebook_span;
extern shared_setting<int32_t> fixed_move_time;  // "st"; 0 none
