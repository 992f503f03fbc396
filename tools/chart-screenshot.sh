#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Takes the README's picture of the price chart: under a private Xvfb,
# Tidewatch replays a generated whale session (bench/e2e/make_trades.py,
# heavy kind, a whale window every 30 s) at its recorded pace with the chart
# open on its 5-minute range, long enough for a few windows to open and close.
# Usage: tools/chart-screenshot.sh [path/to/tidewatch] [output.png] [seconds]
# Needs xvfb, x11-utils, xdotool and imagemagick.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
binary="$(realpath "${1:-$top/build-release/bin/tidewatch}")"
output="$(realpath -m "${2:-$top/docs/chart.png}")"
settle="${3:-290}"
rate=20
cycle=30
. "$top/tools/screenshot-session.sh"

write_whale_session "$work/whale-session.txt" "$rate" "$cycle"

start_display 130 1280x900

cat >"$work/whales.ini" <<INI
[default]
autoconnect=0
togglesentiment=1
marketprice=1
[listener]
address=127.0.0.1
port=18081
[chart]
shown=1
range=5
[window]
noticeDismissed=1
INI
# Replayed by its name alone: the pane and the rows name no temporary folder.
cd "$work"
QT_QPA_PLATFORM=xcb "$binary" --config "$work/whales.ini" --replay whale-session.txt \
    >"$work/tidewatch.log" 2>&1 &
pids+=($!)
wait_for_window
xdotool windowsize "$window" 900 640
take_picture "$settle" "a whale session" "$output"
