#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the Debian package from a finished build and checks it as a user's
# machine would see it: its file list and dependencies (the Qt plugins the
# program loads included), the unpacked program answering without a display,
# the desktop and AppStream files passing their validators, lintian, the
# user unit's sandbox, and two packagings of one build giving the same bytes.
# Usage: check-package.sh BUILD_FOLDER
set -euo pipefail
build="$1"
source_dir="@PROJECT_SOURCE_DIR@"
for tool in cpack dpkg-deb dpkg-shlibdeps desktop-file-validate appstreamcli file; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# SOURCE_DATE_EPOCH unset: the times must come from the tree, not the clock.
package() { # package OUTPUT_FOLDER
    env -u SOURCE_DATE_EPOCH cpack -G DEB --config "$build/CPackConfig.cmake" -B "$1" \
        >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; fail "cpack"; }
}
package "$work/out"
deb="$(ls "$work"/out/tidewatch_*.deb)"
echo "package: $(basename "$deb") ($(du -h "$deb" | cut -f1))"
sleep 1.1 # a second later: any clock time in the package would show
package "$work/again"
cmp -s "$deb" "$work"/again/tidewatch_*.deb || fail "two packagings of one build differ"

dpkg-deb --contents "$deb" | awk '{print $6}' | sed 's|^\./|/|' >"$work/contents"
mapfile -t sounds < <(grep -vE '^\s*(#|$)' "$source_dir/packaging/sounds.txt")
# Whatever the build made is listed, so none is left out of the package.
for made in "$build"/share/tidewatch/sounds/*.wav; do
    printf '%s\n' "${sounds[@]}" | grep -qxF "$(basename "$made")" ||
        fail "$(basename "$made") is built but not in packaging/sounds.txt"
done
expected=(
    /usr/bin/tidewatch
    /usr/share/applications/tidewatch.desktop
    /usr/share/metainfo/org.tidewatch.tidewatch.metainfo.xml
    /usr/share/man/man1/tidewatch.1.gz
    /usr/share/doc/tidewatch/copyright
    /usr/share/doc/tidewatch/changelog.gz
    /usr/share/doc/tidewatch/README.md
    /usr/lib/systemd/user/tidewatch-headless.service
    /usr/share/icons/hicolor/scalable/apps/tidewatch.svg)
for size in 16 22 24 32 48 64 128 256; do
    expected+=("/usr/share/icons/hicolor/${size}x${size}/apps/tidewatch.png")
done
for s in "${sounds[@]}"; do expected+=("/usr/share/tidewatch/sounds/$s"); done
for path in "${expected[@]}"; do
    grep -qxF "$path" "$work/contents" || fail "$path is not in the package"
done
maintainer="$(dpkg-deb --field "$deb" Maintainer)"
if [[ ! "$maintainer" =~ ^[^@]+\ \<[^@]+@[^@]+\.[a-z]+\>$ ]] || [[ "$maintainer" == *localhost* ]]; then
    fail "no real maintainer: '$maintainer'"
fi
for script in preinst postinst postrm; do
    dpkg-deb --info "$deb" "$script" >"$work/$script" || fail "no $script"
    sh -n "$work/$script" || fail "$script is no shell script"
done

# Dependencies: the libraries the program links, and what Qt loads unseen.
depends="$(dpkg-deb --field "$deb" Depends)"
echo "Depends: $depends"
in_depends() { grep -qE "(^|, )$1( |,|$)" <<<"$depends"; }
for pkg in libc6 libqt6core6 libqt6widgets6 libqt6network6 libqt6multimedia6 qt6-qpa-plugins \
    libqt6sql6-sqlite ca-certificates; do
    in_depends "$pkg" || fail "Depends lacks $pkg"
done

dpkg -x "$deb" "$work/root"
root="$work/root"
program="$root/usr/bin/tidewatch"
nodisplay=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM)
version="$("${nodisplay[@]}" "$program" --version)"
[ "$version" = "tidewatch @PROJECT_VERSION@" ] || fail "--version said '$version'"
"${nodisplay[@]}" "$program" --help >"$work/help"
grep -q -- '--config <FILE>' "$work/help" || fail "--help does not list --config"
for venue in BitMEX Binance Bybit OKX Coinbase; do
    grep -q "$venue" "$work/help" || fail "--help does not name $venue"
done
for s in "${sounds[@]}"; do
    file "$root/usr/share/tidewatch/sounds/$s" | grep -q 'WAVE audio' || fail "$s is no WAV file"
done
file "$root/usr/share/icons/hicolor/48x48/apps/tidewatch.png" | grep -q 'PNG image data, 48 x 48' ||
    fail "the 48 px icon is not 48 px"
man_page="$root/usr/share/man/man1/tidewatch.1.gz"
gzip -t "$man_page" || fail "the man page is no gzip file"
[ -n "$(zcat "$man_page")" ] || fail "empty man page"
zcat "$man_page" | grep -q '^\.B Ctrl+G$' || fail "the man page's KEYS lack Ctrl+G"
changelog_version="$(zcat "$root/usr/share/doc/tidewatch/changelog.gz" | head -n1 |
    sed -n 's/^tidewatch (\([^)]*\)).*/\1/p')"
