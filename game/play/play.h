// Playing a game: the game loop and its state, new game and game end, the game-history file,
// clocks and time control, input while searching, draw claims, game-flow commands, analyze mode.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>

#include "engine/host.h"

struct position_record;
struct search_block;

// ---- Game state read by the frame ----------------------------------------------------------
// The state the search reads as well (searching_own_move, game_move_number, force_mode and the
// like) stands in engine/host.h.

extern int new_game_pending;    // `new` asked for a new game
extern int move_played;         // a move was written to the game-history file

// ---- Game loop -----------------------------------------------------------------------------

// The main loop: waits for the opponent while pondering, reads a line, runs it as a command or
// plays it as the opponent's move, then searches and plays the engine's reply. Never returns.
[[noreturn]] void MainLoop(search_block* tree);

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
// Writes text (at most 9 characters) into a slot; nothing without a game file. The first write
// of a game that fails is reported with its reason.
void WriteMoveRecord(long slot, const char* text);
// Reports a failed write of the game record (error: the system's error code), once per game.
void ReportGameRecordWriteFailure(int error);
// A new game: its first failed write is reported again.
void ResetGameRecordReport();
// 1 when a game record is kept; otherwise prints that there is none and returns 0. For the
// commands that replay or list the game.
int GameRecordAvailable();
// Reads the word of a slot into text (kMoveTextSize bytes): 1, or 0 when it cannot be read.
int ReadMoveRecord(long slot, char* text);
// A change of side without a move ("pass"), or the taking back of the pass just before.
void RecordPassMove();
// The highest move number: the game record holds its slots at 20 bytes a move, and a game
// needs far fewer moves.
constexpr int kMaxMoveNumber = 9999;
// Sets game_move_number from a command word; refuses a number below 1 or above kMaxMoveNumber.
// 1 when set.
int SetMoveNumber(const char* text);

// ---- Clocks and time control ---------------------------------------------------------------
// The clocks and the time control themselves stand in engine/host.h: the time allocation reads
// them.

// "%3u:%02u:%02u" hours, minutes and seconds of a time; one static buffer.
const char* ClockToText(int32_t centiseconds);
// Digits and colons: "90", "1:30" give 90 and "1:00:00" 3600; other characters are reported.
int32_t ClockTextToSeconds(const char* text);
extern int forfeit_on_time;  // "flag on": an opponent out of time in xboard mode loses
extern int64_t adaptive_nps;  // "adaptive": 0 leaves the hash sizes alone
extern uint64_t adaptive_hash_min, adaptive_hash_max;
extern uint64_t adaptive_pawn_hash_min, adaptive_pawn_hash_max;

// ---- Input while searching -----------------------------------------------------------------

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

// ---- Analyze mode --------------------------------------------------------------------------

// Analyze mode: searches the game position without end, restarting on every move or command
// typed, until "exit" or the end of input.
void AnalyzeMode();

// ---- Commands ------------------------------------------------------------------------------

int AdaptiveCommand(search_block* tree);
int AnalyzeCommand(search_block* tree);
int BlackCommand(search_block* tree);
int ClockCommand(search_block* tree);
int DepthCommand(search_block* tree);
int DrawCommand(search_block* tree);
int EndCommand(search_block* tree);  // end, quit
int FlagCommand(search_block* tree);
int ForceCommand(search_block* tree);
int GoCommand(search_block* tree);  // go, move
int HistoryCommand(search_block* tree);
int LevelCommand(search_block* tree);
int MnCommand(search_block* tree);
int NewCommand(search_block* tree);
int OperatorCommand(search_block* tree);
int OtimeCommand(search_block* tree);
int PlayotherCommand(search_block* tree);
int RemoveCommand(search_block* tree);
int ResetCommand(search_block* tree);
int ResignCommand(search_block* tree);
int ResultCommand(search_block* tree);
int SdCommand(search_block* tree);
int SearchCommand(search_block* tree);
int SettcCommand(search_block* tree);
int SnCommand(search_block* tree);
int StCommand(search_block* tree);
int SurplusCommand(search_block* tree);
int TimeCommand(search_block* tree);
int TimebookCommand(search_block* tree);
int TimeleftCommand(search_block* tree);
int TtCommand(search_block* tree);
int UndoCommand(search_block* tree);
int UsageCommand(search_block* tree);
int WhiteCommand(search_block* tree);  // white (exact) and the later white (prefix)
