// Spin locks: taken by an atomic exchange of 1 (acquire) until it returns 0, released by storing
// 0 (release). A waiter spins on a plain load with a pause instruction and, after many tries,
// yields the processor so that a machine with more threads than processors keeps moving.
#pragma once

#include <atomic>
#include <cstdint>

typedef std::atomic<int32_t> spin_lock;

// Spins of a waiting loop before it starts yielding the processor between tries: about a
// millisecond of pause instructions, longer than a thread usually waits for work at a split.
// A thread that yields on a busy machine may lose its processor for a whole time slice, and
// an idle helper or a waiting owner would then start its work that much later.
constexpr int kSpinsBeforeYield = 65536;

// One step of a waiting loop, counted in spins (which stops growing past the limit, so that a
// thread may wait for hours): a pause instruction, or a yield once spins has passed the limit.
void SpinPause(int& spins);

inline void AcquireSpinLock(spin_lock& lock) {
  int spins = 0;
  while (lock.exchange(1, std::memory_order_acquire)) {
    while (lock.load(std::memory_order_relaxed)) SpinPause(spins);
  }
}

inline void ReleaseSpinLock(spin_lock& lock) { lock.store(0, std::memory_order_release); }
