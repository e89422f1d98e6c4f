#!/usr/bin/env bash
# The whole test suite again, built with AddressSanitizer and
# UndefinedBehaviorSanitizer; any report fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-dependencies.sh build gui test
cmake -S . -B build-asan -G Ninja -DVANTREL_SANITIZE=ON -DVANTREL_BUILD_TESTS=ON -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build build-asan
export ASAN_OPTIONS=abort_on_error=1:detect_leaks=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/tools/lsan-suppressions.txt:print_suppressions=0
source tools/leak-checks.sh
leak_checks_work build-asan/bin/vantrel_core_tests --gtest_list_tests || export ASAN_OPTIONS=$ASAN_OPTIONS:detect_leaks=0
cd build-asan
ctest --output-on-failure -j"$(nproc)"
