// The search threads: their start and end by slot, the split blocks each thread owns, and the
// one-time NUMA set-up that binds threads and their blocks to the nodes of the machine.
#include <cstring>

#include "engine/engine.h"
#include "platform/platform.h"

int32_t numa_on;
int32_t numa_highest_node;
uint64_t numa_node_masks[kMaxNumaNodes];
int32_t numa_next_node;
int32_t block_shortage_count;
size_t helper_stack_bytes = size_t{16} << 20;
thread_local int32_t search_thread_number = 0;

namespace {

constexpr auto kRelaxed = std::memory_order_relaxed;

// Life of a helper thread's slot. Only the main thread moves a slot out of kSlotFree and back;
// the helper marks itself ready and, at its very end, ended.
enum { kSlotFree = 0, kSlotStarting = 1, kSlotReady = 2, kSlotEnded = 3 };

std::atomic<int32_t> slot_state[kMaxThreads];
// The thread is to end as soon as it is idle: kept apart from the mailbox, which holds the
// block of a busy thread, so that a request made while the thread is busy is not lost.
std::atomic<int32_t> end_requested[kMaxThreads];
platform_thread thread_handles[kMaxThreads];  // main thread only
std::atomic<int32_t> numa_done{0};

constexpr int kExitWaitMilliseconds = 5000;  // how long the exit waits for a helper to end

size_t BlockBytes() { return (sizeof(search_block) + 4095) & ~size_t{4095}; }

// Ends the slots from first on: each gets the end request (and the end marker when its mailbox
// is empty); a busy thread finds the request when it is idle again.
void RequestEnd(int first) {
  AcquireSpinLock(split_lock);
  for (int t = first; t < kMaxThreads; t++) {
    if (slot_state[t].load(kRelaxed) == kSlotFree) continue;
    end_requested[t].store(1, kRelaxed);
    if (!thread_work[t].load(kRelaxed)) thread_work[t].store(ThreadEndMark(), std::memory_order_release);
  }
  ReleaseSpinLock(split_lock);
}

// The slot's thread has ended: its handle is released and the slot is free again. The end
// marker stays in the mailbox so that no split hands work to the empty slot.
void ReapSlot(int t) {
  JoinThread(thread_handles[t]);
  end_requested[t].store(0, kRelaxed);
  slot_state[t].store(kSlotFree, kRelaxed);
}

}  // namespace

void ResetSmpLocks() {
  ReleaseSpinLock(split_lock);
  ReleaseSpinLock(root_lock);
  ReleaseSpinLock(output_lock);
  if (search_blocks[0]) ReleaseSpinLock(search_blocks[0]->block_lock);
}

void DiscoverNumaNodes(const char* root) {
  numa_on = 0;
  numa_highest_node = 0;
  numa_next_node = 0;
  const int nodes = ReadNumaNodeMasks(root, numa_node_masks, kMaxNumaNodes);
  if (nodes <= 1) {
    printf("System is SMP, not NUMA.\n");
    fflush(stdout);
    return;
  }
  numa_on = 1;
  numa_highest_node = nodes - 1;
  printf("System is NUMA. %d nodes reported by Windows\n", nodes);
  for (int node = 0; node < nodes; node++) {
    printf("Node %d CPUs: ", node);
    for (int cpu = 0; cpu < 64; cpu++)
      if (numa_node_masks[node] >> cpu & 1) printf("%d ", cpu);
    printf("\n");
    if (!numa_node_masks[node]) numa_on = 0;
  }
  // The main thread's node becomes node 0.
  const int cpu = CurrentProcessor();
  printf("Current ideal CPU is %u\n", static_cast<unsigned>(cpu));
  if (cpu >= 0 && cpu < 64 && !(numa_node_masks[0] >> cpu & 1)) {
    for (int node = 1; node < nodes; node++) {
      if (!(numa_node_masks[node] >> cpu & 1)) continue;
      printf("Exchanging nodes 0 and %d\n", node);
      const uint64_t mask = numa_node_masks[0];
      numa_node_masks[0] = numa_node_masks[node];
      numa_node_masks[node] = mask;
      break;
    }
  }
  fflush(stdout);
}

void InitializeNuma() {
  if (numa_done.load(std::memory_order_acquire)) return;
  AcquireSpinLock(numa_lock);
  if (!numa_done.load(kRelaxed)) {
    printf("\nInitializing multiple threads.\n");
    fflush(stdout);
    DiscoverNumaNodes("/sys/devices/system/node");
    numa_done.store(1, std::memory_order_release);
  }
  ReleaseSpinLock(numa_lock);
}

