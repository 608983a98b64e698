// Book learning: the learn values of results and search scores, the game's value shared out over
// its book moves and read back from the file by the test's own reader, learn clear, and the book
// left as it was when it cannot be written.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "game/game.h"
#include "tests/support/book_files.h"
#include "tests/support/engine_setup.h"

using book_files::Entry;
using book_files::Status;

namespace {

class BookLearning : public ::testing::Test {
 protected:
  std::string path = book_files::TempDirectory() + "/book.bin";

  void SetUp() override {
    display_mask = 0;
    learning_on = 1;
    game_learn_value = 0;
    book_moves_recorded = 0;
  }
  void TearDown() override {
    CloseBookFiles();
    display_mask = kDisplayDefault;
    learning_on = 1;
    game_learn_value = 0;
    book_moves_recorded = 0;
    moves_out_of_book = 0;
    own_rating = opponent_rating = 2500;
  }

  void Open(const std::vector<Entry>& entries, const char* mode = "rb+") {
    book_files::WriteFile(path, book_files::Encode(entries));
    book_file = fopen(path.c_str(), mode);
    book_file_writable = 1;
  }

  // The learned values of the file, entry by entry in file order.
  std::vector<float> Learned() {
    std::vector<float> values;
    for (const auto& e : book_files::Decode(book_files::ReadFile(path))) values.push_back(e.entry.learn);
    return values;
  }

  // The file offset of the cluster holding key.
  long ClusterOf(uint64_t key) {
    return static_cast<long>(book_files::GetWord(book_files::ReadFile(path), 4 * book_files::Bucket(key)));
  }

  void Record(uint64_t key, int choices, long offset = 0) {
    book_move_offsets[book_moves_recorded] = offset ? offset : ClusterOf(key);
    book_move_keys[book_moves_recorded] = key;
    book_move_choices[book_moves_recorded] = choices;
    book_moves_recorded++;
  }
};

// Four keys in four buckets, in bucket order.
const uint64_t kKeys[] = {0x0002000000000001ull, 0x0004000000000002ull, 0x0006000000000003ull, 0x0008000000000004ull,
                          0x000A000000000005ull};

}  // namespace

TEST(LearnValues, Vectors) {
  const struct {
    int score, depth, difference, negative, value;
  } cases[] = {
      {200, 25, 0, 0, 75},       // 15 x 0.025 x 200
      {-200, 25, 0, 1, -300},    // 15 x 0.1 x -200
      {300, 10, 0, 0, 0},        // a depth of 10 or less counts nothing
      {600, 40, 0, 0, 285},      // depths above 29 count as 29: 19 x 0.025 x 600
      {900, 29, -1000, 0, 2850}, // scores held at 600; a much stronger opponent: 0.25
      {-900, 29, 5000, 1, -3990},
      {500, 29, 1999, 0, 0},     // 1999 / 200 = 9, held at 5: a much weaker opponent counts 0
      {500, 20, 199, 0, 125},    // 199 / 200 = 0: 10 x 0.025 x 500
      {500, 20, -399, 0, 250},   // -399 / 200 = -1 (toward zero): 10 x 0.05 x 500
  };
  for (const auto& c : cases)
    EXPECT_EQ(LearnValue(c.score, c.depth, c.difference, c.negative), c.value)
        << c.score << " " << c.depth << " " << c.difference;
}

TEST_F(BookLearning, TheFirstTenSearchesAfterTheBookGiveTheValue) {
  Open({{kKeys[0], Status(0x80, 1), 0}});
  const struct {
    int scores[10];
    int depth, value;
  } cases[] = {
      // The best (30) came after the worst (5): the best counts, at the deepest of its depths.
      {{10, 20, 5, 30, 30, 30, 30, 30, 30, 30}, 12, LearnValue(30, 20, 0, 0)},
      // The worst came after the best: the worst counts.
      {{40, 20, 30, -50, 10, 10, 10, 10, 10, 10}, 25, LearnValue(-50, 25, 0, 1)},
  };
  for (const auto& c : cases) {
    game_learn_value = 0;
    for (int n = 1; n <= 11; n++) {
      moves_out_of_book = n;
      LearnBook(n <= 10 ? c.scores[n - 1] : 0, n <= 10 ? 10 + n : c.depth);
      if (n <= 10) {
        EXPECT_EQ(game_learn_value, 0);
      }
    }
    EXPECT_EQ(game_learn_value, c.value);
  }
  // Nothing once the value is known, and nothing without book.bin.
  moves_out_of_book = 11;
  const int32_t known = game_learn_value;
  LearnBook(500, 30);
  EXPECT_EQ(game_learn_value, known);
  CloseBookFiles();
  game_learn_value = 0;
  LearnBook(500, 30);
  EXPECT_EQ(game_learn_value, 0);
}

