#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/platform.h"

TEST(Platform, InputWaitingOnAPipe) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  EXPECT_EQ(DescriptorInputWaiting(fds[0]), 0);
  ASSERT_EQ(write(fds[1], "hello", 5), 5);
  EXPECT_EQ(DescriptorInputWaiting(fds[0]), 5);
  char buffer[16];
  EXPECT_EQ(ReadDescriptor(fds[0], buffer, sizeof(buffer)), 5);
  EXPECT_EQ(DescriptorInputWaiting(fds[0]), 0);
  close(fds[1]);
  EXPECT_EQ(DescriptorInputWaiting(fds[0]), 1);  // hung up: the next read sees the end
  EXPECT_EQ(ReadDescriptor(fds[0], buffer, sizeof(buffer)), 0);
  close(fds[0]);
  EXPECT_EQ(DescriptorInputWaiting(fds[0]), 1);  // a closed descriptor fails: counted as input
  EXPECT_EQ(ReadDescriptor(fds[0], buffer, sizeof(buffer)), -1);
  EXPECT_EQ(IsTerminal(fds[1]), 0);
}

TEST(Platform, FilesAndDirectories) {
  char directory[] = "/tmp/tolvin-platform-XXXXXX";
  ASSERT_TRUE(mkdtemp(directory));
  std::string file = std::string(directory) + "/f";
  EXPECT_EQ(FileExists(file.c_str()), 0);
  FILE* f = fopen(file.c_str(), "w");
  fclose(f);
  EXPECT_EQ(FileExists(file.c_str()), 1);
  EXPECT_EQ(DirectoryExists(file.c_str()), 0);
  EXPECT_EQ(FileExists(directory), 0);
  EXPECT_EQ(DirectoryExists(directory), 1);
  unlink(file.c_str());
  rmdir(directory);
}

TEST(Platform, Programs) {
  const char* exit_three[] = {"sh", "-c", "exit 3", nullptr};
  EXPECT_EQ(RunProgram(exit_three), 3);
  // Arguments reach the program as they are, with no shell in between.
  const char* literal[] = {"test", "a;b $x", "=", "a;b $x", nullptr};
  EXPECT_EQ(RunProgram(literal), 0);
  const char* missing[] = {"/nonexistent/program", nullptr};
  EXPECT_EQ(RunProgram(missing), -1);
  EXPECT_EQ(RunShellCommand("exit 4"), 4);
  EXPECT_EQ(ProcessId(), static_cast<int>(getpid()));
}

TEST(Platform, MonotonicClockNeverGoesBack) {
  uint64_t before = MonotonicMilliseconds();
  usleep(2000);
  EXPECT_GE(MonotonicMilliseconds(), before);
}
