#!/usr/bin/env bash
# Makes the Debian package from a finished build and checks it as a user's
# machine would see it: its file list and dependencies, the unpacked program
# answering --version without a display, and the desktop and AppStream files
# passing their validators.
# Usage: check-package.sh BUILD_FOLDER
set -euo pipefail
build="$1"
for tool in cpack dpkg-deb dpkg-shlibdeps desktop-file-validate appstreamcli file; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; fail "cpack"; }
deb="$(ls "$work"/out/tidewatch_*.deb)"
echo "package: $(basename "$deb") ($(du -h "$deb" | cut -f1))"

dpkg-deb --contents "$deb" | awk '{print $6}' | sed 's|^\./|/|' >"$work/contents"
sounds=(Level1Bull Level2Bull Level3Bull Level4Bull Level5Bull
    Level1Bear Level2Bear Level3Bear Level4Bear Level5Bear long short)
expected=(
    /usr/bin/tidewatch
    /usr/share/applications/tidewatch.desktop
    /usr/share/metainfo/org.tidewatch.tidewatch.metainfo.xml
    /usr/share/man/man1/tidewatch.1
    /usr/lib/systemd/user/tidewatch-headless.service
    /usr/share/icons/hicolor/scalable/apps/tidewatch.svg)
for size in 16 22 24 32 48 64 128 256; do
    expected+=("/usr/share/icons/hicolor/${size}x${size}/apps/tidewatch.png")
done
for s in "${sounds[@]}"; do expected+=("/usr/share/tidewatch/sounds/$s.wav"); done
for path in "${expected[@]}"; do
    grep -qxF "$path" "$work/contents" || fail "$path is not in the package"
done

# Dependencies come from the libraries the program links.
depends="$(dpkg-deb --field "$deb" Depends)"
echo "Depends: $depends"
for pkg in libc6 libqt6core6 libqt6widgets6 libqt6network6 libqt6multimedia6 qt6-qpa-plugins; do
    grep -qE "(^|, )$pkg( |,|$)" <<<"$depends" || fail "Depends lacks $pkg"
done

dpkg -x "$deb" "$work/root"
root="$work/root"
version="$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/usr/bin/tidewatch" --version)"
[ "$version" = "tidewatch @PROJECT_VERSION@" ] || fail "--version said '$version'"
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/usr/bin/tidewatch" --help |
    grep -q -- '--config <FILE>' || fail "--help does not list --config"
for s in "${sounds[@]}"; do
    file "$root/usr/share/tidewatch/sounds/$s.wav" | grep -q 'WAVE audio' || fail "$s.wav is no WAV file"
done
file "$root/usr/share/icons/hicolor/48x48/apps/tidewatch.png" | grep -q 'PNG image data, 48 x 48' ||
    fail "the 48 px icon is not 48 px"
[ -s "$root/usr/share/man/man1/tidewatch.1" ] || fail "empty man page"

desktop-file-validate "$root/usr/share/applications/tidewatch.desktop"
appstreamcli validate --no-net --pedantic "$root/usr/share/metainfo/org.tidewatch.tidewatch.metainfo.xml"
grep -qx 'ExecStart=/usr/bin/tidewatch --headless' \
    "$root/usr/lib/systemd/user/tidewatch-headless.service" || fail "unit starts no headless run"
echo "package checks passed"
