/*
 * Checks the table that exposes the evaluation and search settings as numbered rows: its layout,
 * the settings its rows point at, the symmetry between the two colours and a sample of the values.
 * A row's type decides how many values it has and how they are arranged, so the mirror test picks
 * its index arithmetic by type. The tests read the live global settings and expect their default
 * values, so a test that changes one has to put it back.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "engine/engine.h"

namespace {

// Turns a square name into an index that counts files first, from a1 = 0 to h8 = 63: "e4" gives (4
// - 1) * 8 + 4 = 28. The name must be valid, as nothing is checked.
int Square(const char* name) { return (name[1] - '1') * 8 + (name[0] - 'a'); }

}  // namespace

TEST(PersonalityTerms, RowsKindsAndSizes) {
  int used = 0, headings = 0;
  for (int row = 0; row < kPersonalityRows; row++) {
    const personality_term& t = personality_terms[row];
    if (!t.description) {
      EXPECT_TRUE(t.type == 0 && t.size == 0 && t.values == nullptr) << row;
      continue;
    }
    used++;
    // Descriptions share one width, padding included, so that the values printed after them can
    // line up.
    EXPECT_EQ(strlen(t.description), 37u) << row;
    if (t.type == 0) {
      headings++;
      EXPECT_EQ(t.values, nullptr) << row;
      // Headings sit on rows 0, 10, 20 and so on, which leaves up to nine rows for the group below
      // each.
      EXPECT_EQ(row % 10, 0) << row;
      continue;
    }
    ASSERT_NE(t.values, nullptr) << row;
    // Indexed by type. The -1 for type 5 makes a row of that type fail; type 8 is tested apart
    // because its vectors come in three lengths.
    const int expected_size[9] = {0, 0, 2, 256, 128, -1, 32, 10, -1};
    if (t.type != 8) EXPECT_EQ(t.size, expected_size[t.type]) << row;
    else EXPECT_TRUE(t.size == 4 || t.size == 8 || t.size == 16) << row;
  }
  // With 10 headings among the 68 used rows, 58 rows carry values.
  EXPECT_EQ(used, 68);
  EXPECT_EQ(headings, 10);
  const struct {
    int row;
    const char* description;
    int type, size;
  } samples[] = {
      {0, "search options", 0, 0},        {6, "LMR min distance to frontier", 1, 0},
      {22, "wtm bonus", 2, 2},            {31, "pawn piece/square table (white)", 3, 256},
      {33, "passed pawn [rank]", 6, 32},  {52, "knight outpost [square]", 4, 128},
      {64, "bishop mobility/square (pair)", 8, 4}, {95, "king safety tropism vector", 8, 16},
      {113, "development not castled", 1, 0},
  };
  for (const auto& s : samples) {
    const personality_term& t = personality_terms[s.row];
    ASSERT_NE(t.description, nullptr) << s.row;
    // Only the beginning is compared, since the padding follows the name.
    EXPECT_EQ(std::string(t.description).substr(0, strlen(s.description)), s.description);
    EXPECT_EQ(t.type, s.type) << s.row;
    EXPECT_EQ(t.size, s.size) << s.row;
  }
}

// The table rows point at the settings themselves: a change through a row is a change of it.
TEST(PersonalityTerms, SearchSettingsAreBound) {
  const struct {
    int row;
    int32_t* setting;
    int value;
  } bound[] = {
      {1, &check_extension, 1},      {2, &null_move_reduction, 3},
      {3, &razoring_margin, 300},    {4, &futility_margin, 125},
      {5, &extended_futility_margin, 300}, {6, &lmr_min_distance, 1},
      {7, &lmr_reduction, 1},        {23, &draw_score, 1},
      {24, &skill_level, 100},
  };
  for (const auto& b : bound) {
    // The pointers must be equal: a row bound to a copy would hold the right number but leave the
    // search unchanged.
    EXPECT_EQ(personality_terms[b.row].values, b.setting) << b.row;
    EXPECT_EQ(*b.setting, b.value) << b.row;
  }
}

// Black's blocks are White's mirrored rank by rank; kind-3 endgame blocks equal the middlegame.
TEST(PersonalityTerms, BlackBlocksMirrorWhite) {
  for (int row = 0; row < kPersonalityRows; row++) {
    const personality_term& t = personality_terms[row];
    if (t.type == 3) {
      for (int phase = 0; phase < 2; phase++)
        for (int sq = 0; sq < 64; sq++) {
          // The 256 values are two phases of 128, each with Black's 64 squares before White's. sq
          // ^ 56 flips the rank and keeps the file, so a2 (8) pairs with a7 (48).
          EXPECT_EQ(t.values[phase * 128 + sq], t.values[phase * 128 + 64 + (sq ^ 56)]) << row;
          // Here the loop variable selects the colour's half, not the phase: offsets 0 and 64 are
          // compared with 128 and 192.
          EXPECT_EQ(t.values[128 + phase * 64 + sq], t.values[phase * 64 + sq]) << row;
        }
    } else if (t.type == 4) {
      for (int sq = 0; sq < 64; sq++) EXPECT_EQ(t.values[sq], t.values[64 + (sq ^ 56)]) << row;
    } else if (t.type == 6) {
      for (int phase = 0; phase < 2; phase++)
        for (int rank = 0; rank < 8; rank++)
          EXPECT_EQ(t.values[phase * 16 + rank], t.values[phase * 16 + 8 + (7 - rank)]) << row;
    }
  }
}

TEST(PersonalityTerms, TableValuesOfTheOutline) {
  const struct {
    const int32_t* block;  // White's middlegame block
    const char* square;
    int value;
  } cases[] = {
      {pawn_piece_square[0][1], "a7", 70},   {pawn_piece_square[0][1], "h7", 70},
      {pawn_piece_square[0][1], "d2", -12},  {pawn_piece_square[0][1], "a2", 0},
      {pawn_piece_square[0][1], "c3", 1},    {pawn_piece_square[0][1], "g5", 6},
      {pawn_piece_square[0][1], "e6", 30},   {pawn_piece_square[0][1], "d4", 13},
      {knight_piece_square[0][1], "b1", -19}, {knight_piece_square[0][1], "e5", 28},
      {knight_piece_square[0][1], "d6", 27}, {knight_piece_square[0][1], "f3", 19},
      {knight_piece_square[0][1], "h4", 1},  {knight_piece_square[0][1], "a8", -29},
      {bishop_piece_square[0][1], "c1", -8}, {bishop_piece_square[0][1], "g2", 8},
      {bishop_piece_square[0][1], "d5", 16}, {queen_piece_square[0][1], "a4", 0},
      {queen_piece_square[0][1], "e5", 8},   {queen_piece_square[0][1], "d1", 0},
      {king_square_normal[1], "h4", -40},    {king_square_normal[1], "b2", -10},
      {king_square_normal[1], "d3", 20},     {king_square_normal[1], "f4", 40},
      {king_square_normal[1], "c6", 60},     {king_square_kside[1], "a3", -60},
      {king_square_kside[1], "c7", -20},     {king_square_kside[1], "f6", 60},
      {king_square_qside[1], "h3", -60},     {king_square_qside[1], "c5", 60},
      {knight_outpost[1], "b4", 1},          {knight_outpost[1], "d5", 8},
      {knight_outpost[1], "c6", 4},          {knight_outpost[1], "a5", 0},
      {knight_outpost[1], "d3", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(c.block[Square(c.square)], c.value) << c.square;
  // The last index is a rank counted from 0, so 6 is White's seventh rank; index 1 in Black's
  // block below is equally one step from promotion.
  EXPECT_EQ(passed_pawn_value[1][1][6], 234);
  EXPECT_EQ(passed_pawn_value[0][0][1], 200);
  EXPECT_EQ(passed_pawn_blockaded[1][0][2], 60);
  for (int i = 0; i < 16; i++) EXPECT_EQ(king_safety_shelter_vector[i], 7 * i);
}
