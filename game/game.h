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

// The main loop: waits for the opponent while pondering, reads a line, runs it as a command or
// plays it as the opponent's move, then searches and plays the engine's reply. Never returns.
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

// ---- Game loop ------------------------------------------------------------------------------

// The game position as the loop last saw it (what `display` shows, also during a search).
extern position_record display_position;
void RefreshDisplayPosition();
extern int root_side;              // the side the engine searched for last
extern int32_t last_move_value;    // value of the search that produced the engine's last move
extern int draw_offer_pending;     // the opponent offered a draw; answered after the next search
// Clock readings of the loop (centiseconds): head of the pass, the line handed to Option, and
// the time the opponent and the engine used for their last moves.
extern int32_t wait_start_time, command_time, opponent_time_used, own_time_used;
// A line read during the engine's own search asked to stop it (Option result 3): the line in
// command_line runs again once the search has stopped, and the engine does not play the move of
// the stopped search.
extern int rerun_after_search;
// The draws to claim on block 0's position at ply, just after mover's move (the opponent's move,
// or with after_my_move the engine's reply): printed as claims, and a fifty-move or repetition
// claim sets *value to the draw score. In xboard mode the result lines are appended to results
// (size bytes) to be printed later, or printed at once when results is NULL.
void ClaimDraws(search_block* tree, int ply, int mover, int after_my_move, int* value,
                char* results, int size);
// 0: lines come from an input file, standard input is redirected outside xboard and chess-server
// mode, or batch mode is on, so no search can see input while it runs (and the engine must not
// ponder).
int InputCanBePolled();

// ---- New game, game end, game record -------------------------------------------------------

// With 1 only saves the settings restored at every new game (start-up); with 0 starts a new game.
void StartNewGame(int save_defaults);
// After each engine search (value from the engine's side): counts towards resigning and offering
// a draw, and resigns or offers one.
void ConsiderResignOrDraw(search_block* tree, int value);
// For side to move on block 0: 0 a legal move exists, 1 stalemate, 2 checkmate.
int GameOverState(int side);
extern int resign_threshold;  // pawns; 0 never resigns
extern int resign_count, draw_count;
extern int draw_offers_on, draw_accepts_on;
extern int resign_counter, draw_counter;  // consecutive losing and drawn searches
extern int draw_offered;                  // the engine offered a draw after its last search

// game.NNN: one 10-byte slot ("%9s\n") per half-move, slot 2 x (move number - 1), + 1 for Black.
constexpr int kMoveRecordSize = 10;
constexpr int kMoveTextSize = 16;  // a slot's word read back, with room to spare
long MoveRecordSlot(int move_number, int wtm);
// Writes text (at most 9 characters) into a slot; nothing without a game file.
void WriteMoveRecord(long slot, const char* text);
// Reads the word of a slot into text (kMoveTextSize bytes): 1, or 0 when it cannot be read.
int ReadMoveRecord(long slot, char* text);
// A change of side without a move ("pass"), or the taking back of the pass just before.
void RecordPassMove();
// Sets game_move_number from a command word; refuses a number below 1. 1 when set.
int SetMoveNumber(const char* text);

// PGN tag values of the game (Event, Site, Date, Round, White, Black, Result).
enum { kTagEvent, kTagSite, kTagDate, kTagRound, kTagWhite, kTagBlack, kTagResult, kPgnTags };
constexpr int kPgnTagSize = 128;
extern char pgn_tags[kPgnTags][kPgnTagSize];
void SetPgnTag(int tag, const char* value);  // cut to 127 characters

// Book learning (the learning itself comes with the book).
extern int learning_on;
extern int32_t game_learn_value;  // the game's learn value; 0 while none is known
extern int book_moves_recorded;   // book moves of the game kept for learning
void UpdateBookLearning();
void LearnBook(int score, int depth);
extern int book_width;            // number of best book moves chosen from
extern FILE* books_file;          // books.bin, or NULL
extern FILE* selection_book;      // the book moves are chosen from, or NULL
extern FILE* computer_book_file;   // bookc.bin, the book against computers, or NULL
extern char book_reply_text[16];  // the move expected after a book move ("bk")

// ---- Clock commands -----------------------------------------------------------------------

