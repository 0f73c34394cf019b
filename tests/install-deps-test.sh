#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The installer as a user without root and without sudo: with a package
# missing it stops at once, names the package and the command that installs
# it, and fails; with nothing missing it succeeds without asking for anything.
set -euo pipefail
installer=$1

# A search path that holds only what the installer may use, no sudo and no
# apt-get, and an id that says "not root".
bin=$(mktemp -d)
trap 'rm -rf "$bin"' EXIT
for tool in bash dpkg-query grep env; do
    ln -s "$(command -v "$tool")" "$bin/$tool"
done
printf '#!%s\necho 1000\n' "$(command -v bash)" >"$bin/id"
chmod +x "$bin/id"
run() { PATH=$bin "$bin/bash" "$installer" "$@"; }

missing=control-fase-scr-no-such-package
status=0
message=$(run run "$missing" 2>&1) || status=$?
[ "$status" -eq 1 ] || { echo "status $status with a missing package, expected 1: $message" >&2; exit 1; }
grep -q "missing: $missing" <<<"$message" || { echo "the message does not name $missing: $message" >&2; exit 1; }
grep -q "apt-get install --no-install-recommends $missing" <<<"$message" \
    || { echo "the message does not give the command: $message" >&2; exit 1; }
echo "missing package: status 1, named with its command"

# Every package of the run set is installed wherever this test runs.
message=$(run run 2>&1) || { echo "failed with nothing missing: $message" >&2; exit 1; }
[ -z "$message" ] || { echo "said something with nothing missing: $message" >&2; exit 1; }
echo "nothing missing: status 0, silent"
