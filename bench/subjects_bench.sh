#!/usr/bin/env bash
# Finding the subject of a 24-megapixel and a gigapixel JPEG (goals: at most 0.5 s and 5 s).
# Usage: bench/subjects_bench.sh [--print]. --print writes the section to standard output (as
# compare.sh takes it); otherwise it replaces its section of bench/RESULTS.md.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-bench
[ -f $build/CMakeCache.txt ] || cmake -S . -B $build -DCMAKE_BUILD_TYPE=Release -DDOVAVEV_BENCH=ON >/dev/null
cmake --build $build -j2 --target find_subjects make_big_jpeg >/dev/null
bin=$PWD/$build/bench
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
section=$work/section.md
row() { printf '%s\n' "$*" >>"$section"; }
best() {  # the best of three runs' seconds
    for _ in 1 2 3; do "$bin/find_subjects" "$1" | sed -n 's/seconds=\([^ ]*\).*/\1/p'; done | sort -g | head -1
}
row "## Finding the subject (goals: a 24 MP picture in at most 0.5 s, a gigapixel one in at most 5 s)"
row ""
row "Faces (OpenCV's frontal and profile cascades, both ways) and libvips' attention on a copy about 1000"
row "pixels across, a JPEG read smaller straight from its data; best of three runs, reading included."
row ""
row "| picture | seconds | goal |"
row "|---|---|---|"
"$bin/make_big_jpeg" 6000 4000 "$work/24.jpg"
row "| 6000 x 4000 JPEG (24 MP) | $(best "$work/24.jpg") | 0.5 |"
rm "$work/24.jpg"
"$bin/make_big_jpeg" 40000 25000 "$work/giga.jpg"
row "| 40000 x 25000 JPEG (1 gigapixel) | $(best "$work/giga.jpg") | 5 |"
if [ "${1:-}" = --print ]; then
    cat "$section"
    exit 0
fi
bench/put_section.sh "$section" "## Finding the subject"
