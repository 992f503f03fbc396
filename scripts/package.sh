#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds Tidewatch for release and makes its Debian package.
# Usage: scripts/package.sh [build folder]   (default: build-package)
# Install the result with: sudo apt-get install ./build-package/tidewatch_*.deb
#
# The compiler and linker flags are Debian's (dpkg-buildflags, with every
# hardening feature); warnings stay errors. The times in the package come from
# SOURCE_DATE_EPOCH, by default the last commit's, and the source and build
# folders are mapped out of the binary, so two builds of one commit in any
# two folders give the same bytes.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="$(realpath -m "${1:-$top/build-package}")"
"$top/scripts/install-deps.sh" run package
# dpkg-buildflags maps the working folder out of the binary: make it the top.
cd "$top"
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    SOURCE_DATE_EPOCH="$(git -C "$top" log -1 --format=%ct 2>/dev/null ||
        dpkg-parsechangelog -l "$top/packaging/debian/changelog" -S Timestamp)"
fi
export SOURCE_DATE_EPOCH
export DEB_BUILD_MAINT_OPTIONS="hardening=+all"
# CMake reads CXXFLAGS and LDFLAGS, not CPPFLAGS: the preprocessor's go first.
CXXFLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
# Debian's own map covers the working folder only; the build folder holds
# generated sources. No debug information: the package is stripped, and the
# generated sources name ours by paths relative to the build folder, which
# no map can even out, so they would change the build id.
CXXFLAGS="$CXXFLAGS -ffile-prefix-map=$top=. -ffile-prefix-map=$build=. -g0"
LDFLAGS="$(dpkg-buildflags --get LDFLAGS)"
export CXXFLAGS LDFLAGS
# Flags change: start the build folder afresh.
rm -f "$build/CMakeCache.txt"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTW_BUILD_TESTS=OFF \
    -DTW_BUILD_BENCH=OFF -DTW_WERROR=ON -DCMAKE_INSTALL_PREFIX=/usr
cmake --build "$build"
rm -f "$build"/tidewatch_*.deb
(cd "$build" && cpack -G DEB)
ls "$build"/tidewatch_*.deb
