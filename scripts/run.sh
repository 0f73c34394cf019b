#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds the Release configuration and starts the program.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/build.sh
exec build/release/app/control-fase-scr
