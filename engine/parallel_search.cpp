// Parallel search at split points: a thread that has searched the first move of a node and sees
// idle threads copies the node into a free block for each of them (itself included); all take
// the remaining moves from the node's list under its lock, merge their results back, and a
// cutoff stops the others. Idle threads spin on their mailbox in thread_work.
#include <cstring>

#include "engine/search_internal.h"
#include "platform/platform.h"

using namespace search_detail;

namespace {

// Blocks taken at this moment, counted under split_lock for blocks_in_use_max.
int32_t blocks_in_use;

// Thread 0 looks at the input every so many spins while it waits at a split point.
constexpr int kWaitSpinsPerInputPoll = 1024;

inline search_block* Mailbox(int thread) { return thread_work[thread].load(std::memory_order_acquire); }

// Adds the statistics counters of one block to another's.
void AddStatistics(search_block* to, const search_block* from) {
  to->fail_highs += from->fail_highs;
  to->first_move_fail_highs += from->first_move_fail_highs;
  to->evaluations += from->evaluations;
  to->egtb_probes += from->egtb_probes;
  to->egtb_hits += from->egtb_hits;
  to->check_extensions += from->check_extensions;
  to->qsearch_checks += from->qsearch_checks;
  to->reduction_candidates += from->reduction_candidates;
  to->reductions += from->reductions;
}

// A free block for thread: one of its own 64, else any thread's. Caller holds split_lock.
search_block* TakeFreeBlock(int thread) {
  for (int i = 1; i <= kBlocksPerThread; i++) {
    search_block* block = search_blocks[thread * kBlocksPerThread + i];
    if (block && !block->in_use.load(kRelaxed)) return block;
  }
  block_shortage_count++;
  if (block_shortage_count <= 5)
    PrintLog(kDisplayGeneral, "WARNING.  optimal SMP block cannot be allocated, thread %d\n", thread);
  const int last = SearchThreadCount() * kBlocksPerThread;
  for (int b = 1; b <= last; b++) {
    search_block* block = search_blocks[b];
    if (block && !block->in_use.load(kRelaxed)) return block;
  }
  if (block_shortage_count < 6) PrintLog(kDisplayGeneral, "ERROR.  no SMP block can be allocated\n");
  return nullptr;
}

// Thread 0, waiting at a split point, still answers what is typed.
void PollInputWhileWaiting(const search_block* waiting_block) {
  if (input_waiting_hook()) check_input_hook(waiting_block->split_ply);
}

}  // namespace

uint64_t SearchNodeTotal() {
  uint64_t nodes = 0;
  for (int b = 0; b < kSearchBlockSlots; b++) {
    const search_block* block = search_blocks[b];
    if (block && (b == 0 || block->in_use.load(kRelaxed))) nodes += block->node_count.load(kRelaxed);
  }
  return nodes;
}

search_block* CopyToHelperBlock(search_block* parent, int thread) {
  search_block* child = TakeFreeBlock(thread);
  if (!child) return nullptr;
  if (blocks_in_use > blocks_in_use_max.load(kRelaxed)) blocks_in_use_max.store(blocks_in_use, kRelaxed);
  blocks_in_use++;
  child->in_use.store(1, kRelaxed);
  child->stop_flag.store(0, kRelaxed);
  child->active_helpers.store(0, kRelaxed);
  memset(child->helpers, 0, sizeof child->helpers);

  // Only what the search below the split ply needs.
  const int p = parent->split_ply;
  child->position = parent->position;
  child->variations[p - 1] = parent->variations[p - 1];
  child->variations[p] = parent->variations[p];
  child->next_status[p] = parent->next_status[p];
  child->saved_hash_keys[p] = parent->saved_hash_keys[p];
  child->saved_pawn_hash_keys[p] = parent->saved_pawn_hash_keys[p];
  for (int side = 0; side < 2; side++) {
    const int count = parent->repetition_counts[side];
    child->repetition_counts[side] = count;
    memcpy(child->repetition_keys[side], parent->repetition_keys[side], sizeof(uint64_t) * count);
  }
  child->ply_hash_moves[p] = parent->ply_hash_moves[p];
  for (int ply = 1; ply <= p + 1; ply++) {
    child->ply_states[ply] = parent->ply_states[ply];
    child->ply_moves[ply] = parent->ply_moves[ply];
    child->check_flags[ply] = parent->check_flags[ply];
    child->move_phases[ply] = parent->move_phases[ply];
  }
  memcpy(child->killer_moves[1], parent->killer_moves[1], sizeof child->killer_moves[1] * 64);
  child->split_alpha = parent->split_alpha;
  child->split_beta = parent->split_beta;
  child->split_value = parent->split_value;
  child->split_side = parent->split_side;
  child->split_depth = parent->split_depth;
  child->split_ply = parent->split_ply;
  memcpy(child->root_move_text, parent->root_move_text, sizeof child->root_move_text);
  memcpy(child->root_count_text, parent->root_count_text, sizeof child->root_count_text);
  child->move_bounds[p + 1] = child->move_buffer;

  child->node_count.store(0, kRelaxed);
  ClearStatistics(child);
  child->split_best = 0;
  return child;
}

