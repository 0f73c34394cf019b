#!/usr/bin/env bash
# Fails on any formatting difference from .clang-format and on any warning of
# the checks in .clang-tidy, in the project's own sources.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release} # holds compile_commands.json

mapfile -t sources < <(git ls-files '*.cpp' '*.h')
clang-format-14 --dry-run --Werror "${sources[@]}"
echo "clang-format: ${#sources[@]} files as formatted"

# One process per file, as many at a time as there are cores; any warning fails.
git ls-files '*.cpp' | xargs -P "$(nproc)" -n 1 clang-tidy-14 -p "$build" --quiet \
    2> >(grep -v 'warnings generated' >&2)
echo "clang-tidy: no warnings"
