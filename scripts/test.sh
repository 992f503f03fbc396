#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds Tidewatch with ASan/UBSan and runs every test under a private X
# server and D-Bus session bus that this script starts and stops.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="$top/build-test"
"$top/scripts/install-deps.sh" run package test

cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTW_SANITIZE=ON -DTW_WERROR=ON \
    -DTW_BUILD_BENCH=ON
cmake --build "$build" -j "$(nproc)"

workdir="$(mktemp -d)"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$workdir"
}
trap cleanup EXIT

# A free display number.
display=99
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1920x1080x24 -nolisten tcp >"$workdir/xvfb.log" 2>&1 &
pids+=($!)
export DISPLAY=":$display"
for _ in $(seq 1 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

dbus-daemon --session --nofork --print-address=3 --address="unix:path=$workdir/bus" \
    3>"$workdir/bus.address" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 1 100); do [ -s "$workdir/bus.address" ] && break; sleep 0.1; done
DBUS_SESSION_BUS_ADDRESS="$(head -n1 "$workdir/bus.address")"
export DBUS_SESSION_BUS_ADDRESS
export XDG_RUNTIME_DIR="$workdir/runtime"
mkdir -m 700 -p "$XDG_RUNTIME_DIR"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export LSAN_OPTIONS="suppressions=$top/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

cd "$build"
ctest --output-on-failure --timeout 600 -j 2

if [ -x "$top/scripts/run-fuzzers.sh" ]; then
    "$top/scripts/run-fuzzers.sh"
fi
