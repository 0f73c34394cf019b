#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a command without root's power to write anywhere, so that tests of
# permission failures mean something: as root, inside a user namespace whose
# only user is "nobody"; as anyone else, as it is. Exits 77 (skipped) where
# the system allows no such namespace.
set -euo pipefail

if [ "$(id -u)" -ne 0 ]; then
    exec "$@"
fi
if ! unshare --user --map-user=65534 --map-group=65534 true 2>/dev/null; then
    echo "no user namespace for an unprivileged run" >&2
    exit 77
fi
exec unshare --user --map-user=65534 --map-group=65534 "$@"
