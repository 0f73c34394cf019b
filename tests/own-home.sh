#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a command with a home of its own, empty at every start: what the user's
# settings hold (a file dialog's last folder, say) cannot reach a test, and
# nothing a test writes lands in the user's home.
set -euo pipefail

home=$1
shift
rm -rf "$home"
mkdir -p "$home"
export HOME=$home
export XDG_CONFIG_HOME=$home/.config
export XDG_DATA_HOME=$home/.local/share
export XDG_CACHE_HOME=$home/.cache
exec "$@"