[ "$changelog_version" = "$(dpkg-deb --field "$deb" Version)" ] ||
    fail "the changelog's version '$changelog_version' is not the package's"
grep -q '^License: GPL-3+$' "$root/usr/share/doc/tidewatch/copyright" || fail "no GPL-3+ in copyright"
# The release AppStream shows is the changelog's newest.
changelog_date="$(zcat "$root/usr/share/doc/tidewatch/changelog.gz" | sed -n 's/^ -- .*>  //p' |
    head -n1 | xargs -I{} date -u -d {} +%F)"
grep -qF "<release version=\"$changelog_version\" date=\"$changelog_date\"/>" \
    "$root/usr/share/metainfo/org.tidewatch.tidewatch.metainfo.xml" ||
    fail "AppStream's release is not the changelog's $changelog_version of $changelog_date"
grep -q '<screenshot type="default">' "$root/usr/share/metainfo/org.tidewatch.tidewatch.metainfo.xml" ||
    fail "AppStream shows no screenshot"
while read -r image; do
    [ -f "$source_dir/docs/$(basename "$image")" ] || fail "no docs/$(basename "$image") for $image"
done < <(sed -n 's|.*<image>\(.*\)</image>.*|\1|p' \
    "$root/usr/share/metainfo/org.tidewatch.tidewatch.metainfo.xml")

# Every plugin the program loads, headless and (with a display) in its window,
# belongs to a package it depends on. A private home; the stream and the
# listener on loopback only.
home="$work/home"
mkdir -p "$home/.config/tidewatch" "$work/runtime"
chmod 700 "$work/runtime"
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
cat >"$home/.config/tidewatch/whales.ini" <<INI
[stream]
host=127.0.0.1
port=$(free_port)
[listener]
address=127.0.0.1
port=$(free_port)
INI
run_for() { # run_for SECONDS LOG ARGS...
    local seconds="$1" log="$2"
    shift 2
    HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
        XDG_RUNTIME_DIR="$work/runtime" QT_DEBUG_PLUGINS=1 ASAN_OPTIONS=detect_leaks=0 \
        timeout -k 5 "$seconds" "$@" >"$log" 2>&1 || true
}
run_for 4 "$work/headless.log" "${nodisplay[@]}" "$program" --headless
grep -q 'history' "$work/headless.log" && grep -q 'the SQLite driver for Qt is missing' \
    "$work/headless.log" && fail "the history had no SQLite driver"
logs=("$work/headless.log")
if [ -n "${DISPLAY:-}" ]; then
    run_for 6 "$work/window.log" "$program"
    logs+=("$work/window.log")
fi
sed -n 's/^qt\.core\.library: "\(\/[^"]*\/plugins\/[^"]*\)" loaded library$/\1/p' "${logs[@]}" |
    sort -u >"$work/plugins"
grep -q sqldrivers "$work/plugins" || fail "the SQLite driver was never loaded"
while read -r plugin; do
    owner="$(dpkg -S "$plugin" 2>/dev/null | head -n1 | cut -d: -f1)" || true
    [ -n "$owner" ] || fail "no package holds the plugin $plugin"
    in_depends "$owner" || fail "the plugin $plugin comes with $owner, which Depends lacks"
    echo "plugin: $plugin ($owner)"
done <"$work/plugins"

desktop-file-validate "$root/usr/share/applications/tidewatch.desktop"
appstreamcli validate --no-net --pedantic "$root/usr/share/metainfo/org.tidewatch.tidewatch.metainfo.xml"
unit="$root/usr/lib/systemd/user/tidewatch-headless.service"
grep -qx 'ExecStart=/usr/bin/tidewatch --headless' "$unit" || fail "unit starts no headless run"
if command -v systemd-analyze >/dev/null; then
    exposure="$(XDG_RUNTIME_DIR="$work/runtime" systemd-analyze security --user --offline=true \
        "$unit" 2>&1 | sed -n 's/.*Overall exposure level for [^:]*: \([0-9.]*\).*/\1/p')"
    echo "unit exposure: $exposure"
    awk -v e="$exposure" 'BEGIN { exit !(e != "" && e <= 4.0) }' ||
        fail "the unit's exposure '$exposure' is above 4.0"
fi
if command -v lintian >/dev/null; then
    # Info tags stay: a test build has no Debian flags (hardening-no-*).
    status=0
    lintian --pedantic --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 || status=$?
    grep -v '^running with root' "$work/lintian.log" || true
    [ "$status" -eq 0 ] || fail "lintian"
fi
echo "package checks passed"
