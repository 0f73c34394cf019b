#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Tries the README's two commands as a new user would, each on a fresh minimal
# Debian 12 root that holds only apt, git and ca-certificates: the test command,
# then the run command's build step (on a root of its own, so that it proves
# the run command installs all that building needs). Clones the commit checked
# out in this work tree (uncommitted changes are not part of it). Needs root
# and mmdebstrap; takes a while (the packages come from the network). Prints
# which step failed; the log of each step is kept in build/fresh-root/.
set -euo pipefail
cd "$(dirname "$0")/.."
[ "$(id -u)" -eq 0 ] || { echo "$0 needs root (mmdebstrap, mount, chroot)" >&2; exit 1; }
command -v mmdebstrap >/dev/null || bash scripts/install-deps.sh run mmdebstrap

commit=$(git rev-parse HEAD)
git diff --quiet HEAD || echo "note: uncommitted changes are not tested; testing $commit"
logs=$PWD/build/fresh-root
mkdir -p "$logs"
work=$(mktemp -d /var/tmp/fresh-root.XXXXXX)
mounted=()
root=
cleanup() {
    local i
    for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
        umount -l "${mounted[$i]}" 2>/dev/null || true
    done
    rm -rf --one-file-system "$work"
}
trap cleanup EXIT

echo "making a minimal root"
mmdebstrap --variant=apt --include=git,ca-certificates bookworm "$work/root.tar" >"$logs/mmdebstrap.log" 2>&1 \
    || { echo "FAILED: mmdebstrap (see $logs/mmdebstrap.log)" >&2; exit 1; }

# Unpacks a fresh copy of the root into $root, with the repository cloned in it.
fresh_root() {
    root=$work/$1
    mkdir "$root"
    tar -C "$root" -xf "$work/root.tar"
    cp /etc/resolv.conf "$root/etc/resolv.conf"
    local fs
    for fs in proc sys dev dev/pts dev/shm; do
        mount --bind "/$fs" "$root/$fs"
        mounted+=("$root/$fs")
    done
    git clone --quiet --no-hardlinks "$PWD" "$root/home/user/project"
    git -C "$root/home/user/project" checkout --quiet --detach "$commit"
}

# A step as the README gives it, in a clean environment, as root there.
step() {
    local name=$1 command=$2 start=$SECONDS
    echo "step: $command"
    if chroot "$root" /usr/bin/env -i HOME=/root TERM=dumb LANG=C.UTF-8 \
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        bash -c "cd /home/user/project && $command" </dev/null >"$logs/$name.log" 2>&1; then
        echo "passed in $((SECONDS - start)) s"
    else
        echo "FAILED: $command (after $((SECONDS - start)) s); the end of $logs/$name.log:" >&2
        tail -n 40 "$logs/$name.log" >&2
        return 1
    fi
}

failed=0
fresh_root test
step test "bash scripts/test.sh" || failed=1
fresh_root build
# The run command without its last step, which would start the program.
step build "bash scripts/build.sh" || failed=1
# What CMake and the compiler print must hold nothing that reads as a fault.
sed -n '/The CXX compiler identification/,$p' "$logs/build.log" \
    | grep -i -E "could not find|warning|error" | grep -v -E "^\[ *[0-9]+%\]" >"$logs/build-warnings" || true
if [ -s "$logs/build-warnings" ]; then
    echo "FAILED: the run command's build printed warnings:" >&2
    cat "$logs/build-warnings" >&2
    failed=1
fi
[ "$failed" -eq 0 ] && echo "fresh root: both commands passed ($commit)"
exit "$failed"
