#!/usr/bin/env bash
# The blurred fill against black: a portrait photo (1200 x 1800) in a 1920 x 1080 frame,
# a 10 s pan down it at 25 frames a second into H.264 and into raw video, best of three runs,
# with the peak memory of each. Goal: blur at most 1.25 of black's time.
# Usage: bench/fill_bench.sh [--print]. --print writes the section to standard output (as
# compare.sh takes it); otherwise it replaces its section of bench/RESULTS.md.
set -euo pipefail
cd "$(dirname "$0")/.."
program=${DOVAVEV:-build/dovavev}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
section=$work/section.md
row() { printf '%s\n' "$*" >>"$section"; }
convert -size 1200x1800 plasma:fractal -seed 7 -quality 90 "$work/portrait.jpg" 2>/dev/null
# Down the portrait's middle at zoom 0.6: the picture 720 pixels wide in the frame's middle.
printf '#dovavev frame=1920x1080\n%s\n%s\n' "5400,0,5,0.6,0,10" "5400,-9000,5,0.6" >"$work/pan.txt"
best() {  # fill codec: "seconds peak-MB", the best time of three and the peak of that run
    for _ in 1 2 3; do
        /usr/bin/time -o "$work/time" -f "%e %M" "$program" render "$work/portrait.jpg" "$work/pan.txt" \
            --fill "$1" --codec "$2" -q -o "$work/out.$3"
        cat "$work/time"
        rm -f "$work/out.$3"
    done | sort -g | head -1 | awk '{ printf "%s %d\n", $1, $2 / 1024 }'
}
heading="## The blurred fill against black (goal: at most 1.25 of black's time)"
row "$heading"
row ""
row "A 1200 x 1800 photo panned down at zoom 0.6 in a 1920 x 1080 frame, 251 frames; best of three runs."
row ""
row "| codec | black (s) | blur (s) | blur / black | black peak (MB) | blur peak (MB) |"
row "|---|---|---|---|---|---|"
for codec in h264:mp4 raw:avi; do
    name=${codec%%:*}
    read -r black blackPeak < <(best black "$name" "${codec##*:}")
    read -r blur blurPeak < <(best blur "$name" "${codec##*:}")
    row "| $name | $black | $blur | $(awk -v a="$blur" -v b="$black" 'BEGIN { printf "%.2f", a / b }') | $blackPeak | $blurPeak |"
done
if [ "${1:-}" = --print ]; then
    cat "$section"
else
    bench/put_section.sh "$section" "$heading"
fi
