// The referee link's record handler: refcom values, records before a game, moves that either
// board refuses, the result from the tags, and a respond whose search gives no move.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "epdkit/epdkit.h"
#include "tests/support/epdkit_setup.h"
#include "tests/support/search_setup.h"

using kit_support::Encoded;
using testing_support::PrepareEngine;
using testing_support::QuietSearchSettings;

namespace {

const char* const kStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";

// The link's files go to a directory of the test's own.
struct RefereeHandler : ::testing::Test {
  char directory[64] = "/tmp/tolvin-referee-XXXXXX";
  char* previous = nullptr;
  void SetUp() override {
    PrepareEngine();
    EPDKitStartup();
    glue_game = nullptr;
    move_record_file = nullptr;
    start_position_text[0] = 0;
    previous = getcwd(nullptr, 0);
    ASSERT_NE(mkdtemp(directory), nullptr);
    ASSERT_EQ(chdir(directory), 0);
  }
  void TearDown() override {
    int ok = 1;
    Handle("refcom disconnect;", &ok);
    book_move_hook = saved_book_hook;
    ASSERT_EQ(chdir(previous), 0);
    free(previous);
    std::string command = std::string("rm -rf ") + directory;
    ASSERT_EQ(system(command.c_str()), 0);
  }
  // The handler's reply to a record of the initial position with the operations, as text ("" for
  // none).
  std::string Handle(const std::string& operations, int* ok) {
    EPDRecord* record = EPDDecode((std::string(kStart) + " " + operations).c_str());
    EXPECT_NE(record, nullptr) << operations;
    if (!record) return "";
    EPDRecord* reply = EPDCommHandler(record, ok);
    EPDReleaseRecord(record);
    if (!reply) return "";
    std::string text = Encoded(reply);
    EPDReleaseRecord(reply);
    return text;
  }
  int (*saved_book_hook)(search_block*, int, int) = book_move_hook;
};

int StopBeforeTheFirstIteration(search_block* tree, int, int) {
  search_abort = 1;
  tree->variations[0].pathl = 0;
  return 0;
}

// The same, with the line of an earlier search left behind: its move is no move here.
int StopAndLeaveAnOldLine(search_block* tree, int, int) {
  search_abort = 1;
  tree->variations[0].pathl = 1;
  tree->variations[0].path[1] = PackMove(28, 36, kPawn, 0, 0);  // e4-e5
  return 0;
}

}  // namespace

TEST(RefereeValues, RefcomOfARecord) {
  const struct {
    const char* operations;
    int index;
  } cases[] = {
      {"refcom conclude;", 0}, {"refcom disconnect;", 1}, {"refcom execute;", 2},
      {"refcom fault;", 3},    {"refcom inform;", 4},     {"refcom respond;", 5},
      {"refcom reset;", 6},    {"refcom Reset;", -1},     {"refcom;", -1},
      {"id \"x\";", -1},       {"refcom dance;", -1},
  };
  for (const auto& c : cases) {
    EPDRecord* record = EPDDecode((std::string(kStart) + " " + c.operations).c_str());
    ASSERT_NE(record, nullptr) << c.operations;
    EXPECT_EQ(EPDRefcomOf(record), c.index) << c.operations;
    EPDReleaseRecord(record);
  }
}

TEST_F(RefereeHandler, RecordsBeforeTheFirstResetAreFaults) {
  for (const char* operations : {"refcom execute; sm e4;", "refcom respond;", "refcom inform;",
                                 "refcom conclude;"}) {
    int ok = 1;
    testing::internal::CaptureStdout();
    EXPECT_EQ(Handle(operations, &ok), "");
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(ok, 0) << operations;
  }
  int ok = 1;
  EXPECT_EQ(Handle("refcom reset;", &ok), "");
  EXPECT_EQ(ok, 1);
  ASSERT_NE(glue_game, nullptr);
  ASSERT_NE(move_record_file, nullptr);
}

// A move that the kit does not read leaves the engine and the kit as they were; one it reads is
// handed over as its canonical SAN and recorded as that.
TEST_F(RefereeHandler, ExecuteDecodesOnTheKitFirst) {
  int ok = 1;
  Handle("refcom reset;", &ok);
  search_block* tree = search_blocks[0];
  const uint64_t key = tree->position.hash_key;
  for (const char* operations : {"refcom execute; sm Ke2;", "refcom execute; sm e5;",
                                 "refcom execute; sm \"e4 with a long text that fits no slot\";",
                                 "refcom execute; sm;"}) {
    testing::internal::CaptureStdout();
    Handle(operations, &ok);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(ok, 0) << operations;
    EXPECT_EQ(tree->position.hash_key, key) << operations;
    EXPECT_EQ(side_to_move, kWhite) << operations;
    char* kit = EPDKitPositionText();
    EXPECT_STREQ(kit, kStart) << operations;
    EPDMemoryRelease(kit);
  }
  Handle("refcom execute; sm e2-e4;", &ok);
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(side_to_move, kBlack);
  EXPECT_NE(tree->position.hash_key, key);
  char slot[16] = "";
  rewind(move_record_file);
  ASSERT_EQ(fscanf(move_record_file, "%15s", slot), 1);
  EXPECT_STREQ(slot, "e4");
  char* text = EPDMovetextText(glue_game);
  EXPECT_STREQ(text, "1. e4 *\n");
  EPDMemoryRelease(text);
}

TEST_F(RefereeHandler, InformSetsTheResultFromTheResultTag) {
  const struct {
    const char* value;
    int code;
  } cases[] = {{"1-0", kResultWhiteWins}, {"0-1", kResultBlackWins}, {"1/2-1/2", kResultDraw},
               {"*", kResultUnknown},     {"1-0", kResultWhiteWins}, {"won", kResultWhiteWins},
               {"", kResultUnknown}};
  int ok = 1;
  Handle("refcom reset;", &ok);
  for (const auto& c : cases) {
    Handle(std::string("ptp Event \"E\" Result \"") + c.value + "\"; refcom inform;", &ok);
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(EPDGameResult(glue_game), c.code) << c.value;
    EXPECT_STREQ(EPDGameTag(glue_game, 0), "E");
  }
}

// A search stopped before its first iteration leaves no move: the first legal move is played.
TEST_F(RefereeHandler, RespondWithoutAMoveFromTheSearchPlaysTheFirstLegalMove) {
  QuietSearchSettings quiet(2);
  for (auto hook : {StopBeforeTheFirstIteration, StopAndLeaveAnOldLine}) {
    int ok = 1;
    Handle("refcom reset;", &ok);
    EPDGenerate();
    char first[kSANSize];
    EPDSANEncode(current_frame.first_move, first);
    book_move_hook = hook;
    const std::string reply = Handle("refcom respond;", &ok);
    book_move_hook = saved_book_hook;
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(reply, std::string(kStart) + " refreq reply; sm " + first + ";");
    EXPECT_EQ(side_to_move, kBlack);
    EXPECT_EQ(searching_own_move, 0);
  }
}
