#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Takes the README's picture of liquidations: under a private Xvfb, Tidewatch
# replays a synthetic BitMEX session (tools/make-liquidation-cascade.py) at its
# recorded pace with [liquidations] on and the chart open on its 5-minute
# range, so a cascade of longs folds into one counting row, a few shorts
# follow, and each shows on the chart as a triangle.
# Usage: tools/liquidation-screenshot.sh [path/to/tidewatch] [output.png] [seconds]
# Needs xvfb, x11-utils, xdotool and imagemagick.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
binary="$(realpath "${1:-$top/build-release/bin/tidewatch}")"
output="$(realpath -m "${2:-$top/docs/liquidations.png}")"
settle="${3:-232}"
. "$top/tools/screenshot-session.sh"

/usr/bin/python3 "$top/tools/make-liquidation-cascade.py" >"$work/liquidation-session.txt"

start_display 140 1280x800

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
[window]
noticeDismissed=1
INI
# Replayed by its name alone: the pane and the rows name no temporary folder.
cd "$work"
QT_QPA_PLATFORM=xcb "$binary" --config "$work/whales.ini" --replay liquidation-session.txt \
    >"$work/tidewatch.log" 2>&1 &
pids+=($!)
wait_for_window
xdotool windowmove "$window" 0 0
xdotool windowsize "$window" 1270 720
take_picture "$settle" "a liquidation cascade" "$output"
