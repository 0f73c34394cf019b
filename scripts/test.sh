#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test: the Release suite,
# the package test, the fuzzers, the static checks and the suite again under
# the sanitizers.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/build.sh
ctest --test-dir build/release --output-on-failure --parallel "$(nproc)"
bash scripts/package-test.sh
bash scripts/fuzz.sh
bash scripts/static-checks.sh build/release build/fuzz
bash scripts/sanitize-tests.sh
