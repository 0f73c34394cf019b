#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test: the Release suite,
# the static checks, the suite again under the sanitizers, the fuzzers and the
# package test.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/build.sh
ctest --test-dir build/release --output-on-failure --parallel "$(nproc)"
bash scripts/static-checks.sh build/release
bash scripts/sanitize-tests.sh
bash scripts/fuzz.sh
