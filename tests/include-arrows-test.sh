#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The include check on small trees, one include each: whether it lets the
# include through, and for one it refuses (against the arrows or without its
# folder), that it names the file.
set -euo pipefail
check=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failed=0
# from-file | included | passes
while IFS='|' read -r from included passes; do
    tree=$work/tree
    rm -rf "$tree"
    mkdir -p "$tree"/{plotting,simulation,thyristor,output,command,analysis,ui,cli,app,tests}
    for header in ui/form1.h command/fieldtexts.h output/plotrecord.h plotting/axes.h analysis/figure.h cli/parse.h; do
        printf '#pragma once\n' >"$tree/$header"
    done
    printf '#include "%s"\n#include <QString>\n' "$included" >"$tree/$from"
    git -C "$tree" init -q && git -C "$tree" add -A
    if said=$(bash "$check" "$tree" 2>&1); then result=yes; else result=no; fi
    if [ "$result" != "$passes" ] || { [ "$passes" = no ] && [[ $said != "$from includes \"$included\""* ]]; }; then
        echo "$from including \"$included\": expected passes=$passes, got $result: $said"
        failed=1
    fi
done <<'ROWS'
cli/batchrun.cpp|form1.h|no
cli/batchrun.cpp|ui/form1.h|no
cli/batchrun.cpp|command/fieldtexts.h|yes
cli/batchrun.cpp|output/plotrecord.h|yes
cli/batchrun.cpp|plotrecord.h|no
cli/batchrun.cpp|analysis/figure.h|no
command/plotcommand.cpp|ui/form1.h|no
command/plotcommand.cpp|cli/parse.h|no
command/plotcommand.cpp|output/plotrecord.h|yes
output/pointcsv.cpp|command/fieldtexts.h|no
plotting/axes.cpp|output/plotrecord.h|no
plotting/viewport.cpp|plotting/axes.h|yes
plotting/viewport.cpp|axes.h|no
ui/form1.cpp|cli/parse.h|no
ui/form1.cpp|analysis/figure.h|yes
analysis/figure.cpp|ui/form1.h|no
app/main.cpp|cli/parse.h|yes
cli/parse.cpp|unknown.h|yes
tests/tst_form1.cpp|ui/form1.h|yes
tests/tst_form1.cpp|form1.h|no
ROWS
exit $failed
