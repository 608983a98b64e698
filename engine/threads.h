// Parallel search: helper threads, split points, the locks and counters they share.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "engine/search_block.h"
#include "engine/shared_setting.h"
#include "platform/spin_lock.h"

constexpr int kMaxThreads = 16;

// Mailbox value that tells a helper thread to end.
inline search_block* ThreadEndMark() { return reinterpret_cast<search_block*>(intptr_t(-1)); }

extern std::atomic<search_block*> thread_work[kMaxThreads];
extern std::atomic<int32_t> thread_limit;  // 0 and 1: the main thread alone; at most 16
extern std::atomic<int32_t> idle_threads, running_helpers, ready_threads;
// Split settings: the smp commands set them on the main thread, also during a search, while every
// search thread reads them at its split decisions.
extern shared_setting<int32_t> split_group_limit;  // threads per split point below the root
extern shared_setting<int32_t> split_at_root;
extern shared_setting<int32_t> split_min_nodes;
extern std::atomic<int32_t> split_count, split_aborts, blocks_in_use_max;
extern spin_lock split_lock, root_lock, output_lock, numa_lock;

// Parallel search. Thread 0 is the main thread; helper threads 1 to 15 are started by the search
// when it needs them and spin in ThreadWaitForWork between split points (and, while they are kept,
// between searches). With thread_limit at most 1 no thread starts and no node splits.

constexpr int kBlocksPerThread = 64;
constexpr int kMaxNumaNodes = 256;

extern int32_t numa_on;            // the machine is NUMA and every node reports processors
extern int32_t numa_highest_node;  // at most 255
extern uint64_t numa_node_masks[kMaxNumaNodes];  // processors of each node (first 64)
extern int32_t numa_next_node;     // node of the next thread started
extern int32_t block_shortage_count;  // a thread found none of its own blocks free
extern size_t helper_stack_bytes;  // stack of each helper thread
// The search thread running the caller: 0 the main thread, 1 to 15 the helpers.
extern thread_local int32_t search_thread_number;

typedef int (*helper_thread_start)(int thread);

// Releases split_lock, root_lock, output_lock and block 0's block_lock (program start-up).
void ResetSmpLocks();
// Makes sure the thread's 64 split blocks exist (cleared when new) and marks them free.
void AllocateSplitBlocks(int thread);
// One-time NUMA discovery; DiscoverNumaNodes does it from a node directory (tests).
void InitializeNuma();
void DiscoverNumaNodes(const char* root);
// Starts thread number thread at start (on its NUMA node); 0, or the system's error code.
int StartHelperThread(helper_thread_start start, int thread);
int HelperThreadMain(int thread);
// Spins until every helper thread started has finished its start-up.
void WaitForAllThreads();
// Starts the helper threads below thread_limit that are not running and waits until they are
// ready; threads at or above it end. A thread that cannot be started is reported and lowers
// thread_limit to its number.
void StartSearchThreads();
// Ends helper threads first_thread to 15 (first_thread at least 1) and waits until they have
// ended. Main thread, no search running: the `new` and `mt` commands and the end of a search.
void EndHelperThreads(int first_thread);
// For ExitProgram: stops a running search and ends every helper thread, waiting a bounded time
// for a thread that does not come back.
void EndSearchThreadsAtExit();
// Helper threads started and not yet ended (their slots).
int LiveHelperThreads();
// The thread has been asked to end; it ends once it is idle. During a search only the end of
// the program asks this.
int ThreadEndRequested(int thread);

// The idle loop: returns when the thread is to end or, for an owner (waiting_block given), when
// its split point is finished or the program is ending.
void ThreadWaitForWork(int thread, search_block* waiting_block);
// 1 when the node was split and searched to its end by the group, 0 when no split was made.
int CreateSplitPoint(search_block* block);
// A free block prepared as a copy of the parent's node, or NULL. Caller holds split_lock.
search_block* CopyToHelperBlock(search_block* parent, int thread);
// The best value this thread found at the split point (at least alpha).
int SearchAtSplitPoint(search_block* block, int alpha, int beta, int value, int wtm, int depth,
                       int ply);
// Stops a split subtree: the block and, recursively, its helpers' blocks.
void StopSplitPoint(search_block* block);
// Folds a finished child into its parent and frees it. Caller holds split_lock and the parent's
// block_lock.
void MergeHelperResult(search_block* parent, search_block* child, int value);
// 1 when the root may split now.
int RootSplitAllowed();
// Nodes searched so far by all threads: block 0 and every split block in use.
uint64_t SearchNodeTotal();
// Threads a search may use: thread_limit within 1..16.
inline int SearchThreadCount() {
  const int32_t limit = thread_limit.load(std::memory_order_relaxed);
  return limit < 1 ? 1 : limit > kMaxThreads ? kMaxThreads : limit;
}
