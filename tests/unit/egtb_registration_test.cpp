// Registration of table files: the names tried and the directory list, the first directory
// winning, split parts, the piece count returned, and the set-up errors that end the program
// (each in a child process) with their messages.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "egtb/block_cache.h"
#include "egtb/decompress.h"
#include "egtb/egtb.h"
#include "egtb/registration.h"
#include "tests/support/decomp_encoder.h"
#include "tests/support/tb_files.h"

namespace {

using tb_files::RegisteredPath;
using tb_files::Row;
using tb_files::ScratchDir;

const int kKqk = Row("kqk"), kKrk = Row("krk"), kKpk = Row("kpk");

std::vector<uint8_t> Side(int row, int side) {
  return tb_files::Pattern(egtb_table[row].entries[side], uint32_t(row * 2 + side));
}

void WritePlain(const std::string& path, int row, int side) {
  ASSERT_TRUE(tb_files::WriteBytes(path, Side(row, side))) << path;
}

void WriteCompressed(const std::string& path, int row, int side) {
  ASSERT_TRUE(tb_files::WriteBytes(path, tb_files::Compressed(Side(row, side)))) << path;
}

// Registration with the program ending: the statement runs in a child whose standard output is
// its standard error, which the death test reads.
#define EXPECT_SETUP_FAILURE(list, message)                                        \
  EXPECT_EXIT(                                                                     \
      {                                                                            \
        dup2(2, 1);                                                                \
        EGTBInitialize(list);                                                      \
      },                                                                           \
      ::testing::ExitedWithCode(1), message)

class EGTBRegistration : public ::testing::Test {
 protected:
  void TearDown() override {
    EGTBSetCache(nullptr, 0);
    EGTBInitialize(nullptr);
  }
};

TEST_F(EGTBRegistration, NamesAndDirectoryList) {
  ScratchDir tb;
  WritePlain(tb / "kqk.nbw", kKqk, 0);
  WritePlain(tb / "kqk.nbb", kKqk, 1);
  // A directory entry joins with one "/" whether or not it ends in one.
  for (const std::string& list : {tb.path, tb.path + "/"}) {
    EXPECT_EQ(EGTBInitialize(list.c_str()), 3);
    EXPECT_EQ(RegisteredPath(kKqk, 0), tb.path + "/kqk.nbw");
    EXPECT_EQ(RegisteredPath(kKqk, 1), tb.path + "/kqk.nbb");
    EXPECT_EQ(RegisteredPath(kKrk, 0), "");
    EXPECT_FALSE(EGTBIsAvailable(kKrk, 0));
    EXPECT_TRUE(EGTBIsAvailable(kKqk, 1));
  }
  // A null list forgets everything.
  EXPECT_EQ(EGTBInitialize(nullptr), 0);
  EXPECT_EQ(RegisteredPath(kKqk, 0), "");
  EXPECT_FALSE(EGTBIsAvailable(kKqk, 0));
  EXPECT_EQ(egtb_table[kKqk].bucket_array[0], nullptr);

  // An empty entry is the current directory: names without a prefix.
  char here[4096];
  ASSERT_TRUE(getcwd(here, sizeof here));
  ASSERT_EQ(chdir(tb.path.c_str()), 0);
  for (const char* list : {"", ";", "/nonexistent,"}) {
    EXPECT_EQ(EGTBInitialize(list), 3) << list;
    EXPECT_EQ(RegisteredPath(kKqk, 0), "kqk.nbw") << list;
  }
  ASSERT_EQ(chdir(here), 0);
}

TEST_F(EGTBRegistration, FirstDirectoryWins) {
  ScratchDir a, b;
  WritePlain(a / "kqk.nbw", kKqk, 0);
  WritePlain(b / "kqk.nbw", kKqk, 0);
  WritePlain(b / "krk.nbw", kKrk, 0);
  EXPECT_EQ(EGTBInitialize((a.path + ";" + b.path).c_str()), 3);
  EXPECT_EQ(RegisteredPath(kKqk, 0), a / "kqk.nbw");
  EXPECT_EQ(RegisteredPath(kKrk, 0), b / "krk.nbw");
  EXPECT_EQ(EGTBInitialize((b.path + "," + a.path).c_str()), 3);
  EXPECT_EQ(RegisteredPath(kKqk, 0), b / "kqk.nbw");
  // A plain file is found before a compressed one in the same directory.
  WriteCompressed(a / "krk.nbw.emd", kKrk, 0);
  EXPECT_EQ(EGTBInitialize((a.path + ";" + b.path).c_str()), 3);
  EXPECT_EQ(RegisteredPath(kKrk, 0), a / "krk.nbw.emd");
  EXPECT_NE(egtb_table[kKrk].part_decomp[0][0], nullptr);
  EXPECT_EQ(egtb_table[kKqk].part_decomp[0][0], nullptr);
}

TEST_F(EGTBRegistration, CompressedNameForms) {
  ScratchDir tb;
  // Each form alone in the directory is found; the probe reads the right bytes through it.
  const char* forms[] = {"kpk.nbw", "kpk.nbw.emd", "kpk_nbw.emd", "kpk_nbw_emd", "kpknbw.emd"};
  std::vector<uint8_t> memory(1 << 20);
  const std::vector<uint8_t> bytes = Side(kKpk, 0);
  for (const char* form : forms) {
    std::filesystem::remove_all(tb.path);
    std::filesystem::create_directory(tb.path);
    if (std::string(form) == "kpk.nbw") WritePlain(tb / form, kKpk, 0);
    else WriteCompressed(tb / form, kKpk, 0);
    EXPECT_EQ(EGTBInitialize(tb.path.c_str()), 3) << form;
    EXPECT_EQ(RegisteredPath(kKpk, 0), tb / form);
    ASSERT_EQ(EGTBSetCache(memory.data(), memory.size()), 1);
    for (uint64_t i : {uint64_t(0), uint64_t(8191), uint64_t(8192), bytes.size() - 1}) {
      const int8_t b = int8_t(bytes[i]);
      const int32_t want = b == 0 ? 0 : b > 0 ? 32640 + b : b - 32640;
      EXPECT_EQ(EGTBProbeValue(kKpk, 0, i), want) << form << " " << i;
    }
  }
  // The short form serves tables of up to five men only; names that are not files count as
  // absent.
  std::filesystem::remove_all(tb.path);
  std::filesystem::create_directory(tb.path);
  const int six = Row("kqqkqq");
  ASSERT_GT(six, 145);
  ASSERT_FALSE(egtb_table[six].table_flags & EGTB_SPLIT);
  ASSERT_TRUE(tb_files::WriteBytes(tb / "kqqkqqnbw.emd", {1, 2, 3}));
  std::filesystem::create_directory(tb / "kqk.nbw");
  EXPECT_EQ(EGTBInitialize(tb.path.c_str()), 0);
}

TEST_F(EGTBRegistration, PieceCountAndSplitParts) {
  ScratchDir a, b;
  WritePlain(a / "krk.nbw", kKrk, 0);
  EXPECT_EQ(EGTBInitialize(a.path.c_str()), 3);
  // Rows up to 35 give 4.
  const int kqkr = Row("kqkr");
  ASSERT_EQ(kqkr, 19);
  WritePlain(a / "kqkr.nbb", kqkr, 1);
  EXPECT_EQ(EGTBInitialize(a.path.c_str()), 4);
  EXPECT_FALSE(EGTBIsAvailable(kqkr, 0));
  EXPECT_TRUE(EGTBIsAvailable(kqkr, 1));
  // A five-man side, of 84 million entries (written sparse).
  const int kppkp = Row("kppkp");
  ASSERT_TRUE(tb_files::WriteSparse(b / "kppkp.nbw", egtb_table[kppkp].entries[0], 0, {}));
  EXPECT_EQ(EGTBInitialize(b.path.c_str()), 5);
  // A split side of a six-man table whose part 2 is missing registers parts 0 and 1; its sides
  // of 2^31 entries and more are taken without a length test.
  const int split = Row("krbkbn");
  ASSERT_TRUE(egtb_table[split].table_flags & EGTB_SPLIT);
  ASSERT_EQ(EGTBPartCount(split, 1), 3);
  ASSERT_TRUE(tb_files::WriteBytes(a / "krbkbn.0.nbb", {}));
  ASSERT_TRUE(tb_files::WriteBytes(b / "krbkbn.1.nbb", {}));
  EXPECT_EQ(EGTBInitialize((a.path + ";" + b.path).c_str()), 6);
  EXPECT_EQ(RegisteredPath(split, 1, 0), a / "krbkbn.0.nbb");
  EXPECT_EQ(RegisteredPath(split, 1, 1), b / "krbkbn.1.nbb");
  EXPECT_EQ(RegisteredPath(split, 1, 2), "");
  EXPECT_NE(egtb_table[split].bucket_array[1], nullptr);
  EXPECT_EQ(egtb_table[split].bucket_array[0], nullptr);
  // Part 2 without part 0 is not looked for: the side stops at its first missing part.
  ASSERT_TRUE(tb_files::WriteBytes(a / "krbkbn.2.nbw", {}));
  ASSERT_TRUE(tb_files::WriteBytes(a / "krbkbn.a.nbw", {}));
  EXPECT_EQ(EGTBInitialize(a.path.c_str()), 6);
  EXPECT_EQ(RegisteredPath(split, 0, 2), "");
  // A part character beyond 9 is a letter: part 10 of the largest split side.
  int largest = 1;
  for (int row = 1; row <= EGTB_ROWS; row++)
    if (EGTBPartCount(row, 0) > EGTBPartCount(largest, 0)) largest = row;
  ASSERT_GE(EGTBPartCount(largest, 0), 11);
  ScratchDir c;
  const std::string name = egtb_table[largest].table_name;
  for (int part = 0; part <= 10; part++) {
    const char ch = char(part < 10 ? '0' + part : 'a' + part - 10);
    ASSERT_TRUE(tb_files::WriteBytes(c / (name + "." + ch + ".nbw"), {}));
  }
  EXPECT_EQ(EGTBInitialize(c.path.c_str()), 6);
  EXPECT_EQ(RegisteredPath(largest, 0, 10), c / (name + ".a.nbw"));
  EXPECT_EQ(RegisteredPath(largest, 0, 11), "");
}

TEST_F(EGTBRegistration, LengthTest) {
  ScratchDir tb;
  std::vector<uint8_t> bytes = Side(kKqk, 0);
  bytes.push_back(0);
  ASSERT_TRUE(tb_files::WriteBytes(tb / "kqk.nbw", bytes));
  const std::string too_long = "^\\*\\*\\* " + tb.path + "/kqk\\.nbw corrupted 25629 25629 25630\n$";
  EXPECT_SETUP_FAILURE(tb.path.c_str(), too_long);
  bytes.resize(bytes.size() - 2);
  ASSERT_TRUE(tb_files::WriteBytes(tb / "kqk.nbw", bytes));
  EXPECT_SETUP_FAILURE(tb.path.c_str(), "kqk\\.nbw corrupted 25629 25629 25628\n$");
  // A compressed file holding one entry too many.
  bytes.resize(bytes.size() + 2);
  std::filesystem::remove(tb / "kqk.nbw");
  ASSERT_TRUE(tb_files::WriteBytes(tb / "kqk.nbw.emd", tb_files::Compressed(bytes)));
  EXPECT_SETUP_FAILURE(tb.path.c_str(), "kqk\\.nbw\\.emd corrupted 25629 25629 25630\n$");
  // A two-byte table's plain file is taken whatever its length.
  ScratchDir two;
  ASSERT_TRUE(egtb_table[Row("krnknn")].table_flags & EGTB_16BIT);
  ASSERT_TRUE(tb_files::WriteBytes(two / "krnknn.nbw", {1, 2, 3}));
  EXPECT_EQ(EGTBInitialize(two.path.c_str()), 6);
}

TEST_F(EGTBRegistration, BrokenCompressedFiles) {
  ScratchDir tb;
  EncOptions small_blocks;
  small_blocks.block_bits = 12;
  ASSERT_TRUE(tb_files::WriteBytes(tb / "kqk.nbw.emd", EncCompress(Side(kKqk, 0), small_blocks).bytes));
  EXPECT_SETUP_FAILURE(tb.path.c_str(), "^\\*\\*\\* .*/kqk\\.nbw\\.emd: Unsupported block size 4096\n$");
  std::vector<uint8_t> file = tb_files::Compressed(Side(kKqk, 0));
  file[100] ^= 1;  // inside the header, under its CRC
  ASSERT_TRUE(tb_files::WriteBytes(tb / "kqk.nbw.emd", file));
  EXPECT_SETUP_FAILURE(tb.path.c_str(), "^\\*\\*\\* Unable to read .*/kqk\\.nbw\\.emd - file broken\n$");
  file.resize(70);
  ASSERT_TRUE(tb_files::WriteBytes(tb / "kqk.nbw.emd", file));
  EXPECT_SETUP_FAILURE(tb.path.c_str(), "^\\*\\*\\* Unable to read .*/kqk\\.nbw\\.emd - read error\n$");
}

TEST_F(EGTBRegistration, MemoryCountedForCompressedFiles) {
  ScratchDir tb;
  WriteCompressed(tb / "kqk.nbw.emd", kKqk, 0);
  WriteCompressed(tb / "kqk.nbb.emd", kKqk, 1);
  EXPECT_EQ(EGTBInitialize(tb.path.c_str()), 3);
  // Two file headers and the sixteen decode blocks.
  int32_t headers = 0;
  for (int side = 0; side < 2; side++) {
    const DecompFile* f = egtb_table[kKqk].part_decomp[side][0];
    ASSERT_NE(f, nullptr);
    headers += int32_t(sizeof(DecompFile) + (size_t(f->block_count) / 16 + 2) * 8 +
                       (size_t(f->block_count) + 1) * 4);
  }
  const int32_t decoders = 16 * int32_t(sizeof(DecodeBlock) + DECODE_INPUT_SIZE + DECODE_INPUT_SLACK);
  EXPECT_EQ(egtb_ram_used, headers + decoders);
  for (DecodeBlock* block : egtb_decode_pool) EXPECT_NE(block, nullptr);
  // The next registration starts the count again and keeps the decode blocks.
  EXPECT_EQ(EGTBInitialize((tb.path + "/none").c_str()), 0);
  EXPECT_EQ(egtb_ram_used, decoders);
}

}  // namespace
