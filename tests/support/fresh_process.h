// Runs a test body in a fresh start of the unit binary, so that it sees the program's initial
// state whatever other tests of the same binary did before it. The "threadsafe" style starts the
// binary again for this test alone; the child gathers its failures, repeats each on standard
// error with its line (where the parent shows it) and exits with 1 when there was one.
#pragma once

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace testing_support {

template <typename Body>
void ExpectInFreshProcess(Body body) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        testing::TestPartResultArray results;
        {
          testing::ScopedFakeTestPartResultReporter gather(
              testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &results);
          body();
        }
        int failures = 0;
        for (int i = 0; i < results.size(); i++) {
          const testing::TestPartResult& result = results.GetTestPartResult(i);
          if (!result.failed()) continue;
          failures++;
          fprintf(stderr, "%s:%d: %s\n", result.file_name() ? result.file_name() : "?",
                  result.line_number(), result.message());
        }
        fflush(nullptr);
        _Exit(failures != 0 ? 1 : 0);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace testing_support