// "%3u:%02u:%02u" hours, minutes and seconds of a time; one static buffer.
const char* ClockToText(int32_t centiseconds);
// Digits and colons: "90", "1:30" give 90 and "1:00:00" 3600; other characters are reported.
int32_t ClockTextToSeconds(const char* text);
extern int forfeit_on_time;  // "flag on": an opponent out of time in xboard mode loses
extern int64_t adaptive_nps;  // "adaptive": 0 leaves the hash sizes alone
extern uint64_t adaptive_hash_min, adaptive_hash_max;
extern uint64_t adaptive_pawn_hash_min, adaptive_pawn_hash_max;

// The book move of the side to move in tree, left as the line variations[1]: 1, else 0.
// root_list_prepared: the caller has built root_list already.
int SelectBookMove(search_block* tree, int wtm, int root_list_prepared);
// Called on thread 0 from inside a search when input waits: runs what was typed and sets
// search_abort and interrupt_kind as the line asks.
void CheckInputDuringSearch(int ply);
// Keeps the position the engine is about to ponder in (the opponent to move), against which the
// moves typed during the ponder search are read.
void KeepPonderPosition(const search_block* tree);
// The ponder call has returned: the move number no longer counts a predicted Black move.
void ForgetPonderPosition();
// The console status of a running search: the moves left at each ply of block (from first to
// last), and from the top call (first 1) one line for each extra thread helping below it.
void ShowSplitProgress(search_block* block, int first, int indent, int last);

// ---- xboard and chess-server protocol, opponents ---------------------------------------------

extern int tournament_mode;       // 1: "mode tournament"
extern int opponent_is_computer;  // set by "computer" and the C list
extern int pending_pong;          // number of the "ping" to answer before the next line is read
extern int pong_pending;          // a "ping" waits for its answer (any number, 0 too)
// Prints the answer of a waiting "ping", if any.
void AnswerPendingPong();
// The thread count shown to the interface and the server: thread_limit, at least 1.
int ShownCpuCount();
extern int own_rating, opponent_rating;  // from "rating"

// The opponent lists of "list": AK (automatic kibitz), B, C (computers), GM, IM and SP (special
// players, each with a book file and a personality file). A slot holds a heap text or NULL.
enum { kListAK, kListB, kListC, kListGM, kListIM, kListSP, kOpponentLists };
constexpr int kListSlots = 128;
struct opponent_list {
  const char* title;
  char* names[kListSlots];
  char* book_paths[kListSlots];         // SP only
  char* personality_paths[kListSlots];  // SP only
};
extern opponent_list opponent_lists[kOpponentLists];

// Analyze mode: searches the game position without end, restarting on every move or command
// typed, until "exit" or the end of input.
void AnalyzeMode();

// ---- Output switches -----------------------------------------------------------------------

extern int post_on;            // xboard thinking lines
extern int kibitz_level;       // chess-server output: low four bits 0-6, 16 whisper not kibitz
extern int kibitz_channel;     // "tell" this channel when not 0
constexpr int kChannelTitleSize = 32;
extern char channel_title[kChannelTitleSize];  // at most 31 characters
extern int line_length;        // width that variation lines are wrapped to
extern int32_t noise_level;    // nodes a search passes before lines and status are printed
extern int alarm_char;         // written with the engine's move at the console; 0 none
extern int speech_on;          // spoken output of moves and results

// Rings the bell (alarm_char) on standard output; never in xboard mode.
void SoundAlarm();
// With speech_on, runs the speech program with the text as its one argument, without a shell and
// with its output discarded; nothing happens when the program is missing.
void SpeakText(const char* text);

// A memory size: with units_1024 "%4dM" for whole mebibytes, else "%4dK" (truncated kibibytes)
// from 1024 on, else "%5d"; without it the same in millions and thousands. One static buffer.
const char* SizeToText(uint64_t value, int units_1024);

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
extern int32_t egtb_cache_size;    // bytes of the tablebase block cache
extern void* egtb_cache_memory;    // the block the tablebase services use as cache, or NULL
extern int egtb_enabled;           // tablebase access has been switched on

// A size argument: the number at its start (as atoi reads it), times 1024 when the text holds a
// "K" or "k" and times 1048576 when it holds an "M" or "m", in 64 bits and capped at kSizeCap
// (and -kSizeCap): no size wraps.
constexpr int64_t kSizeCap = int64_t(1) << 50;
int64_t ParseSizeText(const char* text);

// Personality files and the book weights shown by "info".
extern int personality_loading;    // a personality file is being read
extern float book_weight_freq, book_weight_eval, book_weight_learn;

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
