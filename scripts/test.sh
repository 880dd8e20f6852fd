#!/usr/bin/env bash
# Builds orvale twice, plainly and with AddressSanitizer + UndefinedBehaviorSanitizer, and runs
# the whole test suite in each build.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DORVALE_SANITIZE=ON
cmake --build build-asan -j "$jobs"

(cd build && ctest --output-on-failure -j "$jobs")
(cd build-asan &&
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --output-on-failure -j "$jobs")
