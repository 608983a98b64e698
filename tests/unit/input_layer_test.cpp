#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "game/game.h"
#include "tests/support/fresh_process.h"
#include "tests/unit/terminal_pair.h"

namespace {

// A file of the given text, opened for reading as a command source would be.
FILE* TextFile(const std::string& text) {
  FILE* file = tmpfile();
  fwrite(text.data(), 1, text.size(), file);
  rewind(file);
  return file;
}

struct line_result {
  int result;
  std::string text;
};

line_result Read(int blocking) {
  static char line[kLineSize];
  int result = ReadInputLine(blocking, line);
  return {result, line};
}

// Waits (bounded) until InputWaiting reports input: bytes written to a terminal reach its other
// side a moment later.
int WaitForInput() {
  for (int i = 0; i < 500; i++) {
    int waiting = InputWaiting();
    if (waiting) return waiting;
    usleep(10000);
  }
  return 0;
}

struct InputTest : ::testing::Test {
  int saved_stdin = -1;
  void TearDown() override {
    ReturnToStandardInput();
    gui_mode = server_mode = batch_mode = 0;
    if (saved_stdin >= 0) {
      dup2(saved_stdin, 0);
      close(saved_stdin);
    }
  }
  void ReplaceStdin(int fd) {
    saved_stdin = dup(0);
    dup2(fd, 0);
  }
};

}  // namespace

TEST_F(InputTest, LinesOfAFileSource) {
  // Two lines in one read come out by two calls; a carriage return becomes a blank; the last
  // line without a line feed still comes out; then the end, and standard input again.
  SetCommandSourceFile(TextFile("e4\r\nd4 x\n\nlast"));
  ASSERT_TRUE(CommandSourceIsFile());
  struct {
    int result;
    const char* text;
  } expected[] = {{1, "e4 "}, {1, "d4 x"}, {1, ""}, {1, "last"}, {-1, ""}};
  for (const auto& e : expected) {
    line_result got = Read(1);
    EXPECT_EQ(got.result, e.result);
    EXPECT_EQ(got.text, e.text);
  }
  EXPECT_FALSE(CommandSourceIsFile());
}

TEST_F(InputTest, SecondLineNeedsNoRead) {
  SetCommandSourceFile(TextFile("a\nb\n"));
  EXPECT_EQ(Read(1).text, "a");
  EXPECT_STREQ(pending_input, "b\n");
  EXPECT_EQ(Read(1).text, "b");
}

TEST_F(InputTest, OverLongLineIsCutAndItsRestDropped) {
  std::string text = std::string(10000, 'x') + "y\nnext\n";
  SetCommandSourceFile(TextFile(text));
  line_result first = Read(1);
  EXPECT_EQ(first.result, 1);
  EXPECT_EQ(first.text, std::string(kLineSize - 2, 'x'));
  EXPECT_EQ(Read(1).text, "next");
  EXPECT_EQ(Read(1).result, -1);
}

TEST_F(InputTest, FileTextNeverCarriesOverToStandardInput) {
  // Needs the program as it starts, whatever other tests of this binary did before.
  testing_support::ExpectInFreshProcess([this] {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    ASSERT_EQ(write(fds[1], "typed\npar", 9), 9);
    ReplaceStdin(fds[0]);
    // Standard input has a line and a part of one waiting when a file takes over.
    EXPECT_EQ(Read(1).text, "typed");
    SetCommandSourceFile(TextFile("f1\nf2\n"));
    EXPECT_EQ(Read(1).text, "f1");
    // Leaving the file (exit) drops its rest and brings standard input's text back.
    ReturnToStandardInput();
    ASSERT_EQ(write(fds[1], "t\n", 2), 2);
    EXPECT_EQ(Read(1).text, "part");
    close(fds[0]);
    close(fds[1]);
  });
}

TEST_F(InputTest, ReplacedFileIsClosedWithItsText) {
  SetCommandSourceFile(TextFile("a1\na2\n"));
  EXPECT_EQ(Read(1).text, "a1");
  SetCommandSourceFile(TextFile("b1"));
  EXPECT_EQ(Read(1).text, "b1");
  EXPECT_EQ(Read(1).result, -1);
  EXPECT_FALSE(CommandSourceIsFile());
}

