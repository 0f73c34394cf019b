#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs every example of the program's --help, of its manual page (its .EX
# blocks) and of the README (the lines of its code blocks that start with the
# program's name) as written, each in an empty folder of its own, with the built
# program first on the PATH and no display. A pipe's status is that of its
# first failing command, so a program that fails before `| head` fails here.
# A command-line example must end with status 0 and say nothing on standard
# error; one that opens the window runs offscreen and must still be open,
# silent, after a while.
set -euo pipefail
program=$(realpath "$1")
source=$2
name=control-fase-scr
[ "$(basename "$program")" = "$name" ] || { echo "the program must be named $name" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/runtime"

# The examples of each source, one a line.
mapfile -t help < <("$program" --help | sed -n '/^Ejemplos:$/,/^$/s/^  \('"$name"' .*\)$/\1/p')
mapfile -t manual < <(sed -n '/^\.EX$/,/^\.EE$/{/^\./!p}' "$source/docs/$name.1" | sed 's/\\-/-/g')
mapfile -t readme < <(awk '/^ *```/ { inside = !inside; next } inside && sub(/^ *'"$name"' /, "'"$name"' ")' "$source/README.md")

failed=0
fail() {
    echo "FAIL $*" >&2
    failed=1
}

run() { # source, example
    local from=$1 example=$2 folder status window=
    [[ $example != *\\* ]] || { fail "$from: an escape left in «$example»"; return; }
    # No output option, help or version: the window opens.
    [[ " ${example%%#*} " =~ \ (--csv|--png|--analisis|--forma-de-onda|--armonicos|--informe|-h|--help|-v|--version)[\ =] ]] || window=1
    folder=$(mktemp -d "$work/example.XXXXXX")
    status=0
    (
        cd "$folder"
        unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
        export PATH="$(dirname "$program"):$PATH" XDG_RUNTIME_DIR="$work/runtime"
        if [ -n "$window" ]; then
            QT_QPA_PLATFORM=offscreen exec timeout 2 bash -o pipefail -c "$example" >/dev/null 2>"$work/err"
        fi
        exec timeout 60 bash -o pipefail -c "$example" >/dev/null 2>"$work/err"
    ) || status=$?
    # The offscreen platform itself warns about what it cannot do with a window.
    grep -v '^This plugin does not support ' "$work/err" >"$work/said" || true
    if [ -n "$window" ] && [ "$status" -ne 124 ]; then
        fail "$from: «$example» opens the window, which ended with status $status"
    elif [ -z "$window" ] && [ "$status" -ne 0 ]; then
        fail "$from: «$example» ended with status $status"
    elif [ -s "$work/said" ]; then
        fail "$from: «$example» said: $(cat "$work/said")"
    else
        echo "ok   $from: $example${window:+   (the window was open after 2 s)}"
    fi
}

for source_name in help manual readme; do
    declare -n examples=$source_name
    [ ${#examples[@]} -gt 0 ] || fail "$source_name: no example found"
    for example in "${examples[@]}"; do
        run "$source_name" "$example"
    done
done
exit "$failed"
