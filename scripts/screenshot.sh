#!/usr/bin/env bash
# Takes docs/window.png: the window as it opens, on a virtual display.
set -euo pipefail
cd "$(dirname "$0")/.."
[ -x build/dovavev ] || { echo "Build first: ./run.sh or ./test.sh"; exit 1; }
out="$PWD/docs/window.png"
xvfb-run -a -s '-screen 0 1024x768x24' bash -c "
    cd build && ./dovavev & pid=\$!
    sleep 3
    import -window root -crop 825x607+0+0 +repage '$out'
    kill \$pid"
echo "Wrote $out"
