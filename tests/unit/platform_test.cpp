#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "platform/spin_lock.h"
#include "tests/support/numa_tree.h"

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

TEST(Platform, CpuLists) {
  const struct {
    const char* text;
    uint64_t mask;
  } cases[] = {
      {"0-3,8,10-11\n", 0xd0f},
      {"5", 0x20},
      {"", 0},
      {"\n", 0},
      {"62-70", uint64_t{3} << 62},  // processors from 64 on do not fit the mask
      {"0,0,1-1", 3},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseCpuList(c.text), c.mask) << c.text;
}

// Node directories as /sys/devices/system/node lists them, built in a temporary directory.
TEST(Platform, NumaNodeMasksFromTheNodeDirectory) {
  const struct {
    std::vector<std::pair<int, const char*>> nodes;  // node number, its cpulist (NULL: none)
    int count;
    std::vector<uint64_t> masks;
  } cases[] = {
      {{}, 0, {}},
      {{{0, "0-14\n"}}, 1, {0x7fff}},
      {{{0, "0-3\n"}, {1, "4-7\n"}}, 2, {0xf, 0xf0}},
      {{{0, "0-1\n"}, {2, "2-3\n"}}, 3, {0x3, 0, 0xc}},  // a node number without a directory
      {{{0, "0\n"}, {1, nullptr}}, 2, {0x1, 0}},       // a node without processors
  };
  for (const auto& c : cases) {
    const testing_support::NumaTree tree(c.nodes);
    ASSERT_FALSE(tree.root.empty());
    uint64_t masks[8];
    EXPECT_EQ(ReadNumaNodeMasks(tree.root.c_str(), masks, 8), c.count);
    for (int n = 0; n < c.count; n++) EXPECT_EQ(masks[n], c.masks[static_cast<size_t>(n)]) << n;
  }
  uint64_t masks[2];
  EXPECT_EQ(ReadNumaNodeMasks("/nonexistent/tolvin", masks, 2), 0);
}

namespace {

int thread_argument_seen;
int RecordArgument(int argument) {
  thread_argument_seen = argument;
  return 0;
}

}  // namespace

TEST(Platform, ThreadsWithAStackOfTheirOwn) {
  platform_thread handle;
  ASSERT_EQ(StartThread(RecordArgument, 42, size_t{1} << 20, 0, &handle), 0);
  EXPECT_EQ(JoinThread(handle), 0);
  EXPECT_EQ(thread_argument_seen, 42);  // the join orders the thread's write before this read
  // A stack the system cannot give is an error code, and no thread starts.
  thread_argument_seen = 0;
  EXPECT_NE(StartThread(RecordArgument, 7, size_t{1} << 60, 0, &handle), 0);
  EXPECT_EQ(thread_argument_seen, 0);
  EXPECT_STRNE(SystemErrorText(12), "");
}

TEST(Platform, PagesAreZeroedAndAligned) {
  int error = -1;
  unsigned char* pages = static_cast<unsigned char*>(AllocatePages(100000, &error));
  ASSERT_NE(pages, nullptr);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(pages) % 4096, 0u);
  EXPECT_EQ(std::count(pages, pages + 100000, 0), 100000);
  pages[99999] = 1;  // writable to its end
  error = 0;
  EXPECT_EQ(AllocatePages(size_t{1} << 62, &error), nullptr);
  EXPECT_NE(error, 0);
}

TEST(Platform, ProcessorAffinity) {
  const uint64_t mask = CurrentThreadAffinity();
  ASSERT_NE(mask, 0u);
  const int cpu = CurrentProcessor();
  ASSERT_GE(cpu, 0);
  EXPECT_TRUE(cpu >= 64 || (mask >> cpu & 1));
  const uint64_t lowest = mask & -mask;
  ASSERT_EQ(SetCurrentThreadAffinity(lowest), 0);
  EXPECT_EQ(CurrentThreadAffinity(), lowest);
  EXPECT_EQ(CurrentProcessor(), __builtin_ctzll(lowest));
  EXPECT_NE(SetCurrentThreadAffinity(0), 0);  // no processor at all is refused
  ASSERT_EQ(SetCurrentThreadAffinity(mask), 0);
}

// A waiting loop counts its spins up to the limit and then yields without counting on, so a
// thread that waits for hours never overflows its count and never returns to pure spinning.
TEST(Platform, SpinCountStopsAtTheLimit) {
  int spins = 0;
  for (int i = 0; i < kSpinsBeforeYield; i++) SpinPause(spins);
  EXPECT_EQ(spins, kSpinsBeforeYield);
  for (int i = 0; i < 10; i++) SpinPause(spins);
  EXPECT_EQ(spins, kSpinsBeforeYield + 1);
  spins = INT_MAX;
  SpinPause(spins);
  EXPECT_EQ(spins, INT_MAX);
}

// Threads that take one spin lock in turn never overlap inside it, and what one writes under it
// the next one reads; a holder that keeps it long makes the waiters yield instead of spin.
TEST(SpinLockThreads, OneHolderAtATime) {
  spin_lock lock{0};
  int counter = 0;  // plain: only the lock orders the threads' accesses
  std::atomic<int> inside{0}, overlaps{0};
  const int kThreads = 4, kRounds = 20000;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; t++) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kRounds; i++) {
        AcquireSpinLock(lock);
        if (inside.fetch_add(1) != 0) overlaps++;
        counter++;
        if (t == 0 && i % 5000 == 0) usleep(5000);  // long enough for waiters to yield
        inside.fetch_sub(1);
        ReleaseSpinLock(lock);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(counter, kThreads * kRounds);
  EXPECT_EQ(overlaps.load(), 0);
  EXPECT_EQ(lock.load(), 0);
}
