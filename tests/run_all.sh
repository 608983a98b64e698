#!/usr/bin/env bash
# Builds Tolvin and runs every test: the release build with all unit, slow and end-to-end tests,
# the unit and end-to-end tests again under AddressSanitizer and UndefinedBehaviorSanitizer, and
# the threaded tests under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
      -DTOLVIN_SANITIZE=address,undefined -DTOLVIN_E2E=ON >/dev/null
cmake --build build-asan -j"$jobs" --target tolvin_unit tolvin
ctest --test-dir build-asan -L '^(unit|e2e)$' --output-on-failure -j"$jobs"

cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
      -DTOLVIN_SANITIZE=thread -DTOLVIN_E2E=OFF >/dev/null
cmake --build build-tsan -j"$jobs" --target tolvin_unit
ctest --test-dir build-tsan -L '^unit$' -R 'Threads|Parallel' --output-on-failure -j"$jobs" --no-tests=ignore
echo "all tests passed"
