#!/usr/bin/env bash
# Takes the README's screenshot of the main window under a private Xvfb.
# Usage: tools/screenshot.sh [path/to/tidewatch] [output.png]
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
binary="$(realpath "${1:-$top/build-release/src/app/tidewatch}")"
output="$(realpath -m "${2:-$top/docs/main-window.png}")"
work="$(mktemp -d)"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

display=120
while [ -e "/tmp/.X11-unix/X$display" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
export DISPLAY=":$display"
for _ in $(seq 1 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

# A settings file that keeps the stream at home and the listener on a free port.
mkdir -p "$work/config/tidewatch"
cat >"$work/config/tidewatch/whales.ini" <<'INI'
[default]
autoconnect=0
togglesentiment=1
[listener]
address=127.0.0.1
port=18080
INI
cd "$work"
XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORM=xcb "$binary" >/dev/null 2>&1 &
pids+=($!)
window=""
for _ in $(seq 1 100); do
    window="$(xdotool search --name '^Tidewatch [0-9]' 2>/dev/null | head -n1 || true)"
    [ -n "$window" ] && break
    sleep 0.1
done
[ -n "$window" ] || { echo "Tidewatch did not open its window" >&2; exit 1; }
sleep 1
mkdir -p "$(dirname "$output")"
import -window "$window" "$output"
echo "wrote $output"
