#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when any of the given ELF files carries an RPATH or RUNPATH entry that
# is empty or relative: the loader would take it from the current directory.
# $ORIGIN counts as relative too: no binary of this program needs it.
set -euo pipefail
[ $# -gt 0 ] || { echo "usage: $0 ELF-FILE..." >&2; exit 2; }

failed=0
for file in "$@"; do
    dynamic=$(readelf -d "$file") || { echo "$file: not an ELF file readelf can read" >&2; exit 2; }
    # Lines such as: 0x...1d (RUNPATH)  Library runpath: [/a:/b]
    while IFS= read -r paths; do
        # One entry a line, empty ones included.
        while IFS= read -r entry; do
            if [ -z "$entry" ]; then
                echo "$file: empty search path entry in [$paths]"
                failed=1
            elif [ "${entry:0:1}" != / ]; then
                echo "$file: relative search path entry '$entry' in [$paths]"
                failed=1
            fi
        done < <(tr : '\n' <<<"$paths")
    done < <(sed -n 's/.*(R\(UN\)\{0,1\}PATH).*\[\(.*\)\]$/\2/p' <<<"$dynamic")
done
[ "$failed" -eq 0 ] && echo "$# files without an empty or relative search path"
exit "$failed"
