// The personality term table and the storage of every evaluation setting with its defaults.
// Black's blocks of the square and rank tables are White's mirrored rank by rank.
#include <cstring>

#include "engine/engine.h"

int32_t pawn_value = 100, knight_value = 325, bishop_value = 325, rook_value = 500,
        queen_value = 970;
int32_t bad_trade_bonus = 90;
int32_t wtm_bonus[2] = {5, 8};
int32_t skill_level = 100;

int32_t passed_pawn_connected[2] = {1, 3};
int32_t passed_pawn_value[2][2][8] = {
    {{0, 200, 120, 80, 20, 0, 0, 0}, {0, 0, 0, 20, 80, 120, 200, 0}},
    {{0, 234, 140, 95, 24, 2, 2, 0}, {0, 2, 2, 24, 95, 140, 234, 0}},
};
int32_t passed_pawn_blockaded[2][2][8] = {
    {{0, 100, 60, 40, 10, 0, 0, 0}, {0, 0, 0, 10, 40, 60, 100, 0}},
    {{0, 100, 60, 40, 10, 0, 0, 0}, {0, 0, 0, 10, 40, 60, 100, 0}},
};
int32_t pawn_duo[2] = {4, 8};
int32_t pawn_isolated[2] = {12, 18};
int32_t pawn_weak[2] = {16, 24};
int32_t pawn_can_promote = 525;
int32_t outside_passed_pawn[2] = {20, 60};
int32_t hidden_passed_pawn[2] = {0, 40};
int32_t pawn_doubled[2] = {5, 6};

int32_t knight_king_tropism[8] = {0, 3, 3, 2, 1, 0, 0, 0};
int32_t knight_mobility[4] = {1, 2, 3, 4};

int32_t bishop_king_tropism[8] = {0, 2, 2, 1, 0, 0, 0, 0};
int32_t bishop_mobility[4] = {1, 2, 3, 4};
int32_t bishop_pair_mobility[4] = {2, 3, 4, 5};
int32_t bishop_wing_pawns[2] = {18, 36};
int32_t bishop_trapped = 174;

int32_t rook_open_file[2] = {40, 20};
int32_t rook_king_tropism[8] = {0, 4, 3, 2, 1, 1, 1, 1};
int32_t rook_mobility[4] = {1, 2, 3, 4};
int32_t rook_half_open_file[2] = {10, 10};
int32_t rook_on_seventh[2] = {20, 40};
int32_t rook_behind_passed_pawn[2] = {10, 36};
int32_t rook_trapped = 60;

int32_t queen_king_tropism[8] = {0, 6, 5, 4, 3, 2, 2, 2};

int32_t king_safety_shelter_vector[16] = {0,  7,  14, 21, 28, 35, 42,  49,
                                          56, 63, 70, 77, 84, 91, 98, 105};
int32_t king_safety_tropism_vector[16] = {0,  1,  2,  3,  4,  5,   11,  20,
                                          32, 47, 65, 86, 110, 137, 167, 200};
int32_t king_safe_open_file[8] = {6, 5, 4, 4, 4, 4, 5, 6};
int32_t king_safe_half_open_file[8] = {4, 4, 3, 3, 3, 3, 4, 4};
int32_t king_king_tropism = 10;
int32_t king_trojan_threat = 600;

int32_t development_thematic = 12;
int32_t development_losing_castle = 20;
int32_t development_not_castled = 20;

