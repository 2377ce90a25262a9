#!/usr/bin/env bash
# Runs a Windows program under wine64, headless and quiet, in a wine prefix of the build's own
# (made on the first run): what CMake and ctest run the cross-built tests with.
set -euo pipefail
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
export WINEPREFIX=${WINEPREFIX:-$PWD/.wine}
export WINEDEBUG=-all
unset DISPLAY WAYLAND_DISPLAY
exec "$wine" "$@"
