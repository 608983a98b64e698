#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "game/game.h"
#include "platform/platform.h"

namespace {

std::string ReadFile(const std::string& path) {
  FILE* f = fopen(path.c_str(), "r");
  if (!f) return "<missing>";
  std::string text;
  int c;
  while ((c = fgetc(f)) != EOF) text.push_back(static_cast<char>(c));
  fclose(f);
  return text;
}

}  // namespace

TEST(LogFiles, PairsAndTheGameRecord) {
  char directory[] = "/tmp/tolvin-logs-XXXXXX";
  ASSERT_TRUE(mkdtemp(directory));
  std::string base = directory;
  char saved_path[kPathSize];
  strcpy(saved_path, log_path);
  strcpy(log_path, directory);
  log_number = 0;

  OpenNextLogPair(0);
  EXPECT_EQ(FileExists((base + "/log.001").c_str()), 1);
  fprintf(move_record_file, "%9s\n%9s\n", "e4", "e5");
  PrintLog(0, "first\n");

  // The next pair carries the game so far when asked to, and closes the pair before.
  OpenNextLogPair(1);
  EXPECT_EQ(ReadFile(base + "/game.002"), "       e4\n       e5\n");
  EXPECT_EQ(ReadFile(base + "/log.001"), "first\n");
  OpenNextLogPair(0);
  EXPECT_EQ(ReadFile(base + "/game.003"), "");

  // Numbers beyond 999 print with more digits.
  log_number = 1000;
  OpenNextLogPair(0);
  EXPECT_EQ(FileExists((base + "/log.1000").c_str()), 1);
  EXPECT_EQ(log_number, 1001);

  fclose(log_stream);
  fclose(move_record_file);
  log_stream = move_record_file = nullptr;
  log_number = 0;
  strcpy(log_path, saved_path);
  for (const char* name : {"log.001", "game.001", "log.002", "game.002", "log.003", "game.003",
                           "log.1000", "game.1000"})
    unlink((base + "/" + name).c_str());
  rmdir(directory);
}

TEST(LogFiles, JoinPathRefusesWhatDoesNotFit) {
  char out[16];
  EXPECT_EQ(JoinPath(out, sizeof(out), "dir", "log.001"), 1);
  EXPECT_STREQ(out, "dir/log.001");
  EXPECT_EQ(JoinPath(out, sizeof(out), "directory", "log.001"), 0);
  EXPECT_STREQ(out, "");
}