// Row 31: pawns advance, the centre pawns most; d2/e2 should leave.
int32_t pawn_piece_square[2][2][64] = {
    {
        {  // middlegame, Black
            0, 0, 0, 0, 0, 0, 0, 0,  // rank 1
            70, 70, 70, 70, 70, 70, 70, 70,  // rank 2
            10, 10, 10, 30, 30, 10, 10, 10,  // rank 3
            6, 6, 6, 16, 16, 6, 6, 6,  // rank 4
            3, 3, 3, 13, 13, 3, 3, 3,  // rank 5
            1, 1, 1, 10, 10, 1, 1, 1,  // rank 6
            0, 0, 0, -12, -12, 0, 0, 0,  // rank 7
            0, 0, 0, 0, 0, 0, 0, 0,  // rank 8
        },
        {  // middlegame, White
            0, 0, 0, 0, 0, 0, 0, 0,  // rank 1
            0, 0, 0, -12, -12, 0, 0, 0,  // rank 2
            1, 1, 1, 10, 10, 1, 1, 1,  // rank 3
            3, 3, 3, 13, 13, 3, 3, 3,  // rank 4
            6, 6, 6, 16, 16, 6, 6, 6,  // rank 5
            10, 10, 10, 30, 30, 10, 10, 10,  // rank 6
            70, 70, 70, 70, 70, 70, 70, 70,  // rank 7
            0, 0, 0, 0, 0, 0, 0, 0,  // rank 8
        },
    },
    {
        {  // endgame, Black
            0, 0, 0, 0, 0, 0, 0, 0,  // rank 1
            70, 70, 70, 70, 70, 70, 70, 70,  // rank 2
            10, 10, 10, 30, 30, 10, 10, 10,  // rank 3
            6, 6, 6, 16, 16, 6, 6, 6,  // rank 4
            3, 3, 3, 13, 13, 3, 3, 3,  // rank 5
            1, 1, 1, 10, 10, 1, 1, 1,  // rank 6
            0, 0, 0, -12, -12, 0, 0, 0,  // rank 7
            0, 0, 0, 0, 0, 0, 0, 0,  // rank 8
        },
        {  // endgame, White
            0, 0, 0, 0, 0, 0, 0, 0,  // rank 1
            0, 0, 0, -12, -12, 0, 0, 0,  // rank 2
            1, 1, 1, 10, 10, 1, 1, 1,  // rank 3
            3, 3, 3, 13, 13, 3, 3, 3,  // rank 4
            6, 6, 6, 16, 16, 6, 6, 6,  // rank 5
            10, 10, 10, 30, 30, 10, 10, 10,  // rank 6
            70, 70, 70, 70, 70, 70, 70, 70,  // rank 7
            0, 0, 0, 0, 0, 0, 0, 0,  // rank 8
        },
    },
};

// Row 51: knights belong in the centre, not on the back rank or the rim.
int32_t knight_piece_square[2][2][64] = {
    {
        {  // middlegame, Black
            -29, -10, -5, -5, -5, -5, -10, -29,  // rank 1
            1, 4, 10, 12, 12, 10, 4, 1,  // rank 2
            1, 12, 22, 27, 27, 22, 12, 1,  // rank 3
            1, 12, 22, 28, 28, 22, 12, 1,  // rank 4
            1, 10, 20, 24, 24, 20, 10, 1,  // rank 5
            1, 8, 19, 14, 14, 19, 8, 1,  // rank 6
            1, 4, 8, 10, 10, 8, 4, 1,  // rank 7
            -19, -19, -19, -19, -19, -19, -19, -19,  // rank 8
        },
        {  // middlegame, White
            -19, -19, -19, -19, -19, -19, -19, -19,  // rank 1
            1, 4, 8, 10, 10, 8, 4, 1,  // rank 2
            1, 8, 19, 14, 14, 19, 8, 1,  // rank 3
            1, 10, 20, 24, 24, 20, 10, 1,  // rank 4
            1, 12, 22, 28, 28, 22, 12, 1,  // rank 5
            1, 12, 22, 27, 27, 22, 12, 1,  // rank 6
            1, 4, 10, 12, 12, 10, 4, 1,  // rank 7
            -29, -10, -5, -5, -5, -5, -10, -29,  // rank 8
        },
    },
    {
        {  // endgame, Black
            -29, -10, -5, -5, -5, -5, -10, -29,  // rank 1
            1, 4, 10, 12, 12, 10, 4, 1,  // rank 2
            1, 12, 22, 27, 27, 22, 12, 1,  // rank 3
            1, 12, 22, 28, 28, 22, 12, 1,  // rank 4
            1, 10, 20, 24, 24, 20, 10, 1,  // rank 5
            1, 8, 19, 14, 14, 19, 8, 1,  // rank 6
            1, 4, 8, 10, 10, 8, 4, 1,  // rank 7
            -19, -19, -19, -19, -19, -19, -19, -19,  // rank 8
        },
        {  // endgame, White
            -19, -19, -19, -19, -19, -19, -19, -19,  // rank 1
            1, 4, 8, 10, 10, 8, 4, 1,  // rank 2
            1, 8, 19, 14, 14, 19, 8, 1,  // rank 3
            1, 10, 20, 24, 24, 20, 10, 1,  // rank 4
            1, 12, 22, 28, 28, 22, 12, 1,  // rank 5
            1, 12, 22, 27, 27, 22, 12, 1,  // rank 6
            1, 4, 10, 12, 12, 10, 4, 1,  // rank 7
            -29, -10, -5, -5, -5, -5, -10, -29,  // rank 8
        },
    },
};

