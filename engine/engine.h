// Engine core: position and bitboard tables, moves, move text, hash tables, evaluation, search.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>

#include "game/game.h"
#include "platform/spin_lock.h"

// ---------------------------------------------------------------------------------------------
// Squares, colours, pieces. a1 = 0 .. h8 = 63; colour 0 Black, 1 White; codes 1 pawn .. 6 king,
// negative for Black on the board.

typedef uint64_t bitboard;

enum { kBlack = 0, kWhite = 1 };
enum { kNoPiece = 0, kPawn = 1, kKnight = 2, kBishop = 3, kRook = 4, kQueen = 5, kKing = 6 };

inline int FileOf(int square) { return square & 7; }
inline int RankOf(int square) { return square >> 3; }

// ---------------------------------------------------------------------------------------------
// Bitboard tables and slider attacks.

constexpr int kSliderAttackEntries = 102400 + 5248;

extern const uint64_t bishop_masks[64];
extern const uint64_t rook_masks[64];
extern const int32_t bishop_shifts[64];
extern const int32_t rook_shifts[64];
extern const uint64_t bishop_magics[64];
extern const uint64_t rook_magics[64];
extern uint64_t* const bishop_tables[64];
extern uint64_t* const rook_tables[64];
extern uint64_t slider_attacks[kSliderAttackEntries];

extern bitboard set_mask[65];
extern bitboard clear_mask[64];
extern bitboard file_masks[8];
extern bitboard rank_masks[8];
extern bitboard kingside_files, queenside_files, king_half, queen_half;
extern uint8_t lsb16_table[65536];
extern uint8_t msb16_table[65536];
extern uint8_t lsb8_table[256];
extern uint8_t msb8_table[256];
extern bitboard rank_neighbours[64];
extern bitboard adjacent_file_neighbours[64];
extern uint64_t hash_score_mask;

extern bitboard pawn_attacks[2][64];
extern bitboard knight_attacks[64];
extern bitboard king_attacks[64];
extern bitboard ray_n[65], ray_ne[65], ray_e[65], ray_se[65];
extern bitboard ray_s[65], ray_sw[65], ray_w[65], ray_nw[65];
extern bitboard diagonal_lines[64];
extern bitboard orthogonal_lines[64];
extern int8_t square_direction[64][64];
extern bitboard between_mask[64][64];

extern bitboard adjacent_files_mask[64];
extern bitboard passed_pawn_mask[2][64];
extern bitboard pawn_attack_span[2][64];
extern bitboard pawn_race_square[2][2][64];
extern bitboard hidden_passer_right[2][8];
extern bitboard hidden_passer_left[2][8];
extern bitboard ep_neighbours[64];
extern bitboard double_push_rank[2];
extern bitboard not_file_a, not_file_h;
extern bitboard dark_squares;
extern bitboard inner_files, inner_squares;
extern int8_t outside_passer_table[256][256];

void BuildMagicAttackTables();
void BuildBitboardMasks();
void BuildAttackTables();
void BuildFileRankMasks();

// Bit scans: 64 for an empty board.
inline int LowestSetBit(bitboard b) { return b ? __builtin_ctzll(b) : 64; }
inline int HighestSetBit(bitboard b) { return b ? 63 - __builtin_clzll(b) : 64; }
inline int CountSetBits(bitboard b) { return __builtin_popcountll(b); }

inline bitboard BishopAttacks(int square, bitboard occupied) {
  return bishop_tables[square][((occupied & bishop_masks[square]) * bishop_magics[square]) >>
                               bishop_shifts[square]];
}
inline bitboard RookAttacks(int square, bitboard occupied) {
  return rook_tables[square][((occupied & rook_masks[square]) * rook_magics[square]) >>
                             rook_shifts[square]];
}
inline bitboard QueenAttacks(int square, bitboard occupied) {
  return BishopAttacks(square, occupied) | RookAttacks(square, occupied);
}

// Builds every table in start-up order; safe to call more than once.
void BuildAllBitboardTables();

// ---------------------------------------------------------------------------------------------
// Position record, ply state, Zobrist keys.

