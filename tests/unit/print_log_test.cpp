/*
 * These tests check where printed text goes and how times are written. PrintLog sends a text to
 * standard output when its level passes display_mask, and to log_stream whenever one is set. The
 * colour functions add escape sequences only for a terminal with ansi_on set. The tests change
 * these globals and the process's standard output, so they put them back before they end.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "game/game.h"
#include "tests/unit/terminal_pair.h"

namespace {

// Flushing and rewinding come first, because the text was written through the same stream and the
// position stands at its end.
std::string FileText(FILE* file) {
  fflush(file);
  rewind(file);
  std::string text;
  int c;
  while ((c = fgetc(file)) != EOF) text.push_back(static_cast<char>(c));
  return text;
}

}  // namespace

TEST(PrintLog, LevelsReachTheConsoleAndEverythingTheLog) {
  FILE* log = tmpfile();
  log_stream = log;
  // A level is shown when it shares a bit with the mask: 256 is 0x100, absent from 0xcff, while
  // 4095 overlaps any mask here but 0.
  struct {
    int32_t mask;
    int level;
    bool shown;
  } cases[] = {
      {0xcff, 128, true}, {0xcff, 4095, true}, {0xcff, 6, true},  {0xcff, 16, true},
      {0xcff, 32, true},  {0xcff, 256, false}, {0xf40, 128, false}, {0xf40, 4095, true},
      {0xf40, 64, true},  {0, 4095, false},
  };
  std::string logged;
  for (const auto& c : cases) {
    display_mask = c.mask;
    testing::internal::CaptureStdout();
    PrintLog(c.level, "level %d %s\n", c.level, "x");
    std::string shown = testing::internal::GetCapturedStdout();
    std::string text = "level " + std::to_string(c.level) + " x\n";
    EXPECT_EQ(shown, c.shown ? text : "") << c.mask << " " << c.level;
    logged += text;
  }
  EXPECT_EQ(FileText(log), logged);
  // The pointer is cleared before the file is closed, so the last PrintLog call below runs without
  // a log and must still reach the console.
  log_stream = nullptr;
  fclose(log);
  display_mask = 0xcff;
  testing::internal::CaptureStdout();
  PrintLog(128, "no log\n");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "no log\n");
}

// Below 6000 the form is seconds with hundredths. From there it is minutes and seconds, with the
// hundredths dropped and no hours: 12345 is 123 seconds, so 2:03.
TEST(ShortTimeToText, Forms) {
  struct {
    uint32_t centiseconds;
    const char* text;
  } cases[] = {
      {0, "0.00"},     {99, "0.99"},    {5999, "59.99"},   {6000, "1:00"},
      {6099, "1:00"},  {12345, "2:03"}, {123456, "20:34"}, {360000, "60:00"},
  };
  for (const auto& c : cases) EXPECT_STREQ(ShortTimeToText(c.centiseconds), c.text);
}

TEST(ConsoleColours, OnlyOnATerminalAndNeverInTheLog) {
  terminal_pair pair;
  ASSERT_TRUE(pair.Open());
  int master = pair.master, terminal = pair.terminal;
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  FILE* log = tmpfile();
  log_stream = log;
  fflush(stdout);
  int saved_stdout = dup(1);

  // Standard output is swapped at descriptor level, so the code under test sees the real kind of
  // target. Both flushes matter: buffered text would otherwise come out at whichever target is
  // current later.
  auto capture = [&](int target, int ansi, int read_from) {
    fflush(stdout);
    dup2(target, 1);
    ansi_on = ansi;
    const char* inverse = ConsoleInverseColors();
    PrintLog(4095, "move%s", inverse);
    ConsoleNormalColors();
    fflush(stdout);
    dup2(saved_stdout, 1);
    char buffer[256];
    usleep(20000);
    int flags = fcntl(read_from, F_GETFL);
    // Without O_NONBLOCK a read with nothing waiting would hang the test; now it returns -1, which
    // becomes an empty string.
    fcntl(read_from, F_SETFL, flags | O_NONBLOCK);
    ssize_t n = read(read_from, buffer, sizeof(buffer));
    fcntl(read_from, F_SETFL, flags);
    return std::string(buffer, n > 0 ? n : 0);
  };
  EXPECT_EQ(capture(terminal, 1, master), "\x1b[30;47mmove\x1b[0m");
  EXPECT_EQ(capture(terminal, 0, master), "move");
  EXPECT_EQ(capture(pipe_fds[1], 1, pipe_fds[0]), "move");
  // The log receives the plain word from each of the three runs, including the one that coloured
  // the terminal.
  EXPECT_EQ(FileText(log), "movemovemove");

  ansi_on = 1;
  log_stream = nullptr;
  fclose(log);
  close(saved_stdout);
  close(pipe_fds[0]);
  close(pipe_fds[1]);
}
