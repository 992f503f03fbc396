#!/usr/bin/env bash
# Takes the README's picture of liquidations: under a private Xvfb, Tidewatch
# replays a synthetic BitMEX session (tools/make-liquidation-cascade.py) at its
# recorded pace with [liquidations] on and the chart open on its 5-minute
# range, so a cascade of longs folds into one counting row, a few shorts
# follow, and each shows on the chart as a triangle.
# Usage: tools/liquidation-screenshot.sh [path/to/tidewatch] [output.png]
# Needs xvfb, x11-utils, xdotool and imagemagick.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
binary="$(realpath "${1:-$top/build-release/bin/tidewatch}")"
output="$(realpath -m "${2:-$top/docs/liquidations.png}")"
settle=232
work="$(mktemp -d)"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

/usr/bin/python3 "$top/tools/make-liquidation-cascade.py" >"$work/session.txt"

display=140
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do
    display=$((display + 1))
done
Xvfb ":$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
export DISPLAY=":$display"
for _ in $(seq 1 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

cat >"$work/whales.ini" <<INI
[default]
autoconnect=0
togglesentiment=1
marketprice=1
[listener]
address=127.0.0.1
port=18082
[liquidations]
bitmex:XBTUSD=100000
[chart]
shown=1
range=5
INI
cd "$work"
QT_QPA_PLATFORM=xcb "$binary" --config "$work/whales.ini" --replay "$work/session.txt" \
    >"$work/tidewatch.log" 2>&1 &
pids+=($!)
window=""
for _ in $(seq 1 100); do
    window="$(xdotool search --name '^Tidewatch [0-9]' 2>/dev/null | head -n1 || true)"
    [ -n "$window" ] && break
    sleep 0.1
done
[ -n "$window" ] || { echo "Tidewatch did not open its window" >&2; exit 1; }
xdotool windowmove "$window" 0 0
xdotool windowsize "$window" 1270 720
echo "replaying a liquidation cascade for ${settle}s ..."
sleep "$settle"
mkdir -p "$(dirname "$output")"
import -window "$window" "$output"
echo "wrote $output"