struct position_record {
  bitboard side_bitboards[2][7];  // [colour][0 all, 1 pawns .. 6 king]
  bitboard rooks_queens;
  bitboard bishops_queens;
  uint64_t hash_key;
  uint64_t pawn_hash_key;
  int32_t material_evaluation;
  int32_t king_squares[2];
  int8_t board[64];
  int8_t piece_counts[2][7];  // [colour][0 piece units, 1 pawns, 2 knights .. 6 kings]
  int8_t major_count[2];
  int8_t minor_count[2];
  int8_t TotalAllPieces;
};

struct ply_state {
  uint8_t ep_square;         // 0 none
  int8_t castle_rights[2];   // bit value 1 king side, 2 queen side; negative: castled at -ply
  uint8_t fifty_move_count;
};
static_assert(sizeof(ply_state) == 4, "ply_state is four bytes");

extern const uint64_t zobrist_keys[2][7][64];
extern const uint64_t enpassant_keys[65];
extern const uint64_t castle_keys[2][2];  // [colour][0 king side, 1 queen side]

extern const int32_t signed_piece_values[2][7];
extern const int32_t piece_units[7];

constexpr int kStartTextSize = 96;
extern int side_to_move;
extern char start_position_text[kStartTextSize];

// ---------------------------------------------------------------------------------------------
// Moves. A packed_move holds from (bits 0-5), to (6-11), piece (12-14), captured (15-17) and
// promote (18-20); 0 is no move.

typedef int32_t packed_move;

constexpr int32_t kCaptureOrPromoteMask = 0x1f8000;
// No position the set-up accepts has more pseudo-legal moves than this (15 men of at most 27
// moves each, king steps and castling).
constexpr int kMaxMovesPerPosition = 512;

inline int MoveFrom(packed_move m) { return m & 63; }
inline int MoveTo(packed_move m) { return (m >> 6) & 63; }
inline int MovePiece(packed_move m) { return (m >> 12) & 7; }
inline int MoveCaptured(packed_move m) { return (m >> 15) & 7; }
inline int MovePromote(packed_move m) { return (m >> 18) & 7; }
inline packed_move PackMove(int from, int to, int piece, int captured, int promote) {
  return from | (to << 6) | (piece << 12) | (captured << 15) | (promote << 18);
}

// ---------------------------------------------------------------------------------------------
// Search block.

// Layout of one pawn hash entry (32 bytes).
struct pawn_tt_entry {
  uint64_t key;  // in the table: key XOR the three data words; in a thread's copy: the plain key
  int32_t score_mg;
  int32_t score_eg;
  uint8_t shelter[4][2];
  uint8_t pawn_files[2];
  uint8_t passed_files[2];
  uint8_t reserved[4];
};
static_assert(sizeof(pawn_tt_entry) == 32, "pawn_tt_entry is 32 bytes");

// Move-selection state of one ply.
struct next_status_entry {
  int32_t phase;
  int32_t remaining;
  packed_move* next;
};

constexpr int kPlySlots = 67;  // plies 0..66: 65 and 66 are the scratch plies of move text

struct variation_record {
  packed_move path[kPlySlots];
  uint8_t path_end_kind;  // 0 normal, 1 hash hit, 2 tablebase hit
  uint8_t pathl;
  uint8_t path_depth;
};

struct mobility_score_cache {
  int32_t knight[64];
  int32_t bishop[2][64];
  int32_t rook[64];
  int32_t rook_second[64];
};

constexpr int kMoveBufferSize = 5120;
constexpr int kRepetitionListSize = 128;

