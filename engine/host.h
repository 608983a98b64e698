// What the engine needs from the program around it: the print routine and its log, the hooks
// the program sets at start-up (input polling during a search, the book probe at the root, the
// end of the program), and the game, protocol, output and clock settings the search reads. The
// program writes these settings; the engine only reads them.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>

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
void PrintLog(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
extern int32_t display_mask;  // message kinds printed on standard output; default 0xcff
extern FILE* log_stream;      // the open log.NNN, or NULL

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

extern int searching_own_move;  // the engine thinks on its own move
extern int searching_ponder;    // the engine ponders on the opponent's time
extern int searching_for_ponder_move;  // the short search that picks a move to ponder runs
extern int game_move_number;    // from 1; grows when Black's move is played
extern int predicted_count;     // opponent moves the engine predicted (and pondered) this game
extern int force_mode;          // moves are recorded, the engine does not search
extern int game_finished;       // the game is over
extern int quit_requested;      // `end` or `quit` was given
extern int interrupt_kind;      // why input stopped a search: 1 the predicted move, 2 other
extern int32_t last_opponent_move;  // the opponent's last move (a packed_move)
extern int analysis_mode;       // analyze mode runs
extern int annotating;          // the annotate command runs
extern int book_search_active;  // the search runs over the book moves only
extern int server_mode;         // chess-server mode
extern int tournament_mode;       // 1: "mode tournament"
extern int opponent_is_computer;  // set by "computer" and the C list
// The open game-history file game.NNN ("%9s\n" per half-move), or NULL: the program opens and
// writes it; the EPD Kit beside the program reads it, so it stands below both.
extern FILE* move_record_file;

// ---- Output switches the search reads ------------------------------------------------------

extern int post_on;            // xboard thinking lines
extern int kibitz_level;       // chess-server output: low four bits 0-6, 16 whisper not kibitz
extern int kibitz_channel;     // "tell" this channel when not 0
constexpr int kChannelTitleSize = 32;
extern char channel_title[kChannelTitleSize];  // at most 31 characters
extern int line_length;        // width that variation lines are wrapped to
extern int32_t noise_level;    // nodes a search passes before lines and status are printed

// ---- Engine settings the search reads ------------------------------------------------------

extern int ponder_enabled;  // think on the opponent's time
extern int smpnice_on;      // extra threads end after a search when pondering is off
extern int swindle_on;      // try to win drawn tablebase positions
extern int trace_depth;     // "trace": a banner at every iteration when not 0

// ---- Clocks and time control the time allocation reads -------------------------------------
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
