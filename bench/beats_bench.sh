#!/usr/bin/env bash
# The beats of a four-minute song found: decoded as its track plays it and tracked, best of
# three runs. Goal: under a second. The song is the march of pingus-data's music (fetched by
# scripts/deps.sh test) played on to 240 s and written as an MP3, as songs come.
# Usage: bench/beats_bench.sh [--print]. --print writes the section to standard output (as
# compare.sh takes it); otherwise it replaces its section of bench/RESULTS.md.
set -euo pipefail
cd "$(dirname "$0")/.."
finder=${FIND_BEATS:-build/bench/find_beats}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
section=$work/section.md
row() { printf '%s\n' "$*" >>"$section"; }
ffmpeg -v error -stream_loop 1 -i tests/songs/goin_march.it -t 240 -b:a 192k "$work/song.mp3"
best=$(for _ in 1 2 3; do
    /usr/bin/time -f "%e" "$finder" "$work/song.mp3" 2>&1 >/dev/null | tail -1
done | sort -g | head -1)
beats=$("$finder" "$work/song.mp3" 2>/dev/null | wc -l)
heading="## The beats of a four-minute song (goal: under a second)"
row "$heading"
row ""
row "A 240 s MP3 at 192 kbit/s decoded and tracked: $beats beats in $best s (best of three runs)."
if [ "${1:-}" = --print ]; then
    cat "$section"
else
    bench/put_section.sh "$section" "$heading"
fi
