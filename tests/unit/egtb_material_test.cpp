// Material lookups of the probe: the material tree with registered rows, name parsing, and
// which rows and sides count as available.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "egtb/egtb.h"
#include "tests/support/fresh_process.h"

namespace {

int Row(const char* name) {
  for (int row = 1; row <= EGTB_ROWS; row++) {
    if (std::string(egtb_table[row].table_name) == name) return row;
  }
  return 0;
}

// Counts of a position: White's pawns..queens, then Black's.
int Find(int wp, int wn, int wb, int wr, int wq, int bp, int bn, int bb, int br, int bq) {
  int32_t counts[10] = {wp, wn, wb, wr, wq, bp, bn, bb, br, bq};
  return EGTBFindTable(counts);
}

int CountNodes(const EGTBMaterialNode* node, int level) {
  if (level == 9) return 1;
  int n = 1;
  for (int c = 0; c <= node->max_count; c++) n += CountNodes(node->slots[c].next, level + 1);
  return n;
}

// The tree is built once per program, so one walk goes through registration in order.
void WalkThroughRegistration() {
  EXPECT_EQ(Find(0, 0, 0, 0, 1, 0, 0, 0, 1, 0), 0) << "no tree yet";
  EGTBBuildMaterialTree();
  EGTBBuildMaterialTree();
  EXPECT_EQ(CountNodes(&egtb_material_tree, 0), 2002);
  EXPECT_EQ(egtb_material_tree.max_count, 4);

  EXPECT_EQ(Find(0, 0, 0, 0, 1, 0, 0, 0, 1, 0), 0) << "kqkr not registered yet";
  ASSERT_TRUE(EGTBRegisterMaterial(&egtb_table[Row("kqkr")]));
  EXPECT_EQ(Find(0, 0, 0, 0, 1, 0, 0, 0, 1, 0), 19);
  EXPECT_EQ(Find(0, 0, 0, 1, 0, 0, 0, 0, 0, 1), -19);
  ASSERT_TRUE(EGTBRegisterMaterial(&egtb_table[Row("knkn")]));
  EXPECT_EQ(Find(0, 1, 0, 0, 0, 0, 1, 0, 0, 0), 8);
  ASSERT_TRUE(EGTBRegisterMaterial(&egtb_table[Row("kpkp")]));
  EXPECT_EQ(Find(1, 0, 0, 0, 0, 1, 0, 0, 0, 0), -6);
  ASSERT_TRUE(EGTBRegisterMaterial(&egtb_table[Row("kqkr")]));  // again: harmless
  EXPECT_EQ(Find(0, 0, 0, 0, 1, 0, 0, 0, 1, 0), 19);

  // Counts beyond the tree, or negative, reach no leaf.
  EXPECT_EQ(Find(3, 0, 0, 0, 0, 2, 0, 0, 0, 0), 0);
  EXPECT_EQ(Find(0, 0, 0, 0, 5, 0, 0, 0, 0, 0), 0);
  EXPECT_EQ(Find(-1, 0, 0, 0, 1, 0, 0, 0, 1, 0), 0);
  int32_t too_many[10] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 5};
  EXPECT_FALSE(EGTBStoreMaterial(7, too_many));

  for (int row = 1; row <= EGTB_ROWS; row++) ASSERT_TRUE(EGTBRegisterMaterial(&egtb_table[row]));
  for (int row = 1; row <= EGTB_ROWS; row++) {
    const EGTBDescriptor& d = egtb_table[row];
    int32_t counts[10], swapped[10];
    EGTBCountPieces(counts, d.table_name);
    for (int i = 0; i < 5; i++) swapped[i] = counts[i + 5], swapped[i + 5] = counts[i];
    bool symmetric = d.table_flags & EGTB_SYMMETRIC;
    EXPECT_EQ(EGTBFindTable(counts), row == 6 ? -6 : row) << d.table_name;
    EXPECT_EQ(EGTBFindTable(swapped), symmetric ? row : -row) << d.table_name;
  }
  EXPECT_EQ(Find(0, 0, 0, 0, 0, 0, 0, 0, 0, 0), 0);
}

// The walk needs a program in which no tree was built yet and no table registered, whatever
// other tests of this binary did before.
TEST(EGTBMaterial, LookupsAfterRegistration) { testing_support::ExpectInFreshProcess(WalkThroughRegistration); }

