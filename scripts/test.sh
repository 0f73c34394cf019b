#!/usr/bin/env bash
# Installs what is missing, builds the Release configuration and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/build.sh
ctest --test-dir build/release --output-on-failure --parallel "$(nproc)"