TEST_F(BookLearning, TheGameValueIsSharedOverTheChosenMoves) {
  Open({{kKeys[0], Status(0x80, 1), 0}, {kKeys[1], Status(0x80, 1), 0.5f}, {kKeys[2], Status(0x80, 1), 0},
        {kKeys[3], Status(0x80, 1), 0}, {kKeys[4], Status(0x80, 1), 0}});
  // Choices 1, 3, 1, 4 and the value 300: 3 shared in two shares; 0.5 and 1.5 average to 1.0.
  Record(kKeys[0], 1);
  Record(kKeys[1], 3);
  Record(kKeys[2], 1);
  Record(kKeys[3], 4);
  // A longer earlier game left a fifth entry; it is not this game's.
  book_move_offsets[4] = ClusterOf(kKeys[4]);
  book_move_keys[4] = kKeys[4];
  book_move_choices[4] = 2;
  game_learn_value = 300;
  testing::internal::CaptureStdout();
  display_mask = kDisplayDefault;
  UpdateBookLearning();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Updating book database\n");
  EXPECT_EQ(Learned(), (std::vector<float>{0.0f, 1.0f, 1.5f, 3.0f, 0.0f}));
  EXPECT_EQ(learning_on, 0);
  // Once per game.
  UpdateBookLearning();
  EXPECT_EQ(Learned(), (std::vector<float>{0.0f, 1.0f, 1.5f, 3.0f, 0.0f}));
}

TEST_F(BookLearning, AKeyNoLongerInItsClusterEndsTheUpdate) {
  Open({{kKeys[0], Status(0x80, 1), 0}, {kKeys[1], Status(0x80, 1), 0}, {kKeys[2], Status(0x80, 1), 0}});
  Record(kKeys[0], 2);
  book_move_offsets[book_moves_recorded] = -1;  // a move of the selection book alone: passed over
  book_move_keys[book_moves_recorded] = 0;
  book_move_choices[book_moves_recorded++] = 2;
  Record(kKeys[3], 2, ClusterOf(kKeys[1]));  // not in that cluster
  Record(kKeys[2], 2);
  game_learn_value = -300;
  UpdateBookLearning();
  // Four choices share -3: the first move's share is -0.75; the update ends at the third.
  EXPECT_EQ(Learned(), (std::vector<float>{-0.75f, 0.0f, 0.0f}));
}

TEST_F(BookLearning, ABookThatCannotBeWrittenStaysAsItWas) {
  const std::vector<Entry> entries = {{kKeys[0], Status(0x80, 1), 0.25f}, {kKeys[1], Status(0x80, 1), 0}};
  Open(entries, "rb");  // writes fail
  const std::vector<unsigned char> before = book_files::ReadFile(path);
  Record(kKeys[0], 2);
  Record(kKeys[1], 2);
  game_learn_value = 300;
  testing::internal::CaptureStdout();
  display_mask = kDisplayDefault;
  UpdateBookLearning();
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Updating book database\nERROR!  write failed, disk probably full.\n");
  EXPECT_EQ(book_files::ReadFile(path), before);
  // The stream still reads.
  int count = 0;
  EXPECT_GT(ReadBookCluster(book_file, book_files::Bucket(kKeys[0]), &count), 0);
  EXPECT_EQ(count, 1);
  // Opened for reading only, as start-up does after "learning is disabled": nothing is tried.
  book_file_writable = 0;
  learning_on = 1;
  testing::internal::CaptureStdout();
  UpdateBookLearning();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(BookLearning, RecordsOnlyTheBookMovesPlayed) {
  book_lookup_offset = 131072;
  book_lookup_key = 7;
  book_lookup_choices = 3;
  book_move_played = 0;
  RecordBookMove();
  EXPECT_EQ(book_moves_recorded, 0);
  book_move_played = 1;
  for (int i = 0; i < 70; i++) RecordBookMove();
  EXPECT_EQ(book_moves_recorded, kBookMovesKept);
  EXPECT_EQ(book_move_keys[0], 7u);
  EXPECT_EQ(book_move_choices[62], 3);
  book_move_played = 0;
}

TEST_F(BookLearning, LearnClearChangesOnlyTheLearnedValues) {
  std::vector<Entry> entries;
  for (int i = 0; i < 200; i++)
    entries.push_back({(uint64_t(i % 40) << 50) | uint64_t(i), Status(0x80 | (i & 7), 1 + i), 0.5f * (i - 100)});
  Open(entries);
  const std::vector<unsigned char> before = book_files::ReadFile(path);
  testing::internal::CaptureStdout();
  display_mask = kDisplayDefault;
  char line[] = "learn cl";
  snprintf(command_line, sizeof command_line, "%s", line);
  EXPECT_EQ(Option(testing_support::Block()), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  const std::vector<unsigned char> after = book_files::ReadFile(path);
  ASSERT_EQ(after.size(), before.size());
  const std::vector<book_files::Located> located = book_files::Decode(after);
  ASSERT_EQ(located.size(), entries.size());
  std::vector<bool> learn_byte(after.size(), false);
  for (const auto& e : located) {
    EXPECT_EQ(e.entry.learn, 0.0f);
    for (int i = 12; i < 16; i++) learn_byte[e.offset + i] = true;
  }
  for (size_t i = 0; i < after.size(); i++)
    if (!learn_byte[i]) {
      ASSERT_EQ(after[i], before[i]) << "byte " << i;
    }
}

TEST_F(BookLearning, TheLearnCommand) {
  const struct {
    const char* line;
    int learning;
    const char* printed;
  } cases[] = {
      {"learn 0", 0, "book learning disabled\n"},
      {"learn 1", 1, "book learning enabled\n"},
      {"learn", 1, ""},
      {"learn 0 1", 1, ""},
  };
  display_mask = kDisplayDefault;
  for (const auto& c : cases) {
    snprintf(command_line, sizeof command_line, "%s", c.line);
    testing::internal::CaptureStdout();
    EXPECT_EQ(Option(testing_support::Block()), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed) << c.line;
    EXPECT_EQ(learning_on, c.learning) << c.line;
  }
}
