#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer in
# build/sanitize and runs the whole suite there; any report fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake -S . -B build/sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSANITIZE=ON -DBUILD_BENCHMARKS=OFF
cmake --build build/sanitize --parallel "$(nproc)"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:halt_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
# The slowest test takes some 25 s under the sanitizers; a hang fails within minutes.
ctest --test-dir build/sanitize --output-on-failure --parallel "$(nproc)" --timeout 300
