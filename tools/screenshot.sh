#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Takes the README's screenshot of the main window at work: under a private
# Xvfb, Tidewatch watches a recorded exchange stream (replayed over loopback
# TLS with a throw-away certificate) long enough for whale windows to open and
# close, so the event list has summary rows and the power panel and the gauge
# show activity.
# Usage: tools/screenshot.sh [path/to/tidewatch] [output.png]
# Needs python3-websockets, openssl, xvfb, xdotool and imagemagick.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
binary="$(realpath "${1:-$top/build-release/bin/tidewatch}")"
output="$(realpath -m "${2:-$top/docs/main-window.png}")"
capture="$top/tests/data/exchange/trade_messages.jsonl"
# One pass of the capture takes 150 x 0.1 s; its whale order (line 6) opens a
# window that closes about 11 s later, so each pass adds one summary row.
interval=0.1
settle=34
. "$top/tools/screenshot-session.sh"

# A certificate authority and a localhost certificate for this run only.
(
    cd "$work"
    openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes \
        -keyout ca.key -out ca.pem -days 2 -subj "/CN=Tidewatch screenshot CA"
    openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes \
        -keyout localhost.key -out localhost.csr -subj "/CN=localhost"
    printf 'subjectAltName=DNS:localhost,IP:127.0.0.1\n' >localhost.ext
    openssl x509 -req -in localhost.csr -CA ca.pem -CAkey ca.key -CAcreateserial \
        -out localhost.pem -days 2 -extfile localhost.ext
) >/dev/null 2>&1

/usr/bin/python3 "$top/tools/replay_server.py" --interval "$interval" --loop \
    --cert "$work/localhost.pem" --key "$work/localhost.key" "$capture" >"$work/port" &
pids+=($!)
for _ in $(seq 1 100); do [ -s "$work/port" ] && break; sleep 0.1; done
port="$(head -n1 "$work/port")"
[ -n "$port" ] || { echo "the replay server did not start" >&2; exit 1; }

start_display 120 1280x800

# Settings that connect at once to the replay and keep the listener at home.
mkdir -p "$work/config/tidewatch"
cat >"$work/config/tidewatch/whales.ini" <<INI
[default]
autoconnect=1
togglesentiment=1
[stream]
host=localhost
port=$port
cafile=$work/ca.pem
[listener]
address=127.0.0.1
port=18080
[window]
noticeDismissed=1
INI
cd "$work"
# Its own data folder too: no history of earlier runs in the picture.
XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" QT_QPA_PLATFORM=xcb "$binary" >"$work/tidewatch.log" 2>&1 &
pids+=($!)
wait_for_window
take_picture "$settle" "$(basename "$capture")" "$output"
