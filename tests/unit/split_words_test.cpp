/*
 * Checks how a line is cut into the shared words array and how a typed word is matched to a
 * keyword. A split overwrites the array, so its entries have to be read before the next call.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/game.h"

TEST(SplitIntoWords, CutsAtRunsOfDelimiters) {
  int n = SplitIntoWords("  time 5/3\t; x", words, " \t;=/");
  ASSERT_EQ(n, 4);
  EXPECT_STREQ(words[0], "time");
  EXPECT_STREQ(words[1], "5");
  EXPECT_STREQ(words[2], "3");
  EXPECT_STREQ(words[3], "x");
  // The entry after the last word is emptied, so words left over from an earlier, longer line do
  // not look like part of this one.
  EXPECT_STREQ(words[4], "");
}

TEST(SplitIntoWords, EdgeCases) {
  EXPECT_EQ(SplitIntoWords(" ;;\t ", words, " \t;"), 0);
  EXPECT_STREQ(words[0], "");

  std::string many;
  for (int i = 0; i < 600; i++) many += "w" + std::to_string(i) + " ";
  // Words beyond the array are dropped: w0 to w511 fill it and the other 88 are not counted.
  EXPECT_EQ(SplitIntoWords(many.c_str(), words, " "), kMaxWords);
  EXPECT_STREQ(words[kMaxWords - 1], "w511");

  // A word longer than its buffer is cut to 127 characters; the next word is intact.
  std::string long_word(300, 'x');
  EXPECT_EQ(SplitIntoWords((long_word + " next").c_str(), words, " "), 2);
  EXPECT_EQ(std::string(words[0]), std::string(127, 'x'));
  EXPECT_STREQ(words[1], "next");

  // The line may be one of the word buffers.
  SplitIntoWords("a b=c d", words, " ");
  EXPECT_EQ(SplitIntoWords(words[1], words, "="), 2);
  EXPECT_STREQ(words[0], "b");
  EXPECT_STREQ(words[1], "c");
  EXPECT_STREQ(words[2], "");
}

// The word has to be a non-empty, case-sensitive start of the keyword.
TEST(KeywordMatches, LeadingParts) {
  struct {
    const char* keyword;
    const char* word;
    int matches;
  } cases[] = {
      {"display", "d", 1},         {"display", "display", 1}, {"display", "displays", 0},
      {"display", "", 0},          {"movenum", "move", 1},    {"moves", "movenum", 0},
      {"display", "Display", 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(KeywordMatches(c.keyword, c.word), c.matches) << c.keyword << " " << c.word;
}
