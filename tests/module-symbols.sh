#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The analysis module's boundary as its symbol tables show it: it exports its
# entry and nothing of its own besides (the linker's markers of its data's end
# aside, and the entry's one-definition marker in an AddressSanitizer build),
# and it holds no code of the program's files: no save, no temp file, no
# signal handling, no SaveError to throw into the program.
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: $0 MODULE ENTRY-NAME" >&2; exit 2; }
module=$1 entry=$2

failed=0
exported=$(nm -D --defined-only "$module" | awk '{ print $3 }' | grep -vxE "_edata|_end|__bss_start|__odr_asan\\.$entry" || true)
if [ "$exported" != "$entry" ]; then
    echo "$module exports more than $entry:"
    nm -D --defined-only -C "$module" | grep -vE " (_edata|_end|__bss_start|__odr_asan\\.$entry)\$" | grep -v " $entry\$"
    failed=1
fi
# The build tree's module keeps its full symbol table.
if ! nm "$module" >/dev/null 2>&1 || [ -z "$(nm "$module" 2>/dev/null)" ]; then
    echo "$module has no symbol table to read" >&2
    exit 2
fi
if nm -C "$module" | grep -E 'output::(SaveAtomically|SavePng|SaveError|ThrowSaveError|TempFile|RemoveTempFilesOnSignals|DescriptorDevice)'; then
    echo "$module holds a copy of the program's files code (above)"
    failed=1
fi
[ "$failed" -eq 0 ] && echo "$module exports $entry alone and holds none of the files code"
exit "$failed"
