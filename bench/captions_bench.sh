#!/usr/bin/env bash
# A two-line fading caption on every shot against none: a show of six 24 MP photos, 4 s each
# with 1 s fades, at 1920 x 1080 and 25 frames a second, into raw video (where the encoder
# hides nothing of the composer's time), best of three runs. Goal: the caption costs at most 2 ms a frame.
# Usage: bench/captions_bench.sh [--print]. --print writes the section to standard output (as
# compare.sh takes it); otherwise it replaces its section of bench/RESULTS.md.
set -euo pipefail
cd "$(dirname "$0")/.."
program=${DOVAVEV:-build/dovavev}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
section=$work/section.md
row() { printf '%s\n' "$*" >>"$section"; }
for i in 1 2 3 4 5 6; do
    convert -size 6000x4000 plasma:fractal -seed "$i" -quality 90 "$work/photo$i.jpg" 2>/dev/null
done
write_show() {  # file, with captions (1) or not (0)
    {
        echo "#dovavev show frame=1920x1080"
        for i in 1 2 3 4 5 6; do
            [ "$i" -gt 1 ] && echo "transition fade 1"
            echo "picture photo$i.jpg"
            echo "0,0,5,0.5,0,4"
            echo "-4500,-3000,5,0.9"
            if [ "$2" = 1 ]; then
                echo "caption '外婆家，五月六日 第 $i 张'"
                echo "caption 'At grandma'\\''s house, May 6'"
            fi
        done
    } >"$1"
}
write_show "$work/plain.show" 0
write_show "$work/worded.show" 1
frames=475  # six shots of 100 frames less five fades of 25
best() {  # show codec ending: the best time of three
    for _ in 1 2 3; do
        /usr/bin/time -o "$work/time" -f "%e" "$program" render "$work/$1.show" --codec "$2" -q -o "$work/out.$3"
        cat "$work/time"
        rm -f "$work/out.$3"
    done | sort -g | head -1
}
heading="## A two-line fading caption on every shot (goal: at most 2 ms a frame)"
row "$heading"
row ""
row "Six 6000 x 4000 photos, 4 s each with 1 s fades, at 1920 x 1080: $frames frames; best of three runs."
row ""
row "| codec | no words (s) | captions (s) | ms a frame more |"
row "|---|---|---|---|"
for codec in raw:avi; do
    name=${codec%%:*}
    plain=$(best plain "$name" "${codec##*:}")
    worded=$(best worded "$name" "${codec##*:}")
    row "| $name | $plain | $worded | $(awk -v a="$worded" -v b="$plain" -v n="$frames" 'BEGIN { printf "%.2f", (a - b) * 1000 / n }') |"
done
if [ "${1:-}" = --print ]; then
    cat "$section"
else
    bench/put_section.sh "$section" "$heading"
fi
