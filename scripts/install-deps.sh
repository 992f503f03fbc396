#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the missing Debian packages of the named lists (packages-NAME.txt),
# without their Recommends: the lists name all that building and running need.
# Usage: scripts/install-deps.sh run [package] [test]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
if (($# == 0)); then
    echo "usage: $0 run [package] [test]" >&2
    exit 2
fi
wanted=()
for list in "$@"; do
    file="$here/packages-$list.txt"
    [ -f "$file" ] || { echo "$0: no package list $file" >&2; exit 2; }
    mapfile -t -O "${#wanted[@]}" wanted < <(grep -vE '^\s*(#|$)' "$file")
done
missing=()
for pkg in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
done
if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update -qq
    # The lists name everything needed; Recommends would add some 170 packages.
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq \
        --no-install-recommends "${missing[@]}"
fi