struct search_block {
  position_record position;
  uint64_t saved_hash_keys[kPlySlots];
  uint64_t repetition_keys[2][kRepetitionListSize];
  uint64_t all_pawns;
  std::atomic<uint64_t> node_count;  // read by other threads for the status line
  uint64_t saved_pawn_hash_keys[kPlySlots];
  uint64_t mobility_sets[7][64];
  pawn_tt_entry pawn_entry_cache;
  ply_state ply_states[kPlySlots];
  next_status_entry next_status[kPlySlots];
  variation_record variations[kPlySlots];
  mobility_score_cache mobility_scores;
  int32_t repetition_counts[2];
  packed_move ply_moves[kPlySlots];
  packed_move ply_hash_moves[kPlySlots];
  packed_move* move_bounds[kPlySlots];
  int32_t fail_highs;
  int32_t first_move_fail_highs;
  int32_t evaluations;
  int32_t egtb_probes;
  int32_t egtb_hits;
  int32_t check_extensions;
  int32_t qsearch_checks;
  int32_t reduction_candidates;
  int32_t reductions;
  packed_move killer_moves[kPlySlots][2];
  packed_move move_buffer[kMoveBufferSize];
  int32_t sort_keys[kMaxMovesPerPosition];
  int8_t check_flags[kPlySlots];
  int8_t move_phases[kPlySlots];
  int32_t split_best;
  int32_t king_tropism[2];
  int32_t king_attack_on[2];
  int32_t score_mg, score_eg;
  int32_t root_move_index;
  spin_lock block_lock;
  int32_t owner_thread;
  std::atomic<int32_t> stop_flag;  // set by other threads that stop this subtree
  char root_move_text[16];
  char root_count_text[16];
  search_block* helpers[16];
  search_block* split_parent;
  std::atomic<int32_t> active_helpers;  // the owner spins on it
  int32_t split_alpha, split_beta, split_value, split_side, split_depth, split_ply;
  packed_move cutoff_move;
  std::atomic<int32_t> in_use;  // changed under split_lock; read by the node totals
  uint32_t mobility_generation;  // personality generation the mobility caches were scored under
};

// 1 when a whole move list (as many moves as any position has) still fits in the move buffer
// from move_bounds[ply] on: a search that finds no room takes the node as a leaf instead of
// overrunning the buffer.
inline int MoveBufferHasRoom(const search_block* tree, int ply) {
  if (ply < 0 || ply >= kPlySlots - 1) return 0;
  const uintptr_t used = reinterpret_cast<uintptr_t>(tree->move_bounds[ply]) -
                         reinterpret_cast<uintptr_t>(tree->move_buffer);
  return used <= (kMoveBufferSize - kMaxMovesPerPosition) * sizeof(packed_move);
}

constexpr int kSearchBlockSlots = 1025;
extern search_block* search_blocks[kSearchBlockSlots];

// Allocates block 0 (128-byte aligned, prepared as below, marked in use) once and returns it.
search_block* AllocateBlockZero();
// Clears a block whole and marks its mobility caches empty (no key matches), free and unlinked:
// the state in which block 0 and every split block start.
void ClearSearchBlock(search_block* block);
// Zeroes the block's statistics counters, fail_highs to reductions.
void ClearStatistics(search_block* block);

// Adds to a counter that one thread writes and others may read: a plain load and store, no
// locked instruction.
template <typename T>
inline void AddRelaxed(std::atomic<T>& counter, T amount) {
  counter.store(counter.load(std::memory_order_relaxed) + amount, std::memory_order_relaxed);
}

// ---------------------------------------------------------------------------------------------
// Search-wide state.

constexpr int kMaxThreads = 16;
constexpr int kRootListSize = 256;