// Row 61: bishops on long diagonals and the centre.
int32_t bishop_piece_square[2][2][64] = {
    {
        {  // middlegame, Black
            -10, -10, -8, -6, -6, -8, -10, -10,  // rank 1
            0, 2, 4, 4, 4, 4, 2, 0,  // rank 2
            0, 4, 10, 10, 10, 10, 4, 0,  // rank 3
            0, 6, 10, 16, 16, 10, 6, 0,  // rank 4
            0, 6, 10, 16, 16, 10, 6, 0,  // rank 5
            0, 4, 10, 10, 10, 10, 4, 0,  // rank 6
            0, 8, 4, 6, 6, 4, 8, 0,  // rank 7
            -10, -10, -8, -6, -6, -8, -10, -10,  // rank 8
        },
        {  // middlegame, White
            -10, -10, -8, -6, -6, -8, -10, -10,  // rank 1
            0, 8, 4, 6, 6, 4, 8, 0,  // rank 2
            0, 4, 10, 10, 10, 10, 4, 0,  // rank 3
            0, 6, 10, 16, 16, 10, 6, 0,  // rank 4
            0, 6, 10, 16, 16, 10, 6, 0,  // rank 5
            0, 4, 10, 10, 10, 10, 4, 0,  // rank 6
            0, 2, 4, 4, 4, 4, 2, 0,  // rank 7
            -10, -10, -8, -6, -6, -8, -10, -10,  // rank 8
        },
    },
    {
        {  // endgame, Black
            -10, -10, -8, -6, -6, -8, -10, -10,  // rank 1
            0, 2, 4, 4, 4, 4, 2, 0,  // rank 2
            0, 4, 10, 10, 10, 10, 4, 0,  // rank 3
            0, 6, 10, 16, 16, 10, 6, 0,  // rank 4
            0, 6, 10, 16, 16, 10, 6, 0,  // rank 5
            0, 4, 10, 10, 10, 10, 4, 0,  // rank 6
            0, 8, 4, 6, 6, 4, 8, 0,  // rank 7
            -10, -10, -8, -6, -6, -8, -10, -10,  // rank 8
        },
        {  // endgame, White
            -10, -10, -8, -6, -6, -8, -10, -10,  // rank 1
            0, 8, 4, 6, 6, 4, 8, 0,  // rank 2
            0, 4, 10, 10, 10, 10, 4, 0,  // rank 3
            0, 6, 10, 16, 16, 10, 6, 0,  // rank 4
            0, 6, 10, 16, 16, 10, 6, 0,  // rank 5
            0, 4, 10, 10, 10, 10, 4, 0,  // rank 6
            0, 2, 4, 4, 4, 4, 2, 0,  // rank 7
            -10, -10, -8, -6, -6, -8, -10, -10,  // rank 8
        },
    },
};

