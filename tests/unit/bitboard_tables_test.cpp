/*
 * These tests check the precomputed board tables and the attack lookups built on them. Slider
 * attacks are compared with a plain ray walk over every blocker subset, while the other tables are
 * checked at chosen squares against sets written by name or built from file and rank loops.
 * Squares are numbered from a1 as 0 along the ranks to h8 as 63, and a bitboard holds one bit for
 * each. In tables indexed by side, 1 is White and 0 is Black.
 */
#include <gtest/gtest.h>

#include "tests/support/engine_setup.h"

using testing_support::Block;
using testing_support::SetFen;
using testing_support::Sq;

namespace {

// Builds a set from square names; "b2" sets bit 9, for example.
bitboard Squares(std::initializer_list<const char*> names) {
  bitboard b = 0;
  for (const char* n : names) b |= 1ULL << Sq(n);
  return b;
}

// Plain ray walk: every square up to and including the first occupied one in each direction.
bitboard WalkSlider(int sq, bitboard occupied, bool rook) {
  static const int kRook[4][2] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}};
  static const int kBishop[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
  bitboard a = 0;
  for (const auto& d : rook ? kRook : kBishop) {
    // The walk starts one step away, so the slider's own square is never included. File and rank
    // are checked separately, which stops a ray from wrapping from the h file to the a file.
    int f = sq % 8 + d[0], r = sq / 8 + d[1];
    while (f >= 0 && f < 8 && r >= 0 && r < 8) {
      a |= 1ULL << (r * 8 + f);
      if (occupied >> (r * 8 + f) & 1) break;
      f += d[0];
      r += d[1];
    }
  }
  return a;
}

// Every subset of the relevant squares, and the same subsets with noise outside the mask.
TEST(SliderAttacks, EqualRayWalksForEverySquareAndBlockerSubset) {
  Block();
  for (int rook = 0; rook < 2; rook++)
    for (int sq = 0; sq < 64; sq++) {
      // The masks leave out the last square of each ray, since a man there cannot shorten it. A
      // rook on a1 has 12 relevant squares, giving 4096 subsets.
      const bitboard mask = rook ? rook_masks[sq] : bishop_masks[sq];
      // Men outside the mask must not change the answer: the ray walk ends at the board edge
      // whether or not the edge square is occupied.
      const bitboard noise = ~mask & 0x8421'1248'8421'1248ULL;
      // The empty subset is both the first one tested and the sign that the round is complete,
      // hence the do loop.
      bitboard subset = 0;
      do {
        for (bitboard occupied : {subset, subset | noise}) {
          const bitboard got = rook ? RookAttacks(sq, occupied) : BishopAttacks(sq, occupied);
          ASSERT_EQ(got, WalkSlider(sq, occupied, rook)) << (rook ? "rook " : "bishop ") << sq;
        }
        // With a mask of binary 1010 the subsets run 0000, 0010, 1000, 1010 and then 0000 again.
        subset = (subset - mask) & mask;  // next subset of the mask
      } while (subset);
    }
}

TEST(SliderAttacks, FixedMultipliersAndLayout) {
  EXPECT_EQ(rook_magics[Sq("a1")], 0x0080001020400080ULL);
  EXPECT_EQ(rook_magics[Sq("a8")], 0x00FFFCDDFCED714AULL);
  EXPECT_EQ(rook_magics[Sq("b8")], 0x007FFCDDFCED714AULL);
  EXPECT_EQ(rook_magics[Sq("c8")], 0x003FFFCDFFD88096ULL);
  EXPECT_EQ(rook_magics[Sq("h8")], 0x0001FFFAABFAD1A2ULL);
  EXPECT_EQ(bishop_magics[Sq("a1")], 0x0002020202020200ULL);
  EXPECT_EQ(bishop_magics[Sq("h8")], 0x0002020202020200ULL);
  // A shift of 64 - 11 leaves an 11-bit index. The rook on a8 has 12 relevant squares and on b8
  // 11, so both use one bit fewer than that, while d8 keeps all of its 11.
  EXPECT_EQ(rook_shifts[Sq("a8")], 64 - 11);
  EXPECT_EQ(rook_shifts[Sq("b8")], 64 - 10);
  EXPECT_EQ(rook_shifts[Sq("c8")], 64 - 10);
  EXPECT_EQ(rook_shifts[Sq("h8")], 64 - 11);
  EXPECT_EQ(rook_shifts[Sq("d8")], 64 - 11);
  int bishop_bits = 0;
  for (int sq = 0; sq < 64; sq++) {
    // Bishops use one index bit for each relevant square, so the table sizes summed here are exact
    // powers of two.
    EXPECT_EQ(64 - bishop_shifts[sq], CountSetBits(bishop_masks[sq]));
    bishop_bits += 1 << CountSetBits(bishop_masks[sq]);
  }
  EXPECT_EQ(bishop_bits, 5248);
  EXPECT_EQ(rook_tables[0], slider_attacks);
  // Both sliders share one array. The bishops start after 102400 entries, which is 4 * 4096 + 24 *
  // 2048 + 36 * 1024, the room for rook tables at one bit per relevant square.
  EXPECT_EQ(bishop_tables[0], slider_attacks + 102400);
  EXPECT_EQ(bishop_masks[Sq("a1")], Squares({"b2", "c3", "d4", "e5", "f6", "g7"}));
  EXPECT_EQ(rook_masks[Sq("a1")], Squares({"b1", "c1", "d1", "e1", "f1", "g1", "a2", "a3", "a4",
                                           "a5", "a6", "a7"}));
}

