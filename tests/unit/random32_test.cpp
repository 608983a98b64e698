#include <gtest/gtest.h>

#include <cstdint>

#include "engine/engine.h"

// The additive lagged-Fibonacci generator with lags 24 and 55: once 55 numbers have been drawn,
// every number is the sum (mod 2^32) of the ones drawn 24 and 55 calls before it.
TEST(Random32, FollowsTheLaggedFibonacciRecurrence) {
  uint32_t drawn[400];
  for (uint32_t& r : drawn) r = Random32();
  for (int t = 55; t < 400; t++)
    ASSERT_EQ(drawn[t], static_cast<uint32_t>(drawn[t - 24] + drawn[t - 55])) << t;
  int odd = 0, high = 0;
  for (uint32_t r : drawn) {
    odd += r & 1;
    high += r >> 31;
  }
  // Not a state of even words only: the low bits change as well as the high ones.
  EXPECT_GT(odd, 100);
  EXPECT_GT(high, 100);
}
