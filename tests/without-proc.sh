#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a command where /proc is an empty folder, as in a minimal chroot or
# some containers: in a mount namespace of its own, with a tmpfs over /proc.
# Needs root; exits 77 (skipped) where no such namespace can be made.
set -euo pipefail

if ! unshare --mount --propagation private true 2>/dev/null; then
    echo "no mount namespace of its own for a run without /proc" >&2
    exit 77
fi
exec unshare --mount --propagation private sh -c 'mount -t tmpfs none /proc && exec "$@"' sh "$@"