// Row 81: 0 on the edge, 2, 5 and 8 towards the centre.
int32_t queen_piece_square[2][2][64] = {
    {
        {  // middlegame, Black
            0, 0, 0, 0, 0, 0, 0, 0,  // rank 1
            0, 2, 2, 2, 2, 2, 2, 0,  // rank 2
            0, 2, 5, 5, 5, 5, 2, 0,  // rank 3
            0, 2, 5, 8, 8, 5, 2, 0,  // rank 4
            0, 2, 5, 8, 8, 5, 2, 0,  // rank 5
            0, 2, 5, 5, 5, 5, 2, 0,  // rank 6
            0, 2, 2, 2, 2, 2, 2, 0,  // rank 7
            0, 0, 0, 0, 0, 0, 0, 0,  // rank 8
        },
        {  // middlegame, White
            0, 0, 0, 0, 0, 0, 0, 0,  // rank 1
            0, 2, 2, 2, 2, 2, 2, 0,  // rank 2
            0, 2, 5, 5, 5, 5, 2, 0,  // rank 3
            0, 2, 5, 8, 8, 5, 2, 0,  // rank 4
            0, 2, 5, 8, 8, 5, 2, 0,  // rank 5
            0, 2, 5, 5, 5, 5, 2, 0,  // rank 6
            0, 2, 2, 2, 2, 2, 2, 0,  // rank 7
            0, 0, 0, 0, 0, 0, 0, 0,  // rank 8
        },
    },
    {
        {  // endgame, Black
            0, 0, 0, 0, 0, 0, 0, 0,  // rank 1
            0, 2, 2, 2, 2, 2, 2, 0,  // rank 2
            0, 2, 5, 5, 5, 5, 2, 0,  // rank 3
            0, 2, 5, 8, 8, 5, 2, 0,  // rank 4
            0, 2, 5, 8, 8, 5, 2, 0,  // rank 5
            0, 2, 5, 5, 5, 5, 2, 0,  // rank 6
            0, 2, 2, 2, 2, 2, 2, 0,  // rank 7
            0, 0, 0, 0, 0, 0, 0, 0,  // rank 8
        },
        {  // endgame, White
            0, 0, 0, 0, 0, 0, 0, 0,  // rank 1
            0, 2, 2, 2, 2, 2, 2, 0,  // rank 2
            0, 2, 5, 5, 5, 5, 2, 0,  // rank 3
            0, 2, 5, 8, 8, 5, 2, 0,  // rank 4
            0, 2, 5, 8, 8, 5, 2, 0,  // rank 5
            0, 2, 5, 5, 5, 5, 2, 0,  // rank 6
            0, 2, 2, 2, 2, 2, 2, 0,  // rank 7
            0, 0, 0, 0, 0, 0, 0, 0,  // rank 8
        },
    },
};

// Row 91: pawns on both wings: the endgame king heads for the centre.
int32_t king_square_normal[2][64] = {
    {  // Black
        -40, -40, -40, -40, -40, -40, -40, -40,  // rank 1
        -40, -10, -10, -10, -10, -10, -10, -40,  // rank 2
        -40, -10, 60, 60, 60, 60, -10, -40,  // rank 3
        -40, -10, 60, 60, 60, 60, -10, -40,  // rank 4
        -40, -10, 40, 40, 40, 40, -10, -40,  // rank 5
        -40, -10, 20, 20, 20, 20, -10, -40,  // rank 6
        -40, -10, -10, -10, -10, -10, -10, -40,  // rank 7
        -40, -40, -40, -40, -40, -40, -40, -40,  // rank 8
    },
    {  // White
        -40, -40, -40, -40, -40, -40, -40, -40,  // rank 1
        -40, -10, -10, -10, -10, -10, -10, -40,  // rank 2
        -40, -10, 20, 20, 20, 20, -10, -40,  // rank 3
        -40, -10, 40, 40, 40, 40, -10, -40,  // rank 4
        -40, -10, 60, 60, 60, 60, -10, -40,  // rank 5
        -40, -10, 60, 60, 60, 60, -10, -40,  // rank 6
        -40, -10, -10, -10, -10, -10, -10, -40,  // rank 7
        -40, -40, -40, -40, -40, -40, -40, -40,  // rank 8
    },
};

// Row 92: pawns on the king side only.
int32_t king_square_kside[2][64] = {
    {  // Black
        -60, -40, -20, 10, 20, 20, 20, 10,  // rank 1
        -60, -40, -20, 30, 40, 40, 40, 30,  // rank 2
        -60, -40, -20, 50, 60, 60, 60, 50,  // rank 3
        -60, -40, -20, 50, 60, 60, 60, 50,  // rank 4
        -60, -40, -20, 30, 40, 40, 40, 30,  // rank 5
        -60, -40, -20, 10, 20, 20, 20, 10,  // rank 6
        -60, -40, -20, 0, 10, 10, 10, 0,  // rank 7
        -60, -40, -20, -10, 0, 0, 0, -10,  // rank 8
    },
    {  // White
        -60, -40, -20, -10, 0, 0, 0, -10,  // rank 1
        -60, -40, -20, 0, 10, 10, 10, 0,  // rank 2
        -60, -40, -20, 10, 20, 20, 20, 10,  // rank 3
        -60, -40, -20, 30, 40, 40, 40, 30,  // rank 4
        -60, -40, -20, 50, 60, 60, 60, 50,  // rank 5
        -60, -40, -20, 50, 60, 60, 60, 50,  // rank 6
        -60, -40, -20, 30, 40, 40, 40, 30,  // rank 7
        -60, -40, -20, 10, 20, 20, 20, 10,  // rank 8
    },
};