TEST(BitboardTables, BitScansAndSentinels) {
  Block();
  // An empty set scans to 64, and entry 64 of set_mask and of the rays is empty, so the result can
  // be used as an index without a test for the empty set.
  EXPECT_EQ(LowestSetBit(0), 64);
  EXPECT_EQ(HighestSetBit(0), 64);
  EXPECT_EQ(LowestSetBit(0x8000000000000100ULL), 8);
  EXPECT_EQ(HighestSetBit(0x8000000000000100ULL), 63);
  EXPECT_EQ(CountSetBits(0xF0F0ULL), 8);
  EXPECT_EQ(set_mask[64], 0u);
  for (bitboard* ray : {ray_n, ray_ne, ray_e, ray_se, ray_s, ray_sw, ray_w, ray_nw})
    EXPECT_EQ(ray[64], 0u);
  // The small tables do not share one value for zero: it is 16, 64 or 8 depending on the table.
  EXPECT_EQ(lsb16_table[0], 16);
  EXPECT_EQ(msb16_table[0], 64);
  EXPECT_EQ(lsb8_table[0], 8);
  EXPECT_EQ(msb8_table[0x12], 4);
  // The file and the rank both contain a1 itself, which the rook does not attack, so bit 0 is
  // removed.
  EXPECT_EQ(RookAttacks(Sq("a1"), 0), (file_masks[0] | rank_masks[0]) & ~1ULL);
  EXPECT_EQ(CountSetBits(RookAttacks(Sq("a1"), 0)), 14);
  EXPECT_EQ(RookAttacks(Sq("a1"), Squares({"a4"})) & file_masks[0], Squares({"a2", "a3", "a4"}));
}

TEST(BitboardTables, LinesAndDirections) {
  Block();
  // The end squares are left out, so neighbours have an empty set between them. Squares on no
  // common line, and a square paired with itself, give all ones, which meets any occupied square
  // and so reads as blocked.
  EXPECT_EQ(between_mask[Sq("d4")][Sq("h8")], Squares({"e5", "f6", "g7"}));
  EXPECT_EQ(between_mask[Sq("d4")][Sq("e5")], 0u);
  EXPECT_EQ(between_mask[Sq("a1")][Sq("b3")], ~0ULL);
  EXPECT_EQ(between_mask[Sq("c3")][Sq("c3")], ~0ULL);
  EXPECT_EQ(between_mask[Sq("h1")][Sq("a1")], Squares({"b1", "c1", "d1", "e1", "f1", "g1"}));
  // The direction is the index step from the first square towards the second: d4 is 27 and a1 is
  // 0, reached in three steps of -9. Zero means no common line.
  EXPECT_EQ(square_direction[Sq("d4")][Sq("a1")], -9);
  EXPECT_EQ(square_direction[Sq("a1")][Sq("h1")], 1);
  EXPECT_EQ(square_direction[Sq("a1")][Sq("b3")], 0);
  EXPECT_EQ(square_direction[Sq("h1")][Sq("a8")], 7);
  EXPECT_EQ(square_direction[Sq("a8")][Sq("h1")], -7);
  EXPECT_EQ(square_direction[Sq("e4")][Sq("e4")], 0);
  EXPECT_EQ(pawn_attacks[1][Sq("d4")], Squares({"c5", "e5"}));
  EXPECT_EQ(pawn_attacks[0][Sq("d4")], Squares({"c3", "e3"}));
  EXPECT_EQ(pawn_attacks[1][Sq("a8")], 0u);
  EXPECT_EQ(pawn_attacks[0][Sq("h1")], 0u);
  EXPECT_EQ(ep_neighbours[Sq("a4")], Squares({"b4"}));
  EXPECT_EQ(ep_neighbours[Sq("e5")], Squares({"d5", "f5"}));
  EXPECT_EQ(ep_neighbours[Sq("e3")], 0u);
  EXPECT_EQ(orthogonal_lines[Sq("a1")] & 1, 1u);
}

