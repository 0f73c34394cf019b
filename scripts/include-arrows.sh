#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails on an include of a program's folder against the arrows between the
# folders, which are those of the CMake targets' links: the plain C++ of the
# plot, the run and the thyristor at the bottom; the outputs, and the plot
# command above them; the analysis window, the window and the command line
# above those; the program on top. An include of the program's own headers
# names its folder ("command/fieldtexts.h"), also within that folder, so that
# every arrow shows where it is written. The argument is the tree to check.
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

declare -A may=(
    [plotting]=""
    [simulation]="plotting"
    [thyristor]=""
    [output]="plotting simulation thyristor"
    [command]="output plotting simulation thyristor"
    [analysis]="command output plotting simulation thyristor"
    [ui]="analysis command output plotting simulation thyristor"
    [cli]="command output plotting simulation thyristor"
    [app]="analysis cli command output plotting simulation thyristor ui"
)

against=0
# The tests, fuzzers and benchmarks name the folders too; they may include any.
for from in "${!may[@]}" tests fuzz bench; do
    for file in $(git ls-files "$from/*.cpp" "$from/*.h"); do
        while IFS= read -r included; do
            if [[ $included == */* ]]; then
                to=${included%%/*}
                [ -n "${may[$to]+set}" ] || continue # a test's or a tool's
            else
                for folder in "${!may[@]}"; do
                    if [ -e "$folder/$included" ]; then
                        echo "$file includes \"$included\" of $folder/ without naming the folder" >&2
                        against=1
                    fi
                done
                continue # the toolkit's or the system's
            fi
            [ "$to" = "$from" ] || [ -z "${may[$from]+set}" ] && continue
            if [[ " ${may[$from]} " != *" $to "* ]]; then
                echo "$file includes \"$included\" of $to/, which $from/ may not include" >&2
                against=1
            fi
        done < <(sed -nE 's/^#include "([^"]+)".*/\1/p' "$file")
    done
done
[ $against -eq 0 ] || exit 1
echo "include arrows: ${#may[@]} folders, none against them"