// Row 93: pawns on the queen side only (row 92 mirrored across the d/e line).
int32_t king_square_qside[2][64] = {
    {  // Black
        10, 20, 20, 20, 10, -20, -40, -60,  // rank 1
        30, 40, 40, 40, 30, -20, -40, -60,  // rank 2
        50, 60, 60, 60, 50, -20, -40, -60,  // rank 3
        50, 60, 60, 60, 50, -20, -40, -60,  // rank 4
        30, 40, 40, 40, 30, -20, -40, -60,  // rank 5
        10, 20, 20, 20, 10, -20, -40, -60,  // rank 6
        0, 10, 10, 10, 0, -20, -40, -60,  // rank 7
        -10, 0, 0, 0, -10, -20, -40, -60,  // rank 8
    },
    {  // White
        -10, 0, 0, 0, -10, -20, -40, -60,  // rank 1
        0, 10, 10, 10, 0, -20, -40, -60,  // rank 2
        10, 20, 20, 20, 10, -20, -40, -60,  // rank 3
        30, 40, 40, 40, 30, -20, -40, -60,  // rank 4
        50, 60, 60, 60, 50, -20, -40, -60,  // rank 5
        50, 60, 60, 60, 50, -20, -40, -60,  // rank 6
        30, 40, 40, 40, 30, -20, -40, -60,  // rank 7
        10, 20, 20, 20, 10, -20, -40, -60,  // rank 8
    },
};

// Row 52: knight outposts.
int32_t knight_outpost[2][64] = {
    {  // Black
        0, 0, 0, 0, 0, 0, 0, 0,  // rank 1
        0, 0, 0, 0, 0, 0, 0, 0,  // rank 2
        0, 1, 4, 4, 4, 4, 1, 0,  // rank 3
        0, 2, 6, 8, 8, 6, 2, 0,  // rank 4
        0, 1, 4, 4, 4, 4, 1, 0,  // rank 5
        0, 0, 0, 0, 0, 0, 0, 0,  // rank 6
        0, 0, 0, 0, 0, 0, 0, 0,  // rank 7
        0, 0, 0, 0, 0, 0, 0, 0,  // rank 8
    },
    {  // White
        0, 0, 0, 0, 0, 0, 0, 0,  // rank 1
        0, 0, 0, 0, 0, 0, 0, 0,  // rank 2
        0, 0, 0, 0, 0, 0, 0, 0,  // rank 3
        0, 1, 4, 4, 4, 4, 1, 0,  // rank 4
        0, 2, 6, 8, 8, 6, 2, 0,  // rank 5
        0, 1, 4, 4, 4, 4, 1, 0,  // rank 6
        0, 0, 0, 0, 0, 0, 0, 0,  // rank 7
        0, 0, 0, 0, 0, 0, 0, 0,  // rank 8
    },
};

std::atomic<uint32_t> personality_generation{0};

