#!/usr/bin/env bash
# Installs what the tests lack, builds Tolvin and runs every test: the release build with all
# unit, slow and end-to-end tests, the unit and end-to-end tests again under AddressSanitizer and
# UndefinedBehaviorSanitizer, the threaded unit tests and the end-to-end tests labelled
# "tsan-e2e" under ThreadSanitizer, and a short fuzz run of the compressed table file reader.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/ensure_packages.sh cmake g++ make libgtest-dev python3 clang libclang-rt-dev
jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DTOLVIN_TESTS=ON >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
      -DTOLVIN_SANITIZE=address,undefined -DTOLVIN_TESTS=ON -DTOLVIN_E2E=ON >/dev/null
cmake --build build-asan -j"$jobs" --target tolvin_unit tolvin
ctest --test-dir build-asan -L '^(unit|e2e)$' --output-on-failure -j"$jobs"

cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
      -DTOLVIN_SANITIZE=thread -DTOLVIN_TESTS=ON -DTOLVIN_E2E=ON >/dev/null
cmake --build build-tsan -j"$jobs" --target tolvin_unit tolvin
ctest --test-dir build-tsan -L '^unit$' -R 'Threads|Parallel' --output-on-failure -j"$jobs" --no-tests=ignore
# A race report ends the program at once, so that an end-to-end test cannot pass over it.
TSAN_OPTIONS="halt_on_error=1 ${TSAN_OPTIONS:-}" \
  ctest --test-dir build-tsan -L '^tsan-e2e$' --output-on-failure -j"$jobs" --no-tests=ignore

# The fuzz run: clang's libFuzzer on the compressed table file reader.
cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug \
      -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DTOLVIN_SANITIZE=address,undefined -DTOLVIN_FUZZ=ON \
      -DTOLVIN_TESTS=OFF >/dev/null
cmake --build build-fuzz -j"$jobs" --target decomp_fuzz decomp_fuzz_seeds
rm -rf build-fuzz/corpus && mkdir -p build-fuzz/corpus
build-fuzz/tests/fuzz/decomp_fuzz_seeds build-fuzz/corpus
build-fuzz/tests/fuzz/decomp_fuzz -max_total_time=20 -max_len=65536 -print_final_stats=1 \
    -artifact_prefix=build-fuzz/ build-fuzz/corpus
echo "all tests passed"