// A root move. Threads searching root moves at a split update the counts and flags while the
// stop decision of other threads reads them, so both are atomic; copies read and write them
// relaxed.
struct root_move_entry {
  std::atomic<uint64_t> node_count;  // nodes spent on the move in its latest search this iteration
  packed_move move;
  std::atomic<int32_t> flags;  // 1,2,4 fail-low steps; 8,16,32 fail-high; 64 heavy; 128 late; 256 taken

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

// Mailbox value that tells a helper thread to end.
inline search_block* ThreadEndMark() { return reinterpret_cast<search_block*>(intptr_t(-1)); }

extern std::atomic<search_block*> thread_work[kMaxThreads];
extern std::atomic<int32_t> thread_limit;  // 0 and 1: the main thread alone; at most 16
extern std::atomic<int32_t> idle_threads, running_helpers, ready_threads;
extern int32_t split_group_limit;  // threads per split point below the root
extern int32_t split_at_root;
extern int32_t split_min_nodes;
extern std::atomic<int32_t> split_count, split_aborts, blocks_in_use_max;
extern spin_lock split_lock, root_lock, output_lock, numa_lock;
extern std::atomic<int32_t> search_abort;  // every thread's search unwinds at once
extern std::atomic<int32_t> time_abort_count;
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
extern int32_t search_depth_limit, search_node_limit;
extern int32_t move_time_target, move_time_cap;  // centiseconds
extern int32_t check_extension, null_move_reduction, razoring_margin, futility_margin,
    extended_futility_margin, lmr_min_distance, lmr_reduction;
extern int32_t draw_score;
extern int32_t egtb_search_pieces, egtb_max_pieces;

// Results of earlier searches that a new position clears.
extern variation_record previous_variation;
extern int32_t last_mate_score;
extern int32_t moves_out_of_book;

// Clock readings of the running search (centiseconds): its start, the latest progress point
// (root moves and new best lines), and the elapsed time of the whole search.
extern int32_t search_start_time;
extern std::atomic<int32_t> search_clock;
extern int32_t search_elapsed;
// The search has passed noise_level nodes: variation and fail-high/low lines may be printed.
extern std::atomic<int32_t> noise_passed;

// ---------------------------------------------------------------------------------------------
// Hash tables. Threads share both tables without locks: each entry holds its key combined by
// exclusive or with its data words, so an entry torn by two writers fails the key test. Every
// word is read and written as one relaxed 64-bit atomic access (a plain move on x86-64).

// Data word: value + 65536 (bits 0-16), draft (17-31), move (32-52), bound type (59-60), age
// (61-63). Check word: data word XOR key.
struct tt_entry {
  std::atomic<uint64_t> data_word;
  std::atomic<uint64_t> check_word;
};
// [0] depth-preferred, [1] and [2] always-replace.
struct tt_bucket {
  tt_entry entries[3];
};
static_assert(sizeof(tt_entry) == 16 && sizeof(tt_bucket) == 48, "hash entry layout");

// A pawn_tt_entry in the shared table: its four 8-byte words, the first holding the pawn hash
// key XOR the other three.
struct pawn_table_slot {
  std::atomic<uint64_t> words[4];
};
static_assert(sizeof(pawn_table_slot) == sizeof(pawn_tt_entry), "pawn slot layout");

enum { kBoundNone = 0, kLowerBound = 1, kUpperBound = 2, kExactBound = 3 };
// Results of ProbeHashTable.
enum { kHashMiss = 0, kHashLower = 1, kHashUpper = 2, kHashExact = 3, kHashAvoidNull = 4,
       kHashTablebase = 5 };
constexpr int kTablebaseDraft = 256;
constexpr int kMateThreshold = 32468;  // values above it in absolute value are mate scores

extern tt_bucket* tt_table;  // NULL when missing
extern uint64_t tt_buckets;
extern int32_t tt_log2_buckets;
extern uint64_t tt_mask;
extern pawn_table_slot* pawn_table;  // NULL when missing
extern uint64_t pawn_entries;
extern int32_t pawn_log2_entries;
extern uint64_t pawn_mask;
extern int32_t trojan_check_on;

// 0 nothing usable, 1 lower bound >= beta, 2 upper bound <= alpha, 3 exact (alpha set), 4 the
// null move is useless, 5 exact tablebase result (alpha set). Sets ply_hash_moves[ply].
int ProbeHashTable(search_block* tree, int ply, int depth, int wtm, int* alpha, int beta);
void StoreHashTable(search_block* tree, int ply, int depth, int wtm, int bound_type, int value,
                    packed_move move);
void ClearHashTables();
void ClearHashScores();
void PrepareHashForSearch(search_block* tree);

// Allocates 2^log2 buckets (entries), all cleared, and then frees the table held before: 1 done.
// 0 when log2 is outside 0..40 (the table is freed: missing, with size, log2 and mask 0) or when
// the allocation failed (the table held before stays as it was; missing when there was none).
int AllocateTranspositionTable(int log2_buckets);
int AllocatePawnHashTable(int log2_entries);
// The allocation the two tables are taken from: NULL is malloc; tests may install one of their own
// (its blocks are released with free).
extern void* (*table_allocation_override)(size_t bytes);
// Start-up: both tables at their configured sizes, with the failure messages.
void AllocateHashTables();

// The pawn table's copy of a structure into entry (key in plain form): 1 when the slot holds
// key, else 0 (entry then holds the slot's words as read). Write-back of a rebuilt entry.
int LoadPawnEntry(uint64_t key, pawn_tt_entry* entry);
void StorePawnEntry(const pawn_tt_entry& entry);

// ---------------------------------------------------------------------------------------------
// Personality term table: every tunable search and evaluation setting by number. The search and
// the evaluation read the storage below directly; the table lets the personality command list,
// change, save and load it. Pairs are [middlegame, endgame]; kind-3 tables [phase][side][square];
// kind-4 tables [side][square]; kind-6 tables [phase][side][rank]; side 0 Black, 1 White.

struct personality_term {
  const char* description;  // filled with blanks to 37 characters; NULL in an empty row
  int32_t type;             // 0 heading, 1 scalar, 2 pair, 3 piece/square, 4 square per side,
                            // 5 rank by file, 6 rank table, 7 two five-value vectors, 8 vector
  int32_t size;             // values the row takes; 0 for a scalar
  int32_t* values;          // NULL in a heading or empty row
};
constexpr int kPersonalityRows = 256;
// A setting that a command may change while the search reads it: one whole word.
inline int32_t LoadSetting(const int32_t& setting) { return __atomic_load_n(&setting, __ATOMIC_RELAXED); }
extern const personality_term (&personality_terms)[kPersonalityRows];

extern int32_t pawn_value, knight_value, bishop_value, rook_value, queen_value;  // rows 11-15
extern int32_t bad_trade_bonus;                                                   // row 21
extern int32_t wtm_bonus[2];                                                      // row 22
extern int32_t skill_level;                                                       // row 24
extern int32_t pawn_piece_square[2][2][64];                                       // row 31
extern int32_t passed_pawn_connected[2];                                          // row 32
extern int32_t passed_pawn_value[2][2][8];                                        // row 33
extern int32_t passed_pawn_blockaded[2][2][8];                                    // row 34
extern int32_t pawn_duo[2], pawn_isolated[2], pawn_weak[2];                       // rows 35-37
extern int32_t pawn_can_promote;                                                  // row 38
extern int32_t outside_passed_pawn[2], hidden_passed_pawn[2], pawn_doubled[2];    // rows 39-41
extern int32_t knight_piece_square[2][2][64];                                     // row 51
extern int32_t knight_outpost[2][64];                                             // row 52
extern int32_t knight_king_tropism[8], knight_mobility[4];                        // rows 53, 54
extern int32_t bishop_piece_square[2][2][64];                                     // row 61
extern int32_t bishop_king_tropism[8];                                            // row 62
extern int32_t bishop_mobility[4], bishop_pair_mobility[4];                       // rows 63, 64
extern int32_t bishop_wing_pawns[2];                                              // row 65
extern int32_t bishop_trapped;                                                    // row 66
extern int32_t rook_open_file[2], rook_king_tropism[8], rook_mobility[4];         // rows 71-73
extern int32_t rook_half_open_file[2], rook_on_seventh[2];                        // rows 74, 75
extern int32_t rook_behind_passed_pawn[2];                                        // row 76
extern int32_t rook_trapped;                                                      // row 77
extern int32_t queen_piece_square[2][2][64];                                      // row 81
extern int32_t queen_king_tropism[8];                                             // row 82
extern int32_t king_square_normal[2][64], king_square_kside[2][64],
    king_square_qside[2][64];                                                     // rows 91-93
extern int32_t king_safety_shelter_vector[16], king_safety_tropism_vector[16];    // rows 94, 95
extern int32_t king_safe_open_file[8], king_safe_half_open_file[8];               // rows 96, 97
extern int32_t king_king_tropism;                                                 // row 98
extern int32_t king_trojan_threat;                                                // row 99
extern int32_t development_thematic, development_losing_castle,
    development_not_castled;                                                      // rows 111-113

// Raised by every change of a personality term: a block whose mobility caches and pawn entry copy
// were scored under another generation empties them before its next evaluation.
extern std::atomic<uint32_t> personality_generation;
// After a personality change: rebuilds the king-safety table and invalidates the mobility caches
// and every cached pawn-structure entry (shared table and block copies).
void PersonalityTermsChanged();

// ---------------------------------------------------------------------------------------------
// Evaluation. Terms are summed from White's point of view into the block's score_mg and
// score_eg, each side with its sign; EvaluatePosition returns the score for the side to move.

extern int32_t imbalance_table[9][9];
extern int32_t king_safety_table[16][16];
constexpr int kLazyEvalMargin = 125;
// Bound of every static value, below the mate scores.
constexpr int kEvaluationLimit = 30000;
constexpr int kKnightUndevelopedPenalty = 12;

int EvaluatePosition(search_block* tree, int ply, int wtm, int alpha, int beta);
void EvaluateMaterial(search_block* tree, int wtm);
void EvaluateQueens(search_block* tree, int side);
// Needs all_pawns and the pawn entry set up by a preceding evaluation.
void EvaluateKings(search_block* tree, int ply, int side);
void EvaluateDevelopment(search_block* tree, int ply, int side);
int WinChancesByMaterial(const search_block* tree, int side, int other);
int WinChancesRookPawn(const search_block* tree, int side, int other);
int OppositionTest(int adjust, int square_a, int square_b);
void BuildKingSafetyTable();

void EvaluatePawnStructure(search_block* tree, int side);
void EvaluatePassedPawns(search_block* tree, int side);
void EvaluatePawnRaces(search_block* tree, int wtm);

void EvaluateKnights(search_block* tree, int side);
void EvaluateBishops(search_block* tree, int side);
void EvaluateRooks(search_block* tree, int side);
void EvaluateMatingEdge(search_block* tree, int side);

// The program's one pseudo-random generator; any thread may call it.
uint32_t Random32();

// ---------------------------------------------------------------------------------------------
// Set-up and validation.

void SetupStartPosition(search_block* tree);
void RebuildPositionState(search_block* tree);
void SetPositionFromFen(search_block* tree, int nwords, char** fen_words, int from_start_text);
int CheckPositionLegal(search_block* tree);
void CheckPositionConsistency(search_block* tree, int ply, packed_move move, const char* caller_tag);
void ClearRepetitionLists();

// Both keys of a position derived from its board and a ply state.
void ComputePositionKeys(const position_record& position, const ply_state& state,
                         uint64_t* hash_key, uint64_t* pawn_hash_key);

// 1 when a man of side attacks square in the block's position.
inline int IsSquareAttacked(const search_block* tree, int square, int side) {
  const position_record& p = tree->position;
  const bitboard* own = p.side_bitboards[side];
  if (pawn_attacks[side ^ 1][square] & own[kPawn]) return 1;
  if (knight_attacks[square] & own[kKnight]) return 1;
  const bitboard occupied = p.side_bitboards[kWhite][0] | p.side_bitboards[kBlack][0];
  if (BishopAttacks(square, occupied) & p.bishops_queens & own[0]) return 1;
  if (RookAttacks(square, occupied) & p.rooks_queens & own[0]) return 1;
  return (king_attacks[square] & own[kKing]) != 0;
}

// ---------------------------------------------------------------------------------------------
// Make and unmake.

void MakeMove(search_block* tree, int ply, packed_move move, int wtm);
void UnmakeMove(search_block* tree, int ply, packed_move move, int wtm);
void MakeGameMove(search_block* tree, packed_move move, int wtm);

// Game repetition lists keep at most this many keys per side; a search adds at most one key per
// ply and side on top of them.
constexpr int kGameRepetitionKeep = 64;
// Highest fifty-move count kept at the game level (a search adds at most 66 plies below it).
constexpr int kFiftyMoveCountCap = 150;

// ---------------------------------------------------------------------------------------------
// Move generators.

packed_move* GenerateCaptures(const search_block* tree, int ply, int wtm, packed_move* list);
packed_move* GenerateQuietMoves(const search_block* tree, int ply, int wtm, packed_move* list);
packed_move* GenerateEvasions(const search_block* tree, int ply, int wtm, packed_move* list);
int IsPinnedToKing(const search_block* tree, int square, int wtm);
// Every man of side wtm pinned to its king (the only man between it and an enemy slider).
bitboard PinnedMen(const position_record& position, int wtm);
int IsPseudoLegal(const search_block* tree, int ply, int wtm, packed_move move);
int IsLegalMove(search_block* tree, int ply, int wtm, packed_move move);

inline int InCheck(const search_block* tree, int wtm) {
  return IsSquareAttacked(tree, tree->position.king_squares[wtm], wtm ^ 1);
}

// ---------------------------------------------------------------------------------------------
// Checking moves and static exchange.

extern const int32_t piece_values[7];
packed_move* GenerateQuietChecks(const search_block* tree, int wtm, packed_move* list);
int StaticExchange(const search_block* tree, int from, int to, int wtm);

// ---------------------------------------------------------------------------------------------
// Move text.

extern int32_t output_long;
const char* MoveToText(search_block* tree, packed_move move, int ply, int wtm);
packed_move TextToMove(search_block* tree, char* text, int ply, int wtm, int silent);
packed_move ParseCoordinateMove(search_block* tree, const char* text, int ply, int wtm, int silent);
void DisplayMoveFields(const char* text, packed_move move);
void DisplayTwoBitboards(bitboard a, bitboard b);

// ---------------------------------------------------------------------------------------------
// Leaf counts and generator speed.

extern uint64_t perft_total;
void CountPerft(search_block* tree, int ply, int depth, int wtm);
// Counts the leaves of block 0's position to depth and prints "total moves=...  time=...".
void RunPerft(int depth);
// Measures the generators and make/unmake on block 0's position and prints the rates.
void RunPerf();

// ---------------------------------------------------------------------------------------------
// Time allocation and stop decision.

// Centiseconds from a monotonic clock counted from the program's start; tests may install a clock
// of their own in clock_override (NULL: the system clock).
int32_t ClockCentiseconds();
extern int32_t (*clock_override)();
// "%3u:%02u" (minutes, seconds) from one minute on, else "%6.2f" seconds; a buffer per thread.
const char* TimeToText(uint32_t centiseconds);
// A time as the time formatters take it: a negative time shows as 0.
inline uint32_t ShownTime(int64_t centiseconds) {
  return centiseconds <= 0 ? 0 : centiseconds >= UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(centiseconds);
}
// Sets move_time_target and move_time_cap for the search about to start; search_type 2 is the
// short search for a move to ponder. Returns the target before a target below 2 is raised to 1.
int AllocateMoveTime(int search_type);
// 1 when the search must stop now (or, with between_moves 1, before the next root move).
// between_moves: 1 when called between root moves, 0 from the node countdown.
int ShouldStopSearch(search_block* tree, int between_moves);
// Charges a played move's time to side's clock and moves its time control on.
void ChargeClock(int32_t time, int side);

// ---------------------------------------------------------------------------------------------
// Search output.

constexpr int kPostTextSize = 512;
// The last printed line without its score (server output, game record).
extern char post_text[kPostTextSize];

// Score from White's point of view: "%7.2f" pawns, "   Mate", "  Mat%.2d", " -Mat%.2d",
// " +infnty" and their signed forms; ScoreToCompactText without the padding. One buffer each
// per thread.
const char* ScoreToText(int score, int wtm);
const char* ScoreToCompactText(int score, int wtm);
// "%d" below 1000, "%dK" below a million, else "%.1fM"; a buffer per thread.
const char* CountToText(uint64_t count);
// Prints line (moves from ply 1, wtm to move at the root of tree) as a new best line (kind 6)
// or the line at the end of an iteration (kind 5); a line ending in a hash hit is extended from
// the table first (the extension stays in line). time in centiseconds.
void PrintVariation(search_block* tree, int kind, int wtm, int time, int value,
                    variation_record* line, int force = 0);
// Chess-server and xboard output of one result (kinds 1 mate announcement, 2 search result,
// 3 and 4 text, 5 iteration, 6 fail high).
void PostAnalysis(int kind, int wtm, int depth, int time, int value, uint64_t nodes,
                  int egtb_hits, const char* text);
// The fail-high (fail_high 1) or fail-low (0) line of step 1, 2 or 3 of the window with the
// root move concerned; prints only once noise_passed is set.
void PrintFailHighLowLine(search_block* tree, int wtm, int fail_high, int step, packed_move move,
                          int value);
// The statistics block after a search (display levels 8 and 16). The fail-high counters are
// shown counted one higher; the block's counters are left as they are.
void PrintSearchStatistics(search_block* tree);
// The current-move status line (depth, time, root moves started, move, speed) ending in a
// carriage return, on standard output only; the caller holds output_lock.
void PrintCurrentMoveStatus(const search_block* tree, int32_t elapsed);
// Move selection and killers. next_status[ply].phase = 1 starts a node; the result is the phase
// code of the move put in ply_moves[ply] (1 hash, 3 good capture, 4 and 5 killers, 8 other), or
// 0 when no move is left.

int SelectNextMove(search_block* tree, int ply, int wtm);
int SelectNextEvasion(search_block* tree, int ply, int wtm);
void UpdateKillers(search_block* tree, int ply, packed_move move);

// ---------------------------------------------------------------------------------------------
// Searches. Values are centipawns from the side to move; mate scores are 32768 less the ply at
// which the mated side is to move (the root being ply 1), so a reply that mates scores 32766.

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

// ---------------------------------------------------------------------------------------------
// Parallel search. Thread 0 is the main thread; helper threads 1 to 15 are started by the search
// when it needs them and spin in ThreadWaitForWork between split points (and, while they are kept,
// between searches). With thread_limit at most 1 no thread starts and no node splits.

constexpr int kBlocksPerThread = 64;
constexpr int kMaxNumaNodes = 256;

extern int32_t numa_on;            // the machine is NUMA and every node reports processors
extern int32_t numa_highest_node;  // at most 255
extern uint64_t numa_node_masks[kMaxNumaNodes];  // processors of each node (first 64)
extern int32_t numa_next_node;     // node of the next thread started
extern int32_t block_shortage_count;  // a thread found none of its own blocks free
extern size_t helper_stack_bytes;  // stack of each helper thread
// The search thread running the caller: 0 the main thread, 1 to 15 the helpers.
extern thread_local int32_t search_thread_number;

typedef int (*helper_thread_start)(int thread);

// Releases split_lock, root_lock, output_lock and block 0's block_lock (program start-up).
void ResetSmpLocks();
// Makes sure the thread's 64 split blocks exist (cleared when new) and marks them free.
void AllocateSplitBlocks(int thread);
// One-time NUMA discovery; DiscoverNumaNodes does it from a node directory (tests).
void InitializeNuma();
void DiscoverNumaNodes(const char* root);
// Starts thread number thread at start (on its NUMA node); 0, or the system's error code.
int StartHelperThread(helper_thread_start start, int thread);
int HelperThreadMain(int thread);
// Spins until every helper thread started has finished its start-up.
void WaitForAllThreads();
// Starts the helper threads below thread_limit that are not running and waits until they are
// ready; threads at or above it end. A thread that cannot be started is reported and lowers
// thread_limit to its number.
void StartSearchThreads();
// Ends helper threads first_thread to 15 (first_thread at least 1) and waits until they have
// ended. Main thread, no search running: the `new` and `mt` commands and the end of a search.
void EndHelperThreads(int first_thread);
// For ExitProgram: stops a running search and ends every helper thread, waiting a bounded time
// for a thread that does not come back.
void EndSearchThreadsAtExit();
// Helper threads started and not yet ended (their slots).
int LiveHelperThreads();
// The thread has been asked to end; it ends once it is idle. During a search only the end of
// the program asks this.
int ThreadEndRequested(int thread);

// The idle loop: returns when the thread is to end or, for an owner (waiting_block given), when
// its split point is finished or the program is ending.
void ThreadWaitForWork(int thread, search_block* waiting_block);
// 1 when the node was split and searched to its end by the group, 0 when no split was made.
int CreateSplitPoint(search_block* block);
// A free block prepared as a copy of the parent's node, or NULL. Caller holds split_lock.
search_block* CopyToHelperBlock(search_block* parent, int thread);
// The best value this thread found at the split point (at least alpha).
int SearchAtSplitPoint(search_block* block, int alpha, int beta, int value, int wtm, int depth,
                       int ply);
// Stops a split subtree: the block and, recursively, its helpers' blocks.
void StopSplitPoint(search_block* block);
// Folds a finished child into its parent and frees it. Caller holds split_lock and the parent's
// block_lock.
void MergeHelperResult(search_block* parent, search_block* child, int value);
// 1 when the root may split now.
int RootSplitAllowed();
// Nodes searched so far by all threads: block 0 and every split block in use.
uint64_t SearchNodeTotal();
// Threads a search may use: thread_limit within 1..16.
inline int SearchThreadCount() {
  const int32_t limit = thread_limit.load(std::memory_order_relaxed);
  return limit < 1 ? 1 : limit > kMaxThreads ? kMaxThreads : limit;
}
