#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "game/commands.h"

namespace {

struct PathCommands : ::testing::Test {
  char saved[3][kPathSize];
  void SetUp() override {
    strcpy(saved[0], book_path);
    strcpy(saved[1], log_path);
    strcpy(saved[2], tb_path);
    strcpy(book_path, "B");
    strcpy(log_path, "L");
    strcpy(tb_path, "T");
  }
  void TearDown() override {
    strcpy(book_path, saved[0]);
    strcpy(log_path, saved[1]);
    strcpy(tb_path, saved[2]);
  }
};

}  // namespace

TEST_F(PathCommands, WhichPathTheLineSetsAndTo) {
  struct {
    const char* line;
    const char* book;
    const char* log;
    const char* tb;
    const char* printed;
  } cases[] = {
      // "/" and ";" stay inside the path; "=" or blanks separate it from the command word.
      {"bookpath=/a/b;c", "/a/b;c", "L", "T", ""},
      {"logpath  ./x/y", "B", "./x/y", "T", ""},
      {"tbpath\t(/t1;/t2)", "B", "L", "/t1;/t2", ""},
      // A parenthesised list is cut at its ")" and loses its first character.
      {"tbpath=(a)b", "B", "L", "a", ""},
      // A shortened command word reaches the row but sets nothing.
      {"tb=x", "B", "L", "T", ""},
      {"logp=x", "B", "L", "T", ""},
      {"tbpath=(a;b", "B", "L", "T", "ERROR multiple paths must be enclosed in ( and )\n"},
      {"bookpath", "B", "L", "T", "usage:  bookpath|perspath|logpath|tbpath <path>\n"},
  };
  for (const auto& c : cases) {
    SetUp();
    snprintf(command_line, sizeof(command_line), "%s", c.line);
    testing::internal::CaptureStdout();
    EXPECT_EQ(Option(nullptr), 1) << c.line;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed) << c.line;
    EXPECT_STREQ(book_path, c.book) << c.line;
    EXPECT_STREQ(log_path, c.log) << c.line;
    EXPECT_STREQ(tb_path, c.tb) << c.line;
  }
}