int CreateSplitPoint(search_block* block) {
  AcquireSpinLock(split_lock);
  const int threads = SearchThreadCount();
  int idle = 0;
  for (int k = 0; k < threads && !idle; k++) idle = !thread_work[k].load(kRelaxed);
  // Nothing splits once the search unwinds: a block given up by an owner at the program's end
  // (see ThreadWaitForWork) is never taken again while a late member still merges into it.
  if (!idle || Stopped(block)) {
    ReleaseSpinLock(split_lock);
    return 0;
  }

  // The owner, its mailbox cleared, is the first member of its own split point.
  const int owner = block->owner_thread;
  thread_work[owner].store(nullptr, kRelaxed);
  block->active_helpers.store(0, kRelaxed);
  memset(block->helpers, 0, sizeof block->helpers);
  const int group_limit = block->split_ply == 1 ? kMaxThreads : split_group_limit.load();
  int group = 0;
  for (int n = 0; n <= threads && group < group_limit; n++) {
    const int k = n == 0 ? owner : n - 1;
    if ((n > 0 && k == owner) || k >= threads || thread_work[k].load(kRelaxed)) continue;
    search_block* child = CopyToHelperBlock(block, k);
    if (!child) continue;
    block->helpers[k] = child;
    child->owner_thread = k;
    child->split_parent = block;
    block->active_helpers.fetch_add(1, kRelaxed);
    group++;
  }
  block->split_best = block->split_value;
  if (!group) {
    thread_work[owner].store(block, kRelaxed);
    ReleaseSpinLock(split_lock);
    return 0;
  }

  split_count.fetch_add(1, kRelaxed);
  for (int k = 0; k < kMaxThreads; k++)
    if (block->helpers[k]) thread_work[k].store(block->helpers[k], std::memory_order_release);
  ReleaseSpinLock(split_lock);
  ThreadWaitForWork(owner, block);
  return 1;
}

int SearchAtSplitPoint(search_block* block, int alpha, int beta, int, int wtm, int depth, int ply) {
  search_block* parent = block->split_parent;
  const int in_check = block->check_flags[ply];
  packed_move interrupted = 0;
  for (;;) {
    // The next move of the split node, from the root list at ply 1.
    int phase;
    packed_move move;
    if (ply == 1) {
      phase = SelectNextRootMove(block, wtm);
      move = block->ply_moves[1];
    } else {
      AcquireSpinLock(parent->block_lock);
      phase = in_check ? SelectNextEvasion(parent, ply, wtm) : SelectNextMove(parent, ply, wtm);
      move = parent->ply_moves[ply];
      ReleaseSpinLock(parent->block_lock);
      block->ply_moves[ply] = move;
    }
    if (!phase) break;
    block->move_phases[ply] = static_cast<int8_t>(phase);
    MakeMove(block, ply, move, wtm);
    if ((!in_check || phase == 1) && InCheck(block, wtm)) {
      if (!in_check) CountNode(block, 0);
      UnmakeMove(block, ply, move, wtm);
      continue;
    }

    // The move as the recursive search treats it; the root has no futility pruning.
    const int extension = MoveExtension(block, move, wtm, ply, depth, phase);
    int step = extension - 1;
    const int quiesce = ply > 1 && extension <= 0 && !in_check && !block->check_flags[ply + 1] &&
                        FutileMove(block, wtm, depth, alpha, &step);
    const uint64_t nodes_before = block->node_count.load(kRelaxed);
    int v = SearchChild(block, alpha, alpha + 1, wtm, depth + step, ply, quiesce);
    if (v > alpha && step < -1) v = SearchChild(block, alpha, alpha + 1, wtm, depth - 1, ply, 0);
    if (!Stopped(block) && v > alpha && v < beta)
      v = SearchChild(block, alpha, beta, wtm, depth + (step > -1 ? step : -1), ply, 0);
    if (Stopped(block)) {
      UnmakeMove(block, ply, move, wtm);
      interrupted = move;
      break;
    }
    if (ply == 1) SetRootMoveNodes(move, block->node_count.load(kRelaxed) - nodes_before);

    if (v > alpha) {
      alpha = v;
      if (ply == 1) {
        AcquireSpinLock(root_lock);
        if (v > root_value.load(kRelaxed)) {
          RecordRootBest(block, v, beta);
          root_value.store(v, kRelaxed);
        }
        ReleaseSpinLock(root_lock);
      }
      if (v >= beta) {
        // A cutoff: every other thread of this split point stops.
        split_aborts.fetch_add(1, kRelaxed);
        UnmakeMove(block, ply, move, wtm);
        AcquireSpinLock(split_lock);
        AcquireSpinLock(parent->block_lock);
        if (!block->stop_flag.load(kRelaxed)) {
          for (search_block* sibling : parent->helpers)
            if (sibling && sibling != block) StopSplitPoint(sibling);
        }
        ReleaseSpinLock(parent->block_lock);
        ReleaseSpinLock(split_lock);
        return v;
      }
    }
    UnmakeMove(block, ply, move, wtm);
  }
  // A root move cut short by a stop of this subtree is searched again later.
  if (ply == 1 && interrupted && block->stop_flag.load(kRelaxed)) ReleaseRootMove(interrupted);
  return alpha;
}