TEST_F(InputTest, PollingOnAPipe) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  SetCommandSourceFile(fdopen(fds[0], "r"));
  gui_mode = 1;
  EXPECT_EQ(InputWaiting(), 0);
  EXPECT_EQ(Read(0).result, 0);
  ASSERT_EQ(write(fds[1], "ab", 2), 2);
  EXPECT_EQ(InputWaiting(), 2);
  EXPECT_EQ(Read(0).result, 0);  // no complete line yet
  ASSERT_EQ(write(fds[1], "c\nd\n", 4), 4);
  EXPECT_EQ(InputWaiting(), 4);
  EXPECT_EQ(Read(0).text, "abc");
  EXPECT_EQ(InputWaiting(), 1);  // a complete line is already read
  batch_mode = 1;
  EXPECT_EQ(InputWaiting(), 0);
  batch_mode = 0;
  EXPECT_EQ(Read(0).text, "d");
  // A closed pipe counts as input, and the next read reports the end: no endless polling.
  close(fds[1]);
  EXPECT_NE(InputWaiting(), 0);
  EXPECT_EQ(Read(0).result, -1);
  EXPECT_FALSE(CommandSourceIsFile());
}

TEST_F(InputTest, RedirectedInputIsNeverPolledAtTheConsole) {
  // Needs the program as it starts, whatever other tests of this binary did before.
  testing_support::ExpectInFreshProcess([this] {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    ReplaceStdin(fds[0]);
    ASSERT_EQ(write(fds[1], "e4\n", 3), 3);
    EXPECT_EQ(InputWaiting(), 0);
    EXPECT_EQ(Read(0).result, 0);
    server_mode = 1;
    EXPECT_EQ(InputWaiting(), 1);
    EXPECT_EQ(Read(0).text, "e4");
    close(fds[0]);
    close(fds[1]);
  });
}

TEST_F(InputTest, PollingOnAPseudoTerminal) {
  terminal_pair pair;
  ASSERT_TRUE(pair.Open());
  int master = pair.master;
  ReplaceStdin(pair.terminal);
  SetCommandSourceFile(fdopen(dup(pair.terminal), "r"));

  // At the console: a typed line waits only once it is complete.
  EXPECT_EQ(InputWaiting(), 0);
  EXPECT_EQ(Read(0).result, 0);
  ASSERT_EQ(write(master, "e4\n", 3), 3);
  EXPECT_EQ(WaitForInput(), 1);
  EXPECT_EQ(Read(0).text, "e4");
  EXPECT_EQ(InputWaiting(), 0);

  // In xboard mode the count of waiting bytes.
  gui_mode = 1;
  ASSERT_EQ(write(master, "d4\n", 3), 3);
  EXPECT_EQ(WaitForInput(), 3);
  EXPECT_EQ(Read(0).text, "d4");

  // The end-of-file character is the end of input.
  gui_mode = 0;
  char eof = static_cast<char>(pair.modes.c_cc[VEOF]);
  ASSERT_EQ(write(master, &eof, 1), 1);
  EXPECT_NE(WaitForInput(), 0);
  EXPECT_EQ(Read(0).result, -1);
  EXPECT_FALSE(CommandSourceIsFile());
}

// The lines of an input file run one after another: no search polls them, at a terminal and in
// xboard mode alike, and the next line is read only when asked for.
TEST_F(InputTest, InputFileIsNeverPolled) {
  terminal_pair pair;
  ASSERT_TRUE(pair.Open());
  ReplaceStdin(pair.terminal);
  SetCommandSourceFile(TextFile("e4\nd4\n"));
  for (int gui : {0, 1}) {
    gui_mode = gui;
    ASSERT_EQ(InputWaiting(), 0) << gui;
    ASSERT_EQ(InputCanBePolled(), 0) << gui;
    EXPECT_EQ(Read(0).result, 0) << gui;
  }
  gui_mode = 0;
  EXPECT_EQ(Read(1).text, "e4");
  EXPECT_EQ(InputWaiting(), 0);  // d4 is already read, and still waits its turn
  EXPECT_EQ(Read(1).text, "d4");
  EXPECT_EQ(Read(1).result, -1);
  EXPECT_FALSE(CommandSourceIsFile());
  EXPECT_EQ(InputCanBePolled(), 1);  // back at the terminal
}