void AllocateSplitBlocks(int thread) {
  for (int i = 1; i <= kBlocksPerThread; i++) {
    search_block*& entry = search_blocks[thread * kBlocksPerThread + i];
    if (!entry) {
      InitializeNuma();
      // On NUMA the pages are touched first (cleared) by a thread bound to the user's node.
      const uint64_t saved = numa_on ? CurrentThreadAffinity() : 0;
      if (numa_on) SetCurrentThreadAffinity(numa_node_masks[thread % (numa_highest_node + 1)]);
      int error = 0;
      void* memory = AllocatePages(BlockBytes(), &error);
      if (!memory) EndProcessNow(error);
      search_block* block = static_cast<search_block*>(memory);  // page-aligned, so 128-aligned
      ClearSearchBlock(block);
      if (saved) SetCurrentThreadAffinity(saved);
      entry = block;
    }
    entry->in_use.store(0, kRelaxed);
    entry->split_parent = nullptr;
    ReleaseSpinLock(entry->block_lock);
  }
}

int StartHelperThread(helper_thread_start start, int thread) {
  InitializeNuma();
  uint64_t mask = 0;
  if (numa_on) {
    numa_next_node = numa_next_node + 1 > numa_highest_node ? 0 : numa_next_node + 1;
    mask = numa_node_masks[numa_next_node];
    printf("Starting thread on node %d CPU mask %lld\n", numa_next_node, static_cast<long long>(mask));
    fflush(stdout);
  }
  const int error = StartThread(start, thread, helper_stack_bytes, mask, &thread_handles[thread]);
  if (numa_on) SetCurrentThreadAffinity(numa_node_masks[0]);
  return error;
}

int HelperThreadMain(int thread) {
  search_thread_number = thread;
  AllocateSplitBlocks(thread);
  for (int i = 1; i <= kBlocksPerThread; i++)
    ClearSearchBlock(search_blocks[thread * kBlocksPerThread + i]);
  AcquireSpinLock(split_lock);
  ready_threads.fetch_add(1, kRelaxed);
  ReleaseSpinLock(split_lock);
  slot_state[thread].store(kSlotReady, std::memory_order_release);
  ThreadWaitForWork(thread, nullptr);
  AcquireSpinLock(split_lock);
  running_helpers.fetch_sub(1, kRelaxed);
  ready_threads.fetch_sub(1, kRelaxed);
  ReleaseSpinLock(split_lock);
  slot_state[thread].store(kSlotEnded, std::memory_order_release);
  return 0;
}

void WaitForAllThreads() {
  int spins = 0;
  for (int t = 1; t < kMaxThreads; t++)
    while (slot_state[t].load(std::memory_order_acquire) == kSlotStarting) SpinPause(spins);
}

void StartSearchThreads() {
  // Threads at or above the count (left by a lowered limit) would idle without ever being used.
  EndHelperThreads(SearchThreadCount());
  if (SearchThreadCount() < 2) return;
  if (!search_blocks[1]) AllocateSplitBlocks(0);
  for (int t = 1; t < SearchThreadCount(); t++) {
    if (slot_state[t].load(std::memory_order_acquire) == kSlotEnded) ReapSlot(t);
    if (slot_state[t].load(kRelaxed) != kSlotFree) continue;
    PrintLog(kDisplayGeneral, "starting thread %d\n", t);
    end_requested[t].store(0, kRelaxed);
    thread_work[t].store(nullptr, kRelaxed);
    slot_state[t].store(kSlotStarting, kRelaxed);
    const int error = StartHelperThread(HelperThreadMain, t);
    if (error) {
      slot_state[t].store(kSlotFree, kRelaxed);
      thread_work[t].store(ThreadEndMark(), kRelaxed);
      PrintLog(kDisplayAlways, "ERROR.  unable to start thread %d (%s), using %d thread%s.\n", t,
               SystemErrorText(error), t, t == 1 ? "" : "s");
      thread_limit.store(t, kRelaxed);
      EndHelperThreads(t);
      break;
    }
    AcquireSpinLock(split_lock);
    running_helpers.fetch_add(1, kRelaxed);
    ReleaseSpinLock(split_lock);
  }
  WaitForAllThreads();
}

void EndHelperThreads(int first_thread) {
  const int first = first_thread < 1 ? 1 : first_thread;
  RequestEnd(first);
  for (int t = first; t < kMaxThreads; t++)
    if (slot_state[t].load(std::memory_order_acquire) != kSlotFree) ReapSlot(t);
}

void EndSearchThreadsAtExit() {
  search_abort.store(1, kRelaxed);
  // A helper cannot wait for itself: the process simply ends.
  if (search_thread_number != 0) return;
  RequestEnd(1);
  const uint64_t deadline = MonotonicMilliseconds() + kExitWaitMilliseconds;
  int spins = 0;
  for (int t = 1; t < kMaxThreads; t++) {
    while (slot_state[t].load(std::memory_order_acquire) != kSlotFree) {
      if (slot_state[t].load(std::memory_order_acquire) == kSlotEnded) {
        ReapSlot(t);
        break;
      }
      if (MonotonicMilliseconds() > deadline) return;
      SpinPause(spins);
    }
  }
}

int ThreadEndRequested(int thread) { return end_requested[thread].load(kRelaxed); }

int LiveHelperThreads() {
  int live = 0;
  for (int t = 1; t < kMaxThreads; t++) live += slot_state[t].load(std::memory_order_acquire) != kSlotFree;
  return live;
}
