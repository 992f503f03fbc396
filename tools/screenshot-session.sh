# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the screenshot scripts: a work folder removed on exit with every
# process started here, a private Xvfb, and Tidewatch's window once it shows.
# Needs xvfb, x11-utils and xdotool.

work="$(mktemp -d)"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# start_display FIRST_NUMBER WIDTHxHEIGHT: the first free display from there.
start_display() {
    local display="$1"
    while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do
        display=$((display + 1))
    done
    Xvfb ":$display" -screen 0 "$2x24" -nolisten tcp >/dev/null 2>&1 &
    pids+=($!)
    export DISPLAY=":$display"
    for _ in $(seq 1 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
}

# write_whale_session FILE RATE CYCLE: a generated whale session of twelve
# cycles (bench/e2e/make_trades.py, heavy kind), each its own seed, one
# message every 1/RATE seconds: "<unix ms><TAB><message>".
write_whale_session() {
    local seed
    for seed in 1 2 3 4 5 6 7 8 9 10 11 12; do
        /usr/bin/python3 "$top/bench/e2e/make_trades.py" --kind heavy --rate "$2" \
            --cycle "$3" --seed "$seed"
    done | /usr/bin/python3 -c '
import sys
step = 1000 // int(sys.argv[1])
for i, line in enumerate(sys.stdin):
    sys.stdout.write(f"{1_700_000_000_000 + i * step}\t{line}")
' "$2" >"$1"
}

# Sets `window` to Tidewatch's main window, or stops the script.
wait_for_window() {
    window=""
    for _ in $(seq 1 100); do
        window="$(xdotool search --name '^Tidewatch [0-9]' 2>/dev/null | head -n1 || true)"
        [ -n "$window" ] && break
        sleep 0.1
    done
    [ -n "$window" ] || { echo "Tidewatch did not open its window" >&2; exit 1; }
}

# take_picture SECONDS WHAT OUTPUT: lets the replay run, then takes the picture.
take_picture() {
    echo "replaying $2 for $1s ..."
    sleep "$1"
    mkdir -p "$(dirname "$3")"
    import -window "$window" "$3"
    echo "wrote $3"
}
