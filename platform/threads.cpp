/*
 * Starts and joins pthreads behind an opaque handle, maps processor affinity to and from 64-bit
 * masks, and supplies the waiting step of the spin locks. StartThread hands the routine and its
 * argument over in a heap block, which RunThread copies and frees on the new thread. Failures of
 * starting, joining and setting affinity come back as error numbers that SystemErrorText can word.
 */
#include <pthread.h>
#include <sched.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>

#include "platform/platform.h"
#include "platform/spin_lock.h"

static_assert(sizeof(pthread_t) <= sizeof(platform_thread), "a thread id fits its handle");

namespace {

struct thread_start {
  int (*routine)(int);
  int argument;
};

void* RunThread(void* raw) {
  const thread_start start = *static_cast<thread_start*>(raw);
  delete static_cast<thread_start*>(raw);
  start.routine(start.argument);
  return nullptr;
}

// The processors of a 64-bit mask as a processor set (bit n = processor n).
void MaskToSet(uint64_t mask, cpu_set_t* set) {
  CPU_ZERO(set);
  for (int cpu = 0; cpu < 64; cpu++)
    if (mask >> cpu & 1) CPU_SET(cpu, set);
}

}  // namespace

void SpinPause(int& spins) {
  // The count stops at kSpinsBeforeYield + 1, so a long wait cannot overflow it.
  if (spins > kSpinsBeforeYield) {
    sched_yield();
    return;
  }
  spins++;
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  __asm__ __volatile__("yield");
#endif
}

int StartThread(int (*routine)(int), int argument, size_t stack_bytes, uint64_t cpu_mask,
                platform_thread* handle) {
  pthread_attr_t attributes;
  int error = pthread_attr_init(&attributes);
  if (error) return error;
  error = pthread_attr_setstacksize(&attributes, stack_bytes);
  if (!error && cpu_mask) {
    cpu_set_t set;
    MaskToSet(cpu_mask, &set);
    error = pthread_attr_setaffinity_np(&attributes, sizeof set, &set);
  }
  thread_start* start = nullptr;
  if (!error) {
    start = new (std::nothrow) thread_start{routine, argument};
    if (!start) error = ENOMEM;
  }
  pthread_t thread;
  if (!error) error = pthread_create(&thread, &attributes, RunThread, start);
  pthread_attr_destroy(&attributes);
  if (error) {
    // No thread took the block over, so it is still owned here; it is null if an earlier step
    // failed.
    delete start;
    return error;
  }
  *handle = 0;
  // The static_assert above guarantees the fit; any handle bytes beyond the id stay zero.
  memcpy(handle, &thread, sizeof thread);
  return 0;
}

int JoinThread(platform_thread handle) {
  pthread_t thread;
  memcpy(&thread, &handle, sizeof thread);
  return pthread_join(thread, nullptr);
}

uint64_t CurrentThreadAffinity() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set)) return 0;
  uint64_t mask = 0;
  // Processors from 64 up are left out of the mask.
  for (int cpu = 0; cpu < 64; cpu++)
    if (CPU_ISSET(cpu, &set)) mask |= uint64_t{1} << cpu;
  return mask;
}

int SetCurrentThreadAffinity(uint64_t cpu_mask) {
  if (!cpu_mask) return EINVAL;
  cpu_set_t set;
  MaskToSet(cpu_mask, &set);
  return sched_setaffinity(0, sizeof set, &set) ? errno : 0;
}

int CurrentProcessor() { return sched_getcpu(); }

const char* SystemErrorText(int error) {
  thread_local char text[128];
  // The GNU strerror_r may return a string of its own and leave text untouched, so its result is
  // what counts.
  const char* message = strerror_r(error, text, sizeof text);
  return message;
}
