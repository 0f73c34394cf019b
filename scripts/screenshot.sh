#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes docs/screenshot.png from the real program: started on a private X
# server, "Graficar" pressed with the default fields, the window captured.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/build.sh
bash scripts/install-deps.sh run xvfb xdotool imagemagick
mkdir -p docs
bash tests/with-xvfb.sh bash -c '
    set -euo pipefail
    build/release/app/control-fase-scr 2>/dev/null &
    pid=$!
    window=$(timeout 10 xdotool search --sync --onlyvisible --name "^PROGRAMA PARA GRAFICAR" | head -n 1)
    # The centre of Graficar: (7560 + 1095 / 2, 6240 + 735 / 2) twips, 15 to a pixel.
    xdotool mousemove --window "$window" 540 440 click 1
    sleep 1
    import -window "$window" docs/screenshot.png
    kill "$pid"
'
echo "docs/screenshot.png written"