// A level built outside the tree, once the tree exists, gets nodes of its own and leaves the
// tree as it was; counts that a node cannot hold get no node.
TEST(EGTBMaterial, LevelsBeyondTheTree) {
  EGTBBuildMaterialTree();
  ASSERT_TRUE(EGTBRegisterMaterial(&egtb_table[Row("kqkr")]));
  static EGTBMaterialNode* extra[3];
  for (EGTBMaterialNode*& node : extra) {
    node = EGTBBuildMaterialLevel(4, 1);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->max_count, 4);
    for (int c = 0; c <= 4; c++) {
      EXPECT_EQ(node->slots[c].next->max_count, 4 - c);
      for (int d = 0; d <= 4 - c; d++) EXPECT_EQ(node->slots[c].next->slots[d].row, 0);
    }
  }
  EXPECT_EQ(CountNodes(&egtb_material_tree, 0), 2002);
  EXPECT_EQ(Find(0, 0, 0, 0, 1, 0, 0, 0, 1, 0), 19);
  EXPECT_EQ(Find(0, 0, 0, 1, 0, 0, 0, 0, 0, 1), -19);
  for (auto [max_count, levels] : {std::pair{5, 0}, {-1, 0}, {2, -1}, {2, 10}}) {
    EXPECT_EQ(EGTBBuildMaterialLevel(max_count, levels), nullptr) << max_count << " " << levels;
  }
}

TEST(EGTBMaterial, NameParsing) {
  struct {
    const char* name;
    int32_t counts[10];
  } cases[] = {
      {"kpk", {1, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"kqrbkn", {0, 0, 1, 1, 1, 0, 1, 0, 0, 0}},
      {"kppkpp", {2, 0, 0, 0, 0, 2, 0, 0, 0, 0}},
      {"kxk", {1, 0, 0, 0, 0, 0, 0, 0, 0, 0}},  // any other letter is a pawn
      {"kqq", {0, 0, 0, 0, 2, 0, 0, 0, 0, 0}},  // no second king: Black has nothing
      {"", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    int32_t counts[10];
    EGTBCountPieces(counts, c.name);
    for (int i = 0; i < 10; i++) EXPECT_EQ(counts[i], c.counts[i]) << c.name << " " << i;
  }
  int32_t side[5];
  const char* text = "rbkq";
  EXPECT_EQ(EGTBCountSide(side, text), text + 2);
  EXPECT_EQ(side[3] + side[2], 2);
}

TEST(EGTBMaterial, AvailabilityAndIndexFunctions) {
  static char path[] = "TB/path";
  int knkn = Row("knkn"), kqkr = Row("kqkr"), split = Row("kqbnkq");
  ASSERT_TRUE(egtb_table[split].table_flags & EGTB_SPLIT);
  EXPECT_FALSE(EGTBIsAvailable(knkn, 0));
  egtb_table[knkn].file_path[0][0] = path;
  EXPECT_TRUE(EGTBIsAvailable(knkn, 1)) << "a symmetric row answers from its White-to-move file";
  egtb_table[kqkr].file_path[1][0] = path;
  EXPECT_FALSE(EGTBIsAvailable(kqkr, 0));
  EXPECT_TRUE(EGTBIsAvailable(kqkr, 1));
  EXPECT_EQ(EGTBIndexFunction(knkn, 1), &EGTBIndex_knkn_btm);
  EXPECT_EQ(EGTBIndexFunction(kqkr, 0), &EGTBIndex_kqkr_wtm);

  // A split side is available through any one registered part, and not without one.
  EXPECT_EQ(EGTBPartCount(split, 0), 3);
  EXPECT_EQ(EGTBIndexFunction(split, 0), &EGTBIndex_kqbnkq_wtm);
  EXPECT_FALSE(EGTBIsAvailable(split, 0));
  egtb_table[split].file_path[0][1] = path;
  EXPECT_TRUE(EGTBIsAvailable(split, 0));
  EXPECT_EQ(EGTBPartCount(Row("kqkr"), 0), 1);
  // A row whose index functions do not exist yet is never available.
  for (int row = 1; row <= EGTB_ROWS; row++) {
    if (egtb_table[row].index_fn[0] != nullptr) continue;
    egtb_table[row].file_path[0][0] = path;
    EXPECT_FALSE(EGTBIsAvailable(row, 0)) << row;
    egtb_table[row].file_path[0][0] = nullptr;
  }

  for (int bad : {-1, 0, 441, 100000}) {
    EXPECT_FALSE(EGTBIsAvailable(bad, 0));
    EXPECT_EQ(EGTBIndexFunction(bad, 0), nullptr);
    EXPECT_EQ(EGTBPartCount(bad, 0), bad == 0 ? 1 : 0);
  }
  EXPECT_EQ(EGTBPartCount(split, 2), 0);
  EXPECT_FALSE(EGTBIsAvailable(kqkr, 2));
  EXPECT_EQ(EGTBIndexFunction(kqkr, -1), nullptr);
  // Every row has both index functions.
  for (int row = 1; row <= EGTB_ROWS; row++) {
    EXPECT_NE(EGTBIndexFunction(row, 0), nullptr) << row;
    EXPECT_NE(EGTBIndexFunction(row, 1), nullptr) << row;
  }
  egtb_table[knkn].file_path[0][0] = nullptr;
  egtb_table[kqkr].file_path[1][0] = nullptr;
  egtb_table[split].file_path[0][1] = nullptr;
}

}  // namespace