namespace {

struct term_table {
  personality_term rows[kPersonalityRows];
};

constexpr term_table BuildTermTable() {
  term_table t{};
  t.rows[0] = {"search options                       ", 0, 0, nullptr};
  t.rows[1] = {"check extension                      ", 1, 0, &check_extension};
  t.rows[2] = {"null-move reduction                  ", 1, 0, &null_move_reduction};
  t.rows[3] = {"razoring margin                      ", 1, 0, &razoring_margin};
  t.rows[4] = {"futility margin                      ", 1, 0, &futility_margin};
  t.rows[5] = {"extended futility margin             ", 1, 0, &extended_futility_margin};
  t.rows[6] = {"LMR min distance to frontier         ", 1, 0, &lmr_min_distance};
  t.rows[7] = {"LMR reduction                        ", 1, 0, &lmr_reduction};
  t.rows[10] = {"raw piece values                     ", 0, 0, nullptr};
  t.rows[11] = {"pawn value                           ", 1, 0, &pawn_value};
  t.rows[12] = {"knight value                         ", 1, 0, &knight_value};
  t.rows[13] = {"bishop value                         ", 1, 0, &bishop_value};
  t.rows[14] = {"rook value                           ", 1, 0, &rook_value};
  t.rows[15] = {"queen value                          ", 1, 0, &queen_value};
  t.rows[20] = {"miscellaneous scoring values         ", 0, 0, nullptr};
  t.rows[21] = {"bad trade bonus/penalty              ", 1, 0, &bad_trade_bonus};
  t.rows[22] = {"wtm bonus                            ", 2, 2, wtm_bonus};
  t.rows[23] = {"draw score                           ", 1, 0, &draw_score};
  t.rows[24] = {"skill level setting                  ", 1, 0, &skill_level};
  t.rows[30] = {"pawn evaluation                      ", 0, 0, nullptr};
  t.rows[31] = {"pawn piece/square table (white)      ", 3, 256, &pawn_piece_square[0][0][0]};
  t.rows[32] = {"connected passed pawn [rank]         ", 2, 2, passed_pawn_connected};
  t.rows[33] = {"passed pawn [rank]                   ", 6, 32, &passed_pawn_value[0][0][0]};
  t.rows[34] = {"blockading a passed pawn [rank]      ", 6, 32, &passed_pawn_blockaded[0][0][0]};
  t.rows[35] = {"pawn duo                             ", 2, 2, pawn_duo};
  t.rows[36] = {"pawn isolated                        ", 2, 2, pawn_isolated};
  t.rows[37] = {"pawn weak                            ", 2, 2, pawn_weak};
  t.rows[38] = {"pawn can promote                     ", 1, 0, &pawn_can_promote};
  t.rows[39] = {"outside passed pawn                  ", 2, 2, outside_passed_pawn};
  t.rows[40] = {"hidden passed pawn                   ", 2, 2, hidden_passed_pawn};
  t.rows[41] = {"doubled pawn                         ", 2, 2, pawn_doubled};
  t.rows[50] = {"knight scoring                       ", 0, 0, nullptr};
  t.rows[51] = {"knight piece/square table (white)    ", 3, 256, &knight_piece_square[0][0][0]};
  t.rows[52] = {"knight outpost [square]              ", 4, 128, &knight_outpost[0][0]};
  t.rows[53] = {"knight king tropism [distance]       ", 8, 8, knight_king_tropism};
  t.rows[54] = {"knight mobility                      ", 8, 4, knight_mobility};
  t.rows[60] = {"bishop scoring                       ", 0, 0, nullptr};
  t.rows[61] = {"bishop piece/square table (white)    ", 3, 256, &bishop_piece_square[0][0][0]};
  t.rows[62] = {"bishop king tropism [distance]       ", 8, 8, bishop_king_tropism};
  t.rows[63] = {"bishop mobility/square table         ", 8, 4, bishop_mobility};
  t.rows[64] = {"bishop mobility/square (pair)        ", 8, 4, bishop_pair_mobility};
  t.rows[65] = {"bishop with wing pawns               ", 2, 2, bishop_wing_pawns};
  t.rows[66] = {"bishop trapped                       ", 1, 0, &bishop_trapped};
  t.rows[70] = {"rook scoring                         ", 0, 0, nullptr};
  t.rows[71] = {"rook open file                       ", 2, 2, rook_open_file};
  t.rows[72] = {"rook king tropism [distance]         ", 8, 8, rook_king_tropism};
  t.rows[73] = {"rook mobility/square table           ", 8, 4, rook_mobility};
  t.rows[74] = {"rook half open file                  ", 2, 2, rook_half_open_file};
  t.rows[75] = {"rook on 7th                          ", 2, 2, rook_on_seventh};
  t.rows[76] = {"rook behind passed pawn              ", 2, 2, rook_behind_passed_pawn};
  t.rows[77] = {"rook trapped                         ", 1, 0, &rook_trapped};
  t.rows[80] = {"queen scoring                        ", 0, 0, nullptr};
  t.rows[81] = {"queen piece/square table (white)     ", 3, 256, &queen_piece_square[0][0][0]};
  t.rows[82] = {"queen king tropism [distance]        ", 8, 8, queen_king_tropism};
  t.rows[90] = {"king scoring                         ", 0, 0, nullptr};
  t.rows[91] = {"king piece/square normal             ", 4, 128, &king_square_normal[0][0]};
  t.rows[92] = {"king piece/square kside pawns        ", 4, 128, &king_square_kside[0][0]};
  t.rows[93] = {"king piece/square qside pawns        ", 4, 128, &king_square_qside[0][0]};
  t.rows[94] = {"king safety pawn-shield vector       ", 8, 16, king_safety_shelter_vector};
  t.rows[95] = {"king safety tropism vector           ", 8, 16, king_safety_tropism_vector};
  t.rows[96] = {"king safe open file [file]           ", 8, 8, king_safe_open_file};
  t.rows[97] = {"king safe half-open file [file]      ", 8, 8, king_safe_half_open_file};
  t.rows[98] = {"king king tropism (endgame)          ", 1, 0, &king_king_tropism};
  t.rows[99] = {"king safety trojan horse threat      ", 1, 0, &king_trojan_threat};
  t.rows[110] = {"development scoring                  ", 0, 0, nullptr};
  t.rows[111] = {"development thematic                 ", 1, 0, &development_thematic};
  t.rows[112] = {"development losing castle rights     ", 1, 0, &development_losing_castle};
  t.rows[113] = {"development not castled              ", 1, 0, &development_not_castled};
  return t;
}

constexpr term_table kTermTable = BuildTermTable();

// Where each row's values stand in the pending copy.
struct pending_layout {
  int offset[kPersonalityRows];
  int total;
};

// Read from the kind and the size alone (a heading or an empty row is of kind 0), so that the
// layout is a constant in every build.
constexpr int RowCount(const personality_term& term) {
  return term.type == 0 ? 0 : term.size > 0 ? term.size : 1;
}

constexpr pending_layout BuildPendingLayout() {
  pending_layout layout{};
  for (int row = 0; row < kPersonalityRows; row++) {
    layout.offset[row] = layout.total;
    layout.total += RowCount(kTermTable.rows[row]);
  }
  return layout;
}

constexpr pending_layout kPendingLayout = BuildPendingLayout();

// Rows changed during the search, waiting for the top of the next iteration. Main thread only.
int32_t pending_values[kPendingLayout.total];
bool row_pending[kPersonalityRows];
bool rows_pending = false;
bool rebuild_pending = false;

int RowOfTerm(const int32_t& term) {
  for (int row = 0; row < kPersonalityRows; row++)
    if (kTermTable.rows[row].values == &term) return row;
  return -1;
}

// No search thread reads the terms at this moment.
void RebuildFromTerms() {
  BuildKingSafetyTable();
  // Pawn-structure entries were scored with the old values: empty the shared table and let every
  // block drop its own copy.
  if (pawn_table)
    for (uint64_t e = 0; e < pawn_entries; e++)
      for (std::atomic<uint64_t>& word : pawn_table[e].words) word.store(0, std::memory_order_relaxed);
  personality_generation.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

const personality_term (&personality_terms)[kPersonalityRows] = kTermTable.rows;

int PersonalityRowCount(int row) {
  return row < 0 || row >= kPersonalityRows ? 0 : RowCount(kTermTable.rows[row]);
}

void SetPersonalityRow(int row, const int32_t* values, int rebuild) {
  const int count = PersonalityRowCount(row);
  if (!count) return;
  if (search_in_progress) {
    memcpy(pending_values + kPendingLayout.offset[row], values, sizeof(int32_t) * count);
    row_pending[row] = true;
    rows_pending = true;
    rebuild_pending = rebuild_pending || rebuild;
    return;
  }
  memcpy(kTermTable.rows[row].values, values, sizeof(int32_t) * count);
  if (rebuild) RebuildFromTerms();
}

const int32_t* PersonalityRowValues(int row) {
  if (!PersonalityRowCount(row)) return nullptr;
  return row_pending[row] ? pending_values + kPendingLayout.offset[row] : kTermTable.rows[row].values;
}

int32_t TermValue(const int32_t& term) {
  const int row = RowOfTerm(term);
  return row < 0 ? term : PersonalityRowValues(row)[0];
}

void SetTermValue(int32_t& term, int32_t value) {
  const int row = RowOfTerm(term);
  if (row < 0) term = value;
  else SetPersonalityRow(row, &value, 0);
}

void PersonalityTermsChanged() {
  if (search_in_progress) rebuild_pending = true;
  else RebuildFromTerms();
}

void ApplyPendingPersonality() {
  if (rows_pending) {
    for (int row = 0; row < kPersonalityRows; row++) {
      if (!row_pending[row]) continue;
      memcpy(kTermTable.rows[row].values, pending_values + kPendingLayout.offset[row],
             sizeof(int32_t) * PersonalityRowCount(row));
      row_pending[row] = false;
    }
    rows_pending = false;
  }
  if (rebuild_pending) RebuildFromTerms();
  rebuild_pending = false;
}
