#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need, and
# any named on the command line; does nothing when all of them are there.
set -euo pipefail

packages=(
    cmake g++ make
    qt6-base-dev
    qt6-translations-l10n x11-utils python3-xlib
    libbenchmark-dev
    xvfb xauth xdotool
    locales-all
    fonts-dejavu-core
    clang-14 libclang-rt-14-dev clang-format-14 clang-tidy-14
    imagemagick desktop-file-utils dpkg-dev
    "$@"
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
