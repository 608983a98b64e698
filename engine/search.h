// The search: search-wide state and root move flags, move selection, quiescence, alpha-beta,
// root search, iterative deepening and pondering.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/search_block.h"
#include "engine/threads.h"

// Search-wide state.

constexpr int kRootListSize = 256;

// A root move. Threads searching root moves at a split update the counts and flags while the
// stop decision of other threads reads them, so both are atomic; copies read and write them
// relaxed.
struct root_move_entry {
  std::atomic<uint64_t> node_count;  // nodes spent on the move in its latest search this iteration
  packed_move move;
  std::atomic<int32_t> flags;  // kRoot* bits below

  root_move_entry() : node_count(0), move(0), flags(0) {}
  root_move_entry(uint64_t nodes, packed_move m, int32_t f) : node_count(nodes), move(m), flags(f) {}
  root_move_entry(const root_move_entry& o)
      : node_count(o.node_count.load(std::memory_order_relaxed)),
        move(o.move),
        flags(o.flags.load(std::memory_order_relaxed)) {}
  root_move_entry& operator=(const root_move_entry& o) {
    node_count.store(o.node_count.load(std::memory_order_relaxed), std::memory_order_relaxed);
    move = o.move;
    flags.store(o.flags.load(std::memory_order_relaxed), std::memory_order_relaxed);
    return *this;
  }
};

// Root move flags: the steps of the aspiration window the move failed low or high at this
// iteration, a move that took many nodes (heavy), one of the late moves, and a move handed to a
// thread at this iteration (taken).
enum : int32_t {
  kRootFailLow1 = 1, kRootFailLow2 = 2, kRootFailLow3 = 4,
  kRootFailHigh1 = 8, kRootFailHigh2 = 16, kRootFailHigh3 = 32,
  kRootFailLowAny = kRootFailLow1 | kRootFailLow2 | kRootFailLow3,
  kRootFailHighAny = kRootFailHigh1 | kRootFailHigh2 | kRootFailHigh3,
  kRootHeavy = 64, kRootLate = 128, kRootTaken = 256,
};

extern std::atomic<int32_t> search_abort;  // every thread's search unwinds at once
// Each search thread counts its nodes down to its next time check (thread 0 then also looks at
// the input); every countdown has a cache line of its own, so that threads do not slow each other.
struct alignas(64) node_countdown {
  int32_t left;
};
extern node_countdown nodes_until_check[kMaxThreads];
extern int32_t check_interval_nodes;
extern std::atomic<int32_t> nps_estimate;  // written while root moves are handed out
extern int32_t search_age;            // 0-7, stored in every hash entry written or found
extern int32_t side_draw_score[2];    // value of a draw for the side to move (Black, White)
extern int32_t search_side;
extern int32_t iteration_depth;
extern int32_t root_alpha, root_beta;
extern std::atomic<int32_t> root_value;  // helpers raise it at a root split under root_lock
extern int32_t root_result;
extern int32_t previous_value;
extern root_move_entry root_list[kRootListSize];
extern int32_t root_list_size;
extern std::atomic<int32_t> easy_move;  // cleared when a new best root move appears
extern int32_t next_progress_time;
extern packed_move search_only_move;
// The limits of `sd` and `sn`: set on the main thread, also during a search, and read by every
// search thread's stop decision.
extern shared_setting<int32_t> search_depth_limit, search_node_limit;
// Search settings, personality rows 1 to 7 and 23: written as engine/personality.h says.
extern int32_t check_extension, null_move_reduction, razoring_margin, futility_margin,
    extended_futility_margin, lmr_min_distance, lmr_reduction;
extern int32_t draw_score;
extern int32_t egtb_search_pieces, egtb_max_pieces;

// Results of earlier searches that a new position clears.
extern variation_record previous_variation;
extern int32_t last_mate_score;
extern int32_t moves_out_of_book;

