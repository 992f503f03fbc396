#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Takes the README's picture of the whale tape and its flow line beside the
# chart: under a private Xvfb, Tidewatch replays a generated whale session
# (bench/e2e/make_trades.py, heavy kind, a whale window every 30 s) at its
# recorded pace with the chart and the tape open, for a minute by default.
# Usage: tools/tape-screenshot.sh [path/to/tidewatch] [output.png] [seconds]
# Needs xvfb, x11-utils, xdotool and imagemagick.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
binary="$(realpath "${1:-$top/build-release/bin/tidewatch}")"
output="$(realpath -m "${2:-$top/docs/tape.png}")"
settle="${3:-60}"
rate=20
cycle=30
. "$top/tools/screenshot-session.sh"

# One recording of several cycles, each its own seed, one message every
# 1/rate seconds: "<unix ms><TAB><message>".
for seed in 1 2 3 4 5 6 7 8 9 10 11 12; do
    /usr/bin/python3 "$top/bench/e2e/make_trades.py" --kind heavy --rate "$rate" \
        --cycle "$cycle" --seed "$seed"
done | /usr/bin/python3 -c '
import sys
step = 1000 // int(sys.argv[1])
for i, line in enumerate(sys.stdin):
    sys.stdout.write(f"{1_700_000_000_000 + i * step}\t{line}")
' "$rate" >"$work/session.txt"

start_display 131 1280x900

cat >"$work/whales.ini" <<INI
[default]
autoconnect=0
togglesentiment=1
marketprice=1
[listener]
address=127.0.0.1
port=18081
[tape]
shown=1
[chart]
shown=1
range=5
INI
cd "$work"
QT_QPA_PLATFORM=xcb "$binary" --config "$work/whales.ini" --replay "$work/session.txt" \
    >"$work/tidewatch.log" 2>&1 &
pids+=($!)
wait_for_window
xdotool windowmove "$window" 0 0
xdotool windowsize "$window" 1200 680
take_picture "$settle" "a whale session" "$output"
