#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails on an include of a program's folder against the arrows between the
# folders, which are those of the CMake targets' links: the plain C++ of the
# plot, the run and the thyristor at the bottom; the outputs, and the plot
# command above them; the window, the analysis window and the command line
# above those; the program on top. An include names its folder
# ("command/fieldtexts.h") or is found in its own folder or in the one other
# folder that holds a file of that name. The argument is the tree to check.
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

declare -A may=(
    [plotting]=""
    [simulation]="plotting"
    [thyristor]=""
    [output]="plotting simulation thyristor"
    [command]="output plotting simulation thyristor"
    # The field's mark (ui/fieldcheck.h) is the two windows' own, and the
    # window loads the analysis through its entry (analysis/analysismodule.h,
    # windowservices.h, commandsource.h): the two rooms reach into each other.
    [analysis]="command output plotting simulation thyristor ui"
    [ui]="analysis command output plotting simulation thyristor"
    [cli]="command output plotting simulation thyristor"
    [app]="analysis cli command output plotting simulation thyristor ui"
)

against=0
for from in "${!may[@]}"; do
    for file in $(git ls-files "$from/*.cpp" "$from/*.h"); do
        while IFS= read -r included; do
            if [[ $included == */* ]]; then
                to=${included%%/*}
            elif [ -e "$from/$included" ]; then
                continue
            else
                to=
                for folder in "${!may[@]}"; do
                    [ -e "$folder/$included" ] && to=$folder
                done
                [ -n "$to" ] || continue # the toolkit's or the system's
            fi
            [ "$to" = "$from" ] && continue
            if [[ " ${may[$from]} " != *" $to "* ]]; then
                echo "$file includes \"$included\" of $to/, which $from/ may not include" >&2
                against=1
            fi
        done < <(sed -nE 's/^#include "([^"]+)".*/\1/p' "$file")
    done
done
[ $against -eq 0 ] || exit 1
echo "include arrows: ${#may[@]} folders, none against them"