TEST(BitboardTables, PawnStructureMasks) {
  Block();
  bitboard expect = 0;
  for (int f = 0; f <= 5; f++)
    for (int r = 2; r <= 7; r++) expect |= 1ULL << (r * 8 + f);
  // The second index changes the size of the square: 1 gives six files by six ranks, and 0 below
  // gives seven by seven.
  EXPECT_EQ(pawn_race_square[1][1][Sq("a2")], expect);  // a3-f8
  expect = 0;
  for (int f = 0; f <= 6; f++)
    for (int r = 1; r <= 7; r++) expect |= 1ULL << (r * 8 + f);
  EXPECT_EQ(pawn_race_square[1][0][Sq("a2")], expect);  // a2-g8
  EXPECT_EQ(pawn_race_square[0][0][Sq("h1")], 0u);
  const int file_a = 1, file_c = 4, file_d = 8, file_e = 16, file_h = 128;
  // Both indexes are sets of files, with bit 0 for the a file. The result is 1 for a passer
  // outside the other pawns on one side, 2 for both sides, and 0 for one between them.
  EXPECT_EQ(outside_passer_table[file_a][file_d | file_e], 1);
  EXPECT_EQ(outside_passer_table[file_a | file_h][file_d | file_e], 2);
  EXPECT_EQ(outside_passer_table[file_d][file_c | file_e], 0);
  EXPECT_EQ(outside_passer_table[0][file_d], 0);
  EXPECT_EQ(outside_passer_table[file_a][0], 1);
  bitboard block = 0;
  for (int f = 2; f <= 4; f++)
    for (int r = 4; r <= 7; r++) block |= 1ULL << (r * 8 + f);
  EXPECT_EQ(passed_pawn_mask[1][Sq("d4")], block);
  block = 0;
  for (int f = 2; f <= 4; f++)
    for (int r = 0; r <= 2; r++) block |= 1ULL << (r * 8 + f);
  EXPECT_EQ(passed_pawn_mask[0][Sq("d4")], block);
  // The mask is the rank a pawn reaches after one step from its home rank, the third for White,
  // from where the second step is made.
  EXPECT_EQ(double_push_rank[1], rank_masks[2]);
  EXPECT_EQ(double_push_rank[0], rank_masks[5]);
  EXPECT_EQ(CountSetBits(dark_squares), 32);
  EXPECT_TRUE(dark_squares & 1);
  EXPECT_EQ(hidden_passer_right[1][Sq("g1")], Squares({"h6", "h7"}));
  EXPECT_EQ(hidden_passer_left[0][Sq("b1")], Squares({"a2", "a3"}));
  // The mask clears bits 0 to 16 and bits 59 and 60 and keeps the rest.
  EXPECT_EQ(hash_score_mask, 0xE7FFFFFFFFFE0000ULL);
}

TEST(IsSquareAttacked, SlidersStopAtTheFirstMan) {
  search_block* tree = SetFen("k7/8/8/8/P7/8/8/R3K3 w - -");
  EXPECT_TRUE(IsSquareAttacked(tree, Sq("a3"), kWhite));
  // The pawn on a4 shields a8 from the rook; the next position has no pawn and the same square is
  // attacked.
  EXPECT_FALSE(IsSquareAttacked(tree, Sq("a8"), kWhite));
  tree = SetFen("7k/8/8/8/8/8/8/R3K3 w - -");
  EXPECT_TRUE(IsSquareAttacked(tree, Sq("a8"), kWhite));
  EXPECT_TRUE(IsSquareAttacked(tree, Sq("d2"), kWhite));   // king
  EXPECT_FALSE(IsSquareAttacked(tree, Sq("c3"), kWhite));
  tree = SetFen("4k3/8/8/3p4/8/8/8/4K3 w - -");
  EXPECT_TRUE(IsSquareAttacked(tree, Sq("e4"), kBlack));   // pawn d5 attacks c4 and e4
  EXPECT_FALSE(IsSquareAttacked(tree, Sq("d4"), kBlack));
}

}  // namespace
