// Random32: the additive lagged-Fibonacci generator with lags 24 and 55, one state for the
// whole program, stepped under a spin lock so that concurrent callers never tear it.
#include "engine/engine.h"

namespace {

const uint32_t kSeedWords[55] = {
    0x937335d2u, 0xe38cfb2du, 0xab0a363cu, 0x1d166bcau, 0xfb428387u,
    0x61fa50efu, 0xeb0f0190u, 0x4c788086u, 0xe090be77u, 0xaeb9ed0cu,
    0xcc8c7114u, 0x205ac0d1u, 0xce9ca7e2u, 0x6a53ea91u, 0x0bf9cc46u,
    0x44f60205u, 0xcc7d43beu, 0x63013794u, 0x1e5a0687u, 0xfad12bcbu,
    0x0300cdedu, 0x5ef9e199u, 0x38faa661u, 0x6ec23e66u, 0x7f6f6976u,
    0x454eb86cu, 0xacdf98ccu, 0x03a9b8c3u, 0x7705e682u, 0xef87fff6u,
    0x10afd5e7u, 0xd572a69du, 0x5d44599eu, 0x7398ac54u, 0x1f69725au,
    0x5e00cb11u, 0x05a44699u, 0xa5ace8e2u, 0x0fddf592u, 0x31cec943u,
    0x99279327u, 0x8d59d0e1u, 0x7bf9e354u, 0x3cace2deu, 0xf6668413u,
    0xbbfb092du, 0xd4f73b0bu, 0x0b62f053u, 0x17ee9ab0u, 0xfb80bc80u,
    0xf278fac7u, 0x3562e835u, 0x45951a84u, 0xa356a121u, 0xd43d43d3u,
};

uint32_t state[55];
int index_k = 54, index_j = 23;
bool seeded = false;
spin_lock random_lock{0};

}  // namespace

uint32_t Random32() {
  AcquireSpinLock(random_lock);
  if (!seeded) {
    for (int i = 0; i < 55; i++) state[i] = kSeedWords[i];
    seeded = true;
  }
  const uint32_t value = state[index_k] + state[index_j];
  state[index_k] = value;
  index_k = index_k ? index_k - 1 : 54;
  index_j = index_j ? index_j - 1 : 54;
  ReleaseSpinLock(random_lock);
  return value;
}
