#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails on a source or script without the licence's SPDX header, on an
# include against the arrows between folders, on any formatting difference
# from .clang-format and on any warning of the checks in .clang-tidy, in the
# project's own sources. The arguments are build trees with
# a compile_commands.json; each source is checked with the first of them that
# compiles it.
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -gt 0 ] || set -- build/release

# The header sits in the first lines, after a shebang where there is one.
mapfile -t licensed < <(git ls-files '*.cpp' '*.h' '*.sh' '*.py')
unlicensed=()
for file in "${licensed[@]}"; do
    [[ $(head -n 3 "$file") == *"SPDX-License-Identifier: GPL-3.0-or-later"* ]] || unlicensed+=("$file")
done
if [ ${#unlicensed[@]} -gt 0 ]; then
    printf 'no SPDX-License-Identifier: GPL-3.0-or-later header: %s\n' "${unlicensed[@]}" >&2
    exit 1
fi
echo "licence headers: ${#licensed[@]} files"

bash scripts/include-arrows.sh

mapfile -t sources < <(git ls-files '*.cpp' '*.h')
clang-format-14 --dry-run --Werror "${sources[@]}"
echo "clang-format: ${#sources[@]} files as formatted"

pairs=()
for file in $(git ls-files '*.cpp'); do
    found=
    for build in "$@"; do
        if grep -qF "\"file\": \"$PWD/$file\"" "$build/compile_commands.json"; then
            pairs+=("$build" "$file")
            found=1
            break
        fi
    done
    [ -n "$found" ] || { echo "no build compiles $file" >&2; exit 1; }
done
# One process per file, as many at a time as there are cores; any warning fails.
printf '%s\n' "${pairs[@]}" | xargs -d '\n' -P "$(nproc)" -n 2 sh -c 'clang-tidy-14 -p "$0" --quiet "$1"' \
    2> >(grep -v 'warnings generated' >&2)
echo "clang-tidy: $((${#pairs[@]} / 2)) files without a warning"
