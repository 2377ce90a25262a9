#!/usr/bin/env bash
# A 20-shot show cut on the beat against the same show cut naturally: six 24 MP photos in turn,
# 4 s shots with 1 s fades at 1280 x 720 into H.264, under the march of pingus-data's music,
# best of three runs. Goal: the same render time within 5 % (only the spans differ).
# Usage: bench/beat_show_bench.sh [--print]. --print writes the section to standard output (as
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
cp tests/songs/goin_march.it "$work/march.it"
write_show() {  # file, header items
    {
        echo "#dovavev show frame=1280x720 audio=march.it $2"
        for i in $(seq 0 19); do
            [ "$i" -gt 0 ] && echo "transition fade 1"
            echo "picture photo$((i % 6 + 1)).jpg"
            echo "0,0,5,0.5,0,4"
            echo "-4500,-3000,5,0.9"
        done
    } >"$1"
}
write_show "$work/natural.show" ""
write_show "$work/beats.show" "cuts=beats"
best() {  # show: the best time of three
    for _ in 1 2 3; do
        /usr/bin/time -o "$work/time" -f "%e" "$program" render "$work/$1.show" -q -o "$work/out.mp4"
        cat "$work/time"
        rm -f "$work/out.mp4"
    done | sort -g | head -1
}
natural=$(best natural)
beats=$(best beats)
heading="## A show cut on the beat against cut naturally (goal: within 5 %)"
row "$heading"
row ""
row "Twenty 4 s shots of six 6000 x 4000 photos with 1 s fades at 1280 x 720 into H.264, under a song; best of three runs."
row ""
row "| natural (s) | on the beat (s) | beat / natural |"
row "|---|---|---|"
row "| $natural | $beats | $(awk -v a="$beats" -v b="$natural" 'BEGIN { printf "%.2f", a / b }') |"
if [ "${1:-}" = --print ]; then
    cat "$section"
else
    bench/put_section.sh "$section" "$heading"
fi