// Move selection and killers. next_status[ply].phase = 1 starts a node; the result is the phase
// code of the move put in ply_moves[ply] (1 hash, 3 good capture, 4 and 5 killers, 8 other), or
// 0 when no move is left.

int SelectNextMove(search_block* tree, int ply, int wtm);
int SelectNextEvasion(search_block* tree, int ply, int wtm);
void UpdateKillers(search_block* tree, int ply, packed_move move);

// Searches. Values are centipawns from the side to move, mate scores as engine/types.h counts
// them.

int QuiesceWithChecks(search_block* tree, int alpha, int beta, int wtm, int ply);
int QuiesceCaptures(search_block* tree, int alpha, int beta, int wtm, int ply);
int QuiesceEvasions(search_block* tree, int alpha, int beta, int wtm, int ply);

int AlphaBetaSearch(search_block* tree, int alpha, int beta, int wtm, int depth, int ply,
                    int do_null);
// 1 and the score (from the side to move, mate distances counted from this node's side) when
// the position at ply is found in a tablebase, else 0.
int ProbeTablebase(search_block* tree, int ply, int wtm, int* score);
// 1 when the fifty-move counter of ply is above 99 or the position is anywhere in the
// repetition list of wtm.
int IsDrawByRuleOrRepetition(search_block* tree, int ply, int wtm);

// Root move list and root search.
extern int32_t tb_swindle;          // the root is a table draw the side to move tries to win
extern int32_t tb_root_unresolved;  // a table win whose line cannot be followed in the tables
extern int32_t best_change_depth;   // iteration at which the best root move last changed

void BuildRootMoveList(int wtm);
int SearchRootMoves(search_block* tree, int alpha, int beta, int wtm, int depth);
int SelectNextRootMove(search_block* tree, int wtm);
// A root move (made at ply 1) whose value beats the window's lower bound. Caller holds root_lock.
void RecordRootBest(search_block* tree, int value, int beta);
// Root list entries are found by their move (a new best move moves to the front meanwhile):
// the nodes spent on a move, and a move handed back to be searched again. Both take root_lock.
void SetRootMoveNodes(packed_move move, uint64_t nodes);
void ReleaseRootMove(packed_move move);
// The same with move_made 0 for the empty line of a root without a move to search.
void RecordRootLine(search_block* tree, int value, int beta, int move_made);

// Iterative deepening and pondering.
constexpr int kMaxSolutionMoves = 16;
// The IterativeDeepening calls running, one inside the other (the book searches its candidates
// at the root of a search): while not 0 the helper threads may be inside the tree. Main thread
// only.
extern int32_t search_in_progress;
extern int32_t book_move_played;  // the last result came from the opening book
extern int32_t search_begin_time, search_end_time;
extern int32_t elapsed_start_time;
extern int32_t exit_count;  // a test position stops after this many solved iterations in a row
extern packed_move solution_moves[kMaxSolutionMoves];
extern int32_t solution_count;
extern int32_t solution_is_avoid;
extern packed_move ponder_move;  // the move the opponent is expected to play
extern packed_move ponder_replies[kMaxMovesPerPosition];  // the opponent's legal moves, 0 illegal
extern int32_t ponder_reply_count;
extern int32_t ponder_value;
extern char hint_text[16];

// Searches block 0's position for wtm; search_type 2 is the short search for a move to ponder.
// Returns the value of the last completed iteration; the line is left in variations[0].
int IterativeDeepening(int wtm, int search_type, int root_list_prepared);
// 0 not pondered, 1 the expected move was played, 2 the ponder search ended by itself, 3 it was
// stopped by other input. wtm is the opponent, to move in block 0.
int PonderOnOpponentTime(int wtm);

// Writes move into the table entry of the position (wtm to move): its move field when an entry
// of the position is there, else a new always-replace entry of value 0 and draft 0.
void InstallHashMove(search_block* tree, int wtm, packed_move move);
