#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the package's maintainer scripts in a scratch root (DPKG_ROOT) with
# setcap and getcap stood in for, case by case: the port-80 capability comes
# back after every unpack while /etc/tidewatch/port-80 says so, a capability
# given by hand is written down at an upgrade, and a purge forgets it.
# Usage: check-maintainer-scripts.sh SCRIPT_FOLDER
set -euo pipefail
scripts="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir -p "$work/tools" "$work/none"
cat >"$work/tools/setcap" <<'SH'
#!/bin/sh
echo "setcap $*" >>"$STUB_LOG"
SH
cat >"$work/tools/getcap" <<'SH'
#!/bin/sh
[ -n "${STUB_CAPS:-}" ] && echo "$1 $STUB_CAPS"
exit 0
SH
chmod +x "$work/tools/setcap" "$work/tools/getcap"

# case NAME TOOLS MARKER CAPS SCRIPT ARG -> EXPECTED_SETCAP EXPECTED_MARKER
#   TOOLS: with (the stand-ins) or without (no setcap, no getcap)
#   MARKER: yes or no beforehand; CAPS: what getcap reports for the program
#   EXPECTED_SETCAP: called or not-called; EXPECTED_MARKER: yes or no afterwards;
#   then, optionally, a text the script must say on standard error
run_case() {
    local name="$1" tools="$2" marker="$3" caps="$4" script="$5" arg="$6"
    local want_setcap="$7" want_marker="$8" want_said="${9:-}"
    local root="$work/root-$name"
    mkdir -p "$root/usr/bin"
    : >"$root/usr/bin/tidewatch"
    [ "$marker" = no ] || { mkdir -p "$root/etc/tidewatch" && : >"$root/etc/tidewatch/port-80"; }
    local path="$work/none:/usr/bin:/bin"
    [ "$tools" = without ] || path="$work/tools:$path"
    : >"$work/setcap.log"
    DPKG_ROOT="$root" PATH="$path" STUB_LOG="$work/setcap.log" STUB_CAPS="$caps" \
        sh "$scripts/$script" "$arg" 2>"$work/stderr" || fail "$name: $script $arg failed"
    if [ "$want_setcap" = called ]; then
        grep -qxF "setcap cap_net_bind_service=+ep $root/usr/bin/tidewatch" "$work/setcap.log" ||
            fail "$name: setcap was not called"
    else
        [ ! -s "$work/setcap.log" ] || fail "$name: setcap was called: $(cat "$work/setcap.log")"
    fi
    if [ "$want_marker" = yes ]; then
        [ -e "$root/etc/tidewatch/port-80" ] || fail "$name: no marker afterwards"
    else
        [ ! -e "$root/etc/tidewatch/port-80" ] || fail "$name: a marker afterwards"
    fi
    [ -z "$want_said" ] || grep -qF "$want_said" "$work/stderr" || fail "$name: did not say '$want_said'"
    echo "ok: $name"
}

# name                          tools   marker caps                     script   arg       setcap    marker
run_case configure-without-marker with  no     ""                       postinst configure not-called no
run_case configure-with-marker    with  yes    ""                       postinst configure called     yes
run_case configure-without-setcap without yes  ""                       postinst configure not-called yes \
    "setcap (libcap2-bin) is missing"
run_case upgrade-with-capability  with  no     cap_net_bind_service=ep  preinst  upgrade   not-called yes
run_case upgrade-keeps-marker     with  yes    ""                       preinst  upgrade   not-called yes
run_case upgrade-no-capability    with  no     ""                       preinst  upgrade   not-called no
run_case install-ignores-capability with no    cap_net_bind_service=ep  preinst  install   not-called no
run_case remove-keeps-marker      with  yes    ""                       postrm   remove    not-called yes
run_case purge-forgets-marker     with  yes    ""                       postrm   purge     not-called no
# The folder goes with the purge when nothing else is in it.
[ ! -d "$work/root-purge-forgets-marker/etc/tidewatch" ] || fail "purge left /etc/tidewatch"

# An upgrade that finds the capability given by hand keeps it: preinst, then
# dpkg's new file, then postinst.
root="$work/root-upgrade"
mkdir -p "$root/usr/bin"
: >"$root/usr/bin/tidewatch"
: >"$work/setcap.log"
env DPKG_ROOT="$root" PATH="$work/tools:/usr/bin:/bin" STUB_LOG="$work/setcap.log" \
    STUB_CAPS=cap_net_bind_service=ep sh "$scripts/preinst" upgrade 1.0.0
env DPKG_ROOT="$root" PATH="$work/tools:/usr/bin:/bin" STUB_LOG="$work/setcap.log" \
    sh "$scripts/postinst" configure 1.0.0
grep -qxF "setcap cap_net_bind_service=+ep $root/usr/bin/tidewatch" "$work/setcap.log" ||
    fail "the upgrade lost the capability"
echo "maintainer script checks passed"
