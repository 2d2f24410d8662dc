#!/bin/sh
# Rebuilds the drawing tool and redraws the committed pictures in this folder.
#
#   assets/draw.sh [build-dir]
#
# The build directory defaults to one outside the source tree.
set -eu
assets=$(cd "$(dirname "$0")" && pwd)
build=${1:-${TMPDIR:-/tmp}/tavoren-draw-assets-build}
if [ ! -f "$build/CMakeCache.txt" ]; then
    if command -v ninja >/dev/null 2>&1; then
        cmake -S "$assets/.." -B "$build" -G Ninja
    else
        cmake -S "$assets/.." -B "$build"
    fi
fi
cmake --build "$build" --target tavoren-draw-assets -j2
"$build/bin/tavoren-draw-assets" "$assets"
