#!/usr/bin/env bash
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

bash scripts/install-deps.sh test
bash scripts/build.sh -DBUILD_BENCHMARKS=ON
ctest --test-dir build/release --output-on-failure --parallel "$(nproc)"
[ -n "$fast" ] && exit 0
bash scripts/package-test.sh
bash scripts/fuzz.sh
bash scripts/static-checks.sh build/release build/fuzz
bash scripts/sanitize-tests.sh
