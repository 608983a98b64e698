#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <atomic>
#include <string>
#include <thread>

#include "engine/engine.h"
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

// A search thread prints into the log (holding output_lock, as the search output does) while the
// main thread runs log on and log off, as it may during a search: no thread ever writes into a
// stream that is being closed.
TEST(LogFilesThreads, SwitchedWhileASearchThreadPrints) {
  char directory[] = "/tmp/tolvin-logs-XXXXXX";
  ASSERT_TRUE(mkdtemp(directory));
  char saved_path[kPathSize];
  strcpy(saved_path, log_path);
  strcpy(log_path, directory);
  log_number = 0;
  const int32_t saved_mask = display_mask;
  display_mask = 0;
  OpenNextLogPair(0);

  std::atomic<int> done{0};
  std::thread printer([&] {
    while (!done.load()) {
      AcquireSpinLock(output_lock);
      PrintLog(4, "variation\n");
      ReleaseSpinLock(output_lock);
    }
  });
  for (int i = 0; i < 200; i++) {
    snprintf(command_line, sizeof(command_line), "%s", i % 2 ? "log off" : "log on");
    ASSERT_EQ(Option(nullptr), 1);
  }
  done = 1;
  printer.join();

  OpenNextLogPair(0);
  fclose(log_stream);
  fclose(move_record_file);
  log_stream = move_record_file = nullptr;
  display_mask = saved_mask;
  const std::string base = directory;
  for (int n = 1; n < log_number; n++) {
    char name[32];
    snprintf(name, sizeof(name), "/log.%03d", n);
    unlink((base + name).c_str());
    snprintf(name, sizeof(name), "/game.%03d", n);
    unlink((base + name).c_str());
  }
  log_number = 0;
  strcpy(log_path, saved_path);
  EXPECT_EQ(rmdir(directory), 0);
}
