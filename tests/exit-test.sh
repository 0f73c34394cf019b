#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The built program as a user starts it: on a real display, "Salir" ends the
# process at once with status 0.
set -euo pipefail
program=$1

"$program" 2>/dev/null &
pid=$!
trap 'kill "$pid" 2>/dev/null || true' EXIT

window=$(timeout 10 xdotool search --sync --onlyvisible --name "^PROGRAMA PARA GRAFICAR" | head -n 1)
# Salir's centre in the window: (9000 + 1095 / 2, 6240 + 735 / 2) twips, 15 to a pixel.
xdotool mousemove --window "$window" 636 440 click 1

for _ in $(seq 100); do
    if ! kill -0 "$pid" 2>/dev/null; then
        status=0
        wait "$pid" || status=$?
        trap - EXIT
        [ "$status" -eq 0 ] || { echo "exit status $status" >&2; exit 1; }
        echo "ended with status 0"
        exit 0
    fi
    sleep 0.05
done
echo "still running 5 s after Salir" >&2
exit 1
