#!/usr/bin/env bash
# Peak memory of a show of whole pictures against its number of shots: three 3000 x 2000 JPEGs
# in turn, a fifth of a second each, rendered at 320x240. Flat is the goal: what a picture let
# go of holds the next.
set -euo pipefail
cd "$(dirname "$0")/.."
program=${1:-build/dovavev}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for i in 1 2 3; do convert -size 3000x2000 plasma:fractal -seed "$i" -quality 85 "$work/w$i.jpg" 2>/dev/null; done
echo "| shots | peak (MB) | seconds |"
echo "|---|---|---|"
for shots in 3 30 300; do
    { echo "#dovavev show whole=1 frame=320x240"
      for k in $(seq 1 "$shots"); do echo "picture w$(( (k - 1) % 3 + 1 )).jpg"; echo "duration 0.2"; done
    } >"$work/m.show"
    /usr/bin/time -o "$work/time" -f "%M %e" "$program" render "$work/m.show" --size 320x240 --codec mjpeg -q \
        -o "$work/m.mkv"
    read -r peak seconds <"$work/time"
    echo "| $shots | $((peak / 1024)) | $seconds |"
done
