/*
 * Checks that delimiter runs, even leading ones, produce no empty words.
 */
#include <gtest/gtest.h>

#include "game/game.h"

TEST(SplitIntoWords, CutsAtRunsOfDelimiters) {
  int n = SplitIntoWords("  time 5/3\t; x", words, " \t;=/");
  ASSERT_EQ(n, 4);
  EXPECT_STREQ(words[0], "time");
  EXPECT_STREQ(words[1], "5");
  EXPECT_STREQ(words[2], "3");
  EXPECT_STREQ(words[3], "x");
  // The slot after the last word must read as empty.
  EXPECT_STREQ(words[4], "");
}
