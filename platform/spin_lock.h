// Spin locks: taken by an atomic exchange of 1 until it returns 0, released by storing 0.
#pragma once

#include <atomic>
#include <cstdint>

typedef std::atomic<int32_t> spin_lock;

inline void AcquireSpinLock(spin_lock& lock) {
  while (lock.exchange(1, std::memory_order_acquire)) {
    while (lock.load(std::memory_order_relaxed)) {
#if defined(__x86_64__) || defined(__i386__)
      __builtin_ia32_pause();
#endif
    }
  }
}

inline void ReleaseSpinLock(spin_lock& lock) { lock.store(0, std::memory_order_release); }
