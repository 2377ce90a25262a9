#!/usr/bin/env bash
# The show window's preview: three 24-megapixel photos, 5 s each with 1 s fades, played on the
# wall clock at 576 x 324 and at 1920 x 1080 (offscreen); the frames a second it kept on
# screen, and the most frames the one shown fell behind its clock.
# Usage: bench/preview_bench.sh [--print]. --print writes the section to standard output;
# otherwise it replaces its section of bench/RESULTS.md.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-bench
[ -f $build/CMakeCache.txt ] || cmake -S . -B $build -DCMAKE_BUILD_TYPE=Release -DDOVAVEV_BENCH=ON >/dev/null
cmake --build $build -j2 --target preview_probe make_big_jpeg >/dev/null
bin=$PWD/$build/bench
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
section=$work/section.md
row() { printf '%s\n' "$*" >>"$section"; }

"$bin/make_big_jpeg" 6000 4000 "$work/p.jpg"
row "## The show window's preview (goals: 25 frames a second kept; the frame shown at most 2 behind its clock)"
row ""
row "Three 6000 x 4000 JPEGs read whole, each shot panning and zooming over 5 s, joined by 1 s fades (13 s),"
row "played by preview_probe on the wall clock, offscreen, on $(nproc) cores."
row ""
row "| frame | frames kept a second | most frames behind the clock |"
row "|---|---|---|"
for size in 576x324 1920x1080; do
    {
        echo "#dovavev show frame=$size whole=1"
        for i in 1 2 3; do
            [ $i = 1 ] || echo "transition fade 1"
            printf 'picture p.jpg\n0,0,5,1\n-15000,-7500,5,1.25\nduration 5\n'
        done
    } >"$work/trip.show"
    said=$(QT_QPA_PLATFORM=offscreen "$bin/preview_probe" "$work/trip.show" "$size" 2>/dev/null)
    kept=$(sed -n 's/.*frames_kept_per_second=\([^ ]*\).*/\1/p' <<<"$said")
    behind=$(sed -n 's/.*most_frames_behind=\([^ ]*\).*/\1/p' <<<"$said")
    row "| ${size/x/ x } | $kept | $behind |"
done

if [ "${1:-}" = --print ]; then
    cat "$section"
    exit 0
fi
bench/put_section.sh "$section" "## The show window's preview"
