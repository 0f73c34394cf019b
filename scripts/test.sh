#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, then builds and runs every test: the Release suite,
# the package test, the fuzzers, the static checks and the suite again under
# the sanitizers. With --fast, only the Release suite (a minute or so).
set -euo pipefail
cd "$(dirname "$0")/.."

fast=
case "${1:-}" in
    --fast) fast=1 ;;
    "") ;;
    *)
        echo "usage: $0 [--fast]" >&2
        exit 2
        ;;
esac

# Each stage with the time it took, so that the budget can be watched.
stage() {
    local start=$SECONDS
    "$@"
    echo "stage '$*': $((SECONDS - start)) s"
}

stage bash scripts/install-deps.sh test
stage bash scripts/build.sh -DBUILD_BENCHMARKS=ON
# A test that hangs fails after two minutes instead of holding the run for the
# default 25 minutes.
stage ctest --test-dir build/release --output-on-failure --parallel "$(nproc)" --timeout 120
[ -n "$fast" ] && exit 0
stage bash scripts/package-test.sh
stage bash scripts/fuzz.sh
stage bash scripts/static-checks.sh build/release build/fuzz
stage bash scripts/sanitize-tests.sh