void StopSplitPoint(search_block* block) {
  AcquireSpinLock(block->block_lock);
  block->stop_flag.store(1, kRelaxed);
  for (search_block* helper : block->helpers)
    if (helper) StopSplitPoint(helper);
  ReleaseSpinLock(block->block_lock);
}

void MergeHelperResult(search_block* parent, search_block* child, int value) {
  const int p = parent->split_ply;
  if (child->node_count.load(kRelaxed) && !child->stop_flag.load(kRelaxed) &&
      value > parent->split_best) {
    parent->variations[p] = child->variations[p];
    parent->split_best = value;
    memcpy(parent->killer_moves[1], child->killer_moves[1], sizeof parent->killer_moves[1] * 64);
    parent->cutoff_move = child->ply_moves[p];
  }
  AddRelaxed(parent->node_count, child->node_count.load(kRelaxed));
  AddStatistics(parent, child);
  child->in_use.store(0, kRelaxed);
  blocks_in_use--;
}

int RootSplitAllowed() {
  AcquireSpinLock(root_lock);
  int i = 0;
  while (i < root_list_size && (root_list[i].flags & kRootTaken)) i++;
  const int allowed = i < root_list_size && !(root_list[i].flags & kRootHeavy) &&
                      (root_value.load(kRelaxed) >= root_result - 33 || i > root_list_size / 3);
  ReleaseSpinLock(root_lock);
  return allowed;
}

void ThreadWaitForWork(int thread, search_block* waiting_block) {
  AcquireSpinLock(split_lock);
  idle_threads.fetch_add(1, kRelaxed);
  ReleaseSpinLock(split_lock);
  for (;;) {
    // Spin on the mailbox without the lock. An owner also leaves when its split point is done;
    // it never leaves on the end marker while its helpers still search below it, unless the
    // program is ending: a member may then be thread 0, which never comes back from the end of
    // the program, so the owner gives its split point up and unwinds with the stopped search.
    int spins = 0;
    uint32_t polls = 0;
    for (;;) {
      search_block* work = Mailbox(thread);
      if (!waiting_block) {
        if (work) break;
      } else if ((work && work != ThreadEndMark()) ||
                 waiting_block->active_helpers.load(std::memory_order_acquire) == 0 ||
                 ThreadEndRequested(thread)) {
        break;
      }
      SpinPause(spins);
      if (thread == 0 && waiting_block && ++polls % kWaitSpinsPerInputPoll == 0)
        PollInputWhileWaiting(waiting_block);
    }

    AcquireSpinLock(split_lock);
    search_block* work = thread_work[thread].load(kRelaxed);
    if (!work) {
      work = waiting_block;
      thread_work[thread].store(waiting_block, kRelaxed);
    }
    idle_threads.fetch_sub(1, kRelaxed);
    ReleaseSpinLock(split_lock);
    if (work == waiting_block || work == ThreadEndMark()) return;

    const int v = SearchAtSplitPoint(work, work->split_alpha, work->split_beta, work->split_value,
                                     work->split_side, work->split_depth, work->split_ply);
    search_block* parent = work->split_parent;
    AcquireSpinLock(split_lock);
    AcquireSpinLock(parent->block_lock);
    MergeHelperResult(parent, work, v);
    parent->active_helpers.fetch_sub(1, std::memory_order_release);
    parent->helpers[thread] = nullptr;
    ReleaseSpinLock(parent->block_lock);
    // An end asked for while this thread was busy takes effect now. The thread is idle again
    // from the same moment on, counted under the same lock.
    thread_work[thread].store(ThreadEndRequested(thread) ? ThreadEndMark() : nullptr, kRelaxed);
    idle_threads.fetch_add(1, kRelaxed);
    ReleaseSpinLock(split_lock);
  }
}
