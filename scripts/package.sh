#!/usr/bin/env bash
# Builds Tidewatch for release and makes its Debian package.
# Usage: scripts/package.sh [build folder]   (default: build-package)
# Install the result with: sudo apt-get install ./build-package/tidewatch_*.deb
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="$(realpath -m "${1:-$top/build-package}")"
"$top/scripts/install-deps.sh" run package
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTW_BUILD_TESTS=OFF \
    -DTW_BUILD_BENCH=OFF -DCMAKE_INSTALL_PREFIX=/usr
cmake --build "$build"
rm -f "$build"/tidewatch_*.deb
(cd "$build" && cpack -G DEB)
ls "$build"/tidewatch_*.deb
