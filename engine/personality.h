// Personality term table and the settings it holds.
#pragma once

#include <atomic>
#include <cstdint>

// Personality term table: every tunable search and evaluation setting by number. The search and
// the evaluation read the storage below directly; the table lets the personality command list,
// change, save and load it. Pairs are [middlegame, endgame]; kind-3 tables [phase][side][square];
// kind-4 tables [side][square]; kind-6 tables [phase][side][rank]; side 0 Black, 1 White.
//
// Thread contract. Every search thread reads the storage, and what is derived from it (the
// king-safety table, the pawn-structure entries, the mobility caches), with plain loads. So it is
// written only while no search thread reads it: by the main thread between searches, and by
// thread 0 at the top of each iteration and at the end of a search, where every helper thread is
// idle outside the tree. A change made while a search runs (a `personality`, `skill` or `rating`
// command typed during it runs on thread 0 through the input polling) waits in a pending copy of
// its row until then; the commands read the rows as changed (PersonalityRowValues, TermValue).
// Everything below that writes is for the main thread only.

struct personality_term {
  const char* description;  // filled with blanks to 37 characters; NULL in an empty row
  int32_t type;             // 0 heading, 1 scalar, 2 pair, 3 piece/square, 4 square per side,
                            // 5 rank by file, 6 rank table, 7 two five-value vectors, 8 vector
  int32_t size;             // values the row takes; 0 for a scalar
  int32_t* values;          // NULL in a heading or empty row
};
constexpr int kPersonalityRows = 256;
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

// Raised by every rebuild after a change of the terms: a block whose mobility caches and pawn
// entry copy were scored under another generation empties them before its next evaluation.
extern std::atomic<uint32_t> personality_generation;

// The values a row holds: its size, or 1 for a scalar; 0 for a heading or an empty row.
int PersonalityRowCount(int row);
// Sets every value of a row (PersonalityRowCount of them). Between searches the storage takes
// them at once and, unless rebuild is 0, what depends on the terms is rebuilt; during a search
// the row waits (and the rebuild with it) for ApplyPendingPersonality.
void SetPersonalityRow(int row, const int32_t* values, int rebuild);
// The values of a row as the commands see them: those waiting for the search, else the storage.
const int32_t* PersonalityRowValues(int row);
// A scalar term given by its storage (skill_level, null_move_reduction, draw_score ...): its
// value as the commands see it, and setting it (without a rebuild: nothing derives from the
// scalars).
int32_t TermValue(const int32_t& term);
void SetTermValue(int32_t& term, int32_t value);
// After a change of the terms: rebuilds the king-safety table and invalidates the mobility caches
// and every cached pawn-structure entry (shared table and block copies). During a search the
// rebuild waits for ApplyPendingPersonality.
void PersonalityTermsChanged();
// Thread 0, no helper thread inside the tree: the rows that wait go into the storage and what
// depends on them is rebuilt. The search calls it at the top of each iteration and at its end.
void ApplyPendingPersonality();
