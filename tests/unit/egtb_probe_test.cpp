// The probe from end to end: table files of the tests' own solver, registered from a directory,
// probed for every legal position of KQK, KRK and KPK in both colourings and with either side to
// move through the engine's ProbeTablebase (material, availability, index function, cache, value
// mapping, score), from plain and compressed files, with a cache of one entry and of 1 MiB; and
// the value mapping of stored bytes and two-byte entries.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "egtb/block_cache.h"
#include "egtb/egtb.h"
#include "egtb/registration.h"
#include "engine/engine.h"
#include "tests/support/engine_setup.h"
#include "tests/support/tb_files.h"

namespace {

using tb_files::ScratchDir;

// The search score of a stored byte for the side to move, worked out from the distances.
int ExpectedScore(int8_t b, int wtm) {
  if (b == 0) return side_draw_score[wtm];
  if (b > 0) return 32768 - 2 * (127 - b);  // mates in 127 - b moves
  return 2 * (b + 126) - 32768;             // is mated in b + 126 moves
}

// One probe: the board in one colouring, the expected score and where the table holds it.
struct Probe {
  int8_t board[64];
  int wtm;
  int8_t stored;
  int row, side;
  uint32_t index;
};

// Every legal position of the three tables, in both colourings: as solved (White has the man)
// and with the colours exchanged and the board turned (Black has it, the other side to move).
std::vector<Probe> AllProbes() {
  const tb_files::Tables& tables = tb_files::LaidOut();
  std::vector<Probe> probes;
  for (const tb_files::Table* table : tables.all) {
    const int kind = table->man == tb_solver::kQueen ? kQueen : table->man == tb_solver::kRook ? kRook : kPawn;
    for (int stm = 0; stm < 2; stm++)
      for (int wk = 0; wk < 64; wk++)
        for (int bk = 0; bk < 64; bk++)
          for (int sq = 0; sq < 64; sq++) {
            const int8_t b = table->solved->Byte(stm, wk, bk, sq);
            if (b == tb_solver::kNotLegal) continue;
            const uint32_t index = table->index[size_t(tb_solver::At(stm, wk, bk, sq))];
            for (int swap = 0; swap < 2; swap++) {
              Probe p{};
              const int turn = swap ? 56 : 0, sign = swap ? -1 : 1;
              p.board[wk ^ turn] = int8_t(sign * kKing);
              p.board[bk ^ turn] = int8_t(-sign * kKing);
              p.board[sq ^ turn] = int8_t(sign * kind);
              p.wtm = (stm == 0) != (swap == 1);
              p.stored = b;
              p.row = table->row;
              p.side = stm;
              p.index = index;
              probes.push_back(p);
            }
          }
  }
  return probes;
}

// Probes each position through the engine; returns the number of wrong answers (the first few
// described in `faults`).
int ProbeAll(const std::vector<Probe>& probes, std::string* faults) {
  search_block* tree = testing_support::Block();
  tree->ply_states[1] = ply_state{};
  int wrong = 0;
  for (const Probe& p : probes) {
    memcpy(tree->position.board, p.board, 64);
    RebuildPositionState(tree);
    int score = 12345;
    const int found = ProbeTablebase(tree, 1, p.wtm, &score);
    const int want = ExpectedScore(p.stored, p.wtm);
    if (found && score == want) continue;
    if (++wrong <= 5) {
      char text[160];
      snprintf(text, sizeof text, "row %d side %d index %u wtm %d: found %d score %d, want %d\n",
               p.row, p.side, p.index, p.wtm, found, score, want);
      *faults += text;
    }
  }
  return wrong;
}

TEST(EGTBSolver, LongestWinsAndLayout) {
  const tb_files::Tables& tables = tb_files::LaidOut();
  ASSERT_EQ(tables.fault, "");
  EXPECT_EQ(tables.kqk.solved->longest_win[0], 10);
  EXPECT_EQ(tables.krk.solved->longest_win[0], 16);
  EXPECT_EQ(tables.kpk.solved->longest_win[0], 28);
  // Known values: the pawn in front of a king with the opposition is a draw; a king and queen
  // mate in one.
  const tb_solver::Solved& kpk = *tables.kpk.solved;
  using testing_support::Sq;
  EXPECT_EQ(kpk.Byte(0, Sq("d1"), Sq("d3"), Sq("d2")), 0);
  EXPECT_EQ(tables.kqk.solved->Byte(0, Sq("c6"), Sq("a8"), Sq("b1")), 126);  // Qb7#
  EXPECT_EQ(tables.kqk.solved->Byte(1, Sq("c6"), Sq("a8"), Sq("b7")), -126);  // mated now
  // Every index of a side lies below its entries, and the largest one taken is the last.
  for (const tb_files::Table* table : tables.all)
    for (int side = 0; side < 2; side++)
      EXPECT_NE(table->bytes[side].back(), uint8_t(tb_solver::kNotLegal)) << table->name << side;
}

TEST(EGTBProbe, EveryPositionFromPlainAndCompressedFiles) {
  const std::vector<Probe> probes = AllProbes();
  ASSERT_GT(probes.size(), 2000000u);
  // For the one-entry cache, the positions in file order, so that most probes find their block.
  std::vector<Probe> in_file_order = probes;
  std::stable_sort(in_file_order.begin(), in_file_order.end(), [](const Probe& a, const Probe& b) {
    return a.row != b.row ? a.row < b.row : a.side != b.side ? a.side < b.side : a.index < b.index;
  });
  // And a sample in random order, each probe likely to evict the block of the one before.
  std::vector<Probe> sample = probes;
  std::shuffle(sample.begin(), sample.end(), std::mt19937(17));
  sample.resize(20000);

  for (bool compressed : {false, true}) {
    ScratchDir dir;
    ASSERT_TRUE(tb_files::WriteAll(dir.path, compressed));
    ASSERT_EQ(EGTBInitialize(dir.path.c_str()), 3);
    for (size_t bytes : {size_t(8260), size_t(1) << 20}) {
      std::vector<uint8_t> memory(bytes);
      ASSERT_EQ(EGTBSetCache(memory.data(), bytes), 1);
      ASSERT_EQ(egtb_cache_entries, bytes == 8260 ? 1 : 126);
      std::string faults;
      const std::vector<Probe>& list = bytes == 8260 ? in_file_order : probes;
      EXPECT_EQ(ProbeAll(list, &faults), 0) << (compressed ? "compressed" : "plain") << " cache "
                                            << bytes << "\n" << faults;
      if (bytes == 8260) {
        EXPECT_EQ(ProbeAll(sample, &faults), 0) << "shuffled\n" << faults;
      }
      for (int row : {1, 4, 5})
        for (int side = 0; side < 2; side++) EXPECT_TRUE(EGTBIsAvailable(row, side));
      EGTBSetCache(nullptr, 0);
    }
  }
  EGTBInitialize(nullptr);
}

// Stored bytes and two-byte entries as probe values, the blocks and offsets they are read from,
// symmetric rows and the fixed kppkp answers.
TEST(EGTBProbe, ValueMapping) {
  ScratchDir tb;
  const int kqk = tb_files::Row("kqk"), knkn = tb_files::Row("knkn"), kppkp = tb_files::Row("kppkp");
  const int two = tb_files::Row("krnknn");
  const struct {
    int8_t stored;
    int32_t value;
  } bytes[] = {{0, 0},         {1, 32641},      {126, 32766},   {127, EGTB_NO_VALUE},
               {-1, -32641},   {-126, -32766},  {-127, -32640}, {-128, 32640}};
  std::vector<uint8_t> side(size_t(egtb_table[kqk].entries[0]), 0);
  for (size_t i = 0; i < 8; i++) side[i] = uint8_t(bytes[i].stored);
  side[8191] = 5, side[8192] = 6;
  ASSERT_TRUE(tb_files::WriteBytes(tb / "kqk.nbw", side));
  // Two-byte entries, low byte first; entry 4096 starts block 1.
  std::vector<uint8_t> wide(3 * 8192, 0);
  const uint8_t pairs[][2] = {{0x80, 0x7F}, {0xFF, 0x7F}, {0x00, 0x80}, {0x34, 0x12}};
  for (size_t i = 0; i < 3; i++) wide[2 * i] = pairs[i][0], wide[2 * i + 1] = pairs[i][1];
  wide[8192] = pairs[3][0], wide[8193] = pairs[3][1];
  ASSERT_TRUE(tb_files::WriteBytes(tb / "krnknn.nbw", wide));
  // A symmetric row keeps only its White-to-move file.
  std::vector<uint8_t> symmetric(size_t(egtb_table[knkn].entries[0]), 0);
  symmetric[1000] = 120;
  ASSERT_TRUE(tb_files::WriteBytes(tb / "knkn.nbw", symmetric));
  // kppkp, both sides all draws, written sparse.
  ASSERT_TRUE(tb_files::WriteSparse(tb / "kppkp.nbw", egtb_table[kppkp].entries[0], 0, {}));
  ASSERT_TRUE(tb_files::WriteSparse(tb / "kppkp.nbb", egtb_table[kppkp].entries[1], 0, {}));
  ASSERT_EQ(EGTBInitialize(tb.path.c_str()), 6);
  std::vector<uint8_t> memory(1 << 20);
  ASSERT_EQ(EGTBSetCache(memory.data(), memory.size()), 1);

  for (size_t i = 0; i < 8; i++) EXPECT_EQ(EGTBProbeValue(kqk, 0, i), bytes[i].value) << i;
  EXPECT_EQ(EGTBProbeValue(kqk, 0, 8191), 32645);
  EXPECT_EQ(EGTBProbeValue(kqk, 0, 8192), 32646);
  EXPECT_EQ(EGTBProbeValue(kqk, 1, 0), EGTB_NO_VALUE);  // no Black-to-move file
  EXPECT_EQ(EGTBProbeValue(two, 0, 0), 32640);
  EXPECT_EQ(EGTBProbeValue(two, 0, 1), EGTB_NO_VALUE);
  EXPECT_EQ(EGTBProbeValue(two, 0, 2), -32768);
  EXPECT_EQ(EGTBProbeValue(two, 0, 4096), 0x1234);
  EXPECT_EQ(EGTBProbeValue(knkn, 1, 1000), 32760);
  EXPECT_EQ(EGTBProbeValue(knkn, 0, 1000), 32760);

  const uint64_t fixed[] = {56802428, 56811076, 56849992, 56858640, 59592489, 67775659, 71071628};
  for (uint64_t index : fixed) {
    EXPECT_EQ(EGTBProbeValue(kppkp, 1, index), -32639) << index;
    EXPECT_EQ(EGTBProbeValue(kppkp, 0, index), 0) << index;  // read normally
    EXPECT_EQ(EGTBProbeValue(kppkp, 1, index + 1), 0) << index;
  }
  // Through the engine, once the five-man index functions stand: Kd1, Pe3, Pe4 against Kb2, Pb5
  // with Black to move scores the fixed answer.
  if (EGTBIndexFunction(kppkp, 1)) {
    search_block* tree = testing_support::SetFen("8/8/8/1p6/4P3/4P3/1k6/3K4 b - -");
    int score = 0;
    EXPECT_EQ(ProbeTablebase(tree, 1, 0, &score), 1);
    EXPECT_EQ(score, -32514);
  }
  // The seven answers read nothing: the cache holds no block of that side.
  EGTBSetCache(memory.data(), memory.size());
  for (uint64_t index : fixed) EGTBProbeValue(kppkp, 1, index);
  for (int k = 0; k < EGTB_BUCKETS; k++) EXPECT_EQ(egtb_table[kppkp].bucket_array[1][k].head, EGTB_NO_ENTRY);
  // Cache off: nothing has a value, the fixed answers included.
  EGTBSetCache(nullptr, 0);
  EXPECT_EQ(EGTBProbeValue(kppkp, 1, 71071628), EGTB_NO_VALUE);
  EXPECT_EQ(EGTBProbeValue(kqk, 0, 1), EGTB_NO_VALUE);
  EGTBInitialize(nullptr);
}

// The engine's scores of the extreme bytes, each through a table of that one byte.
TEST(EGTBProbe, EngineScoresOfStoredBytes) {
  ScratchDir tb;
  const int kqk = tb_files::Row("kqk"), krk = tb_files::Row("krk");
  auto fill = [&](const char* name, int row, int side, int8_t b) {
    ASSERT_TRUE(tb_files::WriteBytes(tb / name, std::vector<uint8_t>(size_t(egtb_table[row].entries[side]), uint8_t(b))));
  };
  fill("kqk.nbw", kqk, 0, 126);
  fill("kqk.nbb", kqk, 1, -126);
  fill("krk.nbw", krk, 0, -127);
  fill("krk.nbb", krk, 1, -128);
  ASSERT_EQ(EGTBInitialize(tb.path.c_str()), 3);
  std::vector<uint8_t> memory(1 << 20);
  ASSERT_EQ(EGTBSetCache(memory.data(), memory.size()), 1);
  const struct {
    const char* fen;
    int score;
  } cases[] = {
      {"8/8/8/8/8/2k5/8/4K2Q w - -", 32766},    // White to move in the queen's table
      {"8/8/8/8/8/2k5/8/4K2Q b - -", -32768},
      {"8/8/8/8/8/2k5/8/4K2R w - -", -32516},
      {"8/8/8/8/8/2k5/8/4K2R b - -", 32514},
      {"4k2q/8/2K5/8/8/8/8/8 b - -", 32766},    // colours exchanged: Black has the queen
      {"4k2r/8/2K5/8/8/8/8/8 w - -", 32514},
  };
  for (const auto& c : cases) {
    search_block* tree = testing_support::SetFen(c.fen);
    int score = 0;
    EXPECT_EQ(ProbeTablebase(tree, 1, side_to_move, &score), 1) << c.fen;
    EXPECT_EQ(score, c.score) << c.fen;
  }
  EGTBSetCache(nullptr, 0);
  EGTBInitialize(nullptr);
}

}  // namespace
