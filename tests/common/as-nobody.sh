#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a test program as user nobody when started as root (as CI does), so
# that file permissions are checked as for an ordinary user. Under any other
# user it runs as it is. Exit 77 (skipped) where nobody cannot run it.
set -eu
[ "$(id -u)" -eq 0 ] || exec "$@"
command -v setpriv >/dev/null 2>&1 || { echo "setpriv is missing"; exit 77; }
as_nobody() { setpriv --reuid=65534 --regid=65534 --clear-groups "$@"; }
if ! as_nobody test -x "$1"; then
    echo "user nobody cannot run $1"
    exit 77
fi
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
chmod 0777 "$home"
mkdir -m 0700 "$home/runtime"
chown 65534:65534 "$home/runtime"
status=0
as_nobody env HOME="$home" TMPDIR="$home" XDG_RUNTIME_DIR="$home/runtime" \
    XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" "$@" || status=$?
exit "$status"
