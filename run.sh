#!/usr/bin/env bash
# Installs what is missing, builds, and opens the window. Videos are written into build/,
# where the help file 说明.chm lies.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh run
[ -f build/CMakeCache.txt ] || cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j2 --target dovavev
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display found. To run the window on a virtual display:  xvfb-run -a ./run.sh"
    exit 1
fi
cd build
exec ./dovavev "$@"
