#!/usr/bin/env bash
# A show of twenty 24-megapixel photos at 1920 x 1080, 5 s each with 1 s fades: the render into
# H.264 against the encoder alone on the same frames, its peak memory, and the render into raw
# video against the same show built from ffmpeg's own filters (zoompan per picture, then
# xfade), with the jitter of a spot followed through the first shot.
# Usage: bench/show_bench.sh [--print] [--turns N]. --print writes the section to standard
# output (as compare.sh takes it); otherwise it replaces its section of bench/RESULTS.md.
set -euo pipefail
cd "$(dirname "$0")/.."
print=0
turns=1
while [ $# -gt 0 ]; do
    case $1 in
        --print) print=1 ;;
        --turns) turns=$2; shift ;;
    esac
    shift
done
build=build-bench
[ -f $build/CMakeCache.txt ] || cmake -S . -B $build -DCMAKE_BUILD_TYPE=Release -DDOVAVEV_BENCH=ON >/dev/null
cmake --build $build -j2 --target dovavev encode_alone make_big_jpeg track_feature >/dev/null
bin=$PWD/$build/bench
dovavev=$PWD/$build/dovavev
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
section=$work/section.md
row() { printf '%s\n' "$*" >>"$section"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b == 0) print "n/a"; else printf "%.2f", a / b }'; }
median() { sort -g "$1" | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# The pictures: the first a dark one with one bright spot (followed for the jitter), the others
# a pattern; all 6000 x 4000 JPEGs.
convert -size 6000x4000 gradient:gray10-gray30 -fill white -draw "circle 1460,790 1490,790" \
    -quality 90 "$work/p01.jpg"
"$bin/make_big_jpeg" 6000 4000 "$work/pattern.jpg"
for i in $(seq -w 2 20); do cp "$work/pattern.jpg" "$work/p$i.jpg"; done
rm "$work/pattern.jpg"

# Each shot pans 1000 x 500 pixels of the picture and zooms from 1 to 1.25 over 5 s.
shot() { printf 'picture p%s.jpg\n0,0,5,1\n-15000,-7500,5,1.25\nduration 5\n' "$1"; }
{
    echo "#dovavev show frame=1920x1080"
    for i in $(seq -w 1 20); do
        [ "$i" = 01 ] || echo "transition fade 1"
        shot "$i"
    done
} >"$work/trip.show"
{ echo "#dovavev show frame=1920x1080"; shot 01; } >"$work/first.show"

# ffmpeg's own: zoompan gives each picture the same centre and zoom (its zoom 1 shows the whole
# width, 3.125 times ours), then xfade joins them with 1 s fades.
zoompan="zoompan=z='3.125*pow(1.25,on/124)':x='960+1000*on/124-iw/zoom/2':y='540+500*on/124-ih/zoom/2':d=125:s=1920x1080:fps=25"
inputs=()
graph=""
for i in $(seq 0 19); do
    inputs+=(-i "$work/p$(printf %02d $((i + 1))).jpg")
    graph+="[$i:v]$zoompan,format=yuv420p[v$i];"
done
last="v0"
for i in $(seq 1 19); do
    graph+="[$last][v$i]xfade=transition=fade:duration=1:offset=$((4 * i))[x$i];"
    last="x$i"
done
graph+="[$last]format=bgr24[out]"

: >"$work/ours"; : >"$work/alone"; : >"$work/memory"; : >"$work/raw-ours"; : >"$work/raw-theirs"
for _ in $(seq "$turns"); do
    /usr/bin/time -o "$work/time" -f "%e %M" "$dovavev" render "$work/trip.show" --whole --size 1920x1080 \
        --codec h264 -q -o "$work/show.mp4"
    awk '{ print $1 }' "$work/time" >>"$work/ours"
    awk '{ print $2 / 1024 }' "$work/time" >>"$work/memory"
    frames=$(ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames -of csv=p=0 \
        "$work/show.mp4")
    rm -f "$work/show.mp4"
    /usr/bin/time -o "$work/time" -f %e "$bin/encode_alone" --show "$work/trip.show" 1920x1080 h264 \
        >"$work/said" 2>/dev/null
    awk -v wall="$(tail -1 "$work/time")" '{ sub("prepare_seconds=", "", $2); print wall - $2 }' "$work/said" \
        >>"$work/alone"
    # Into raw video through a pipe drained to nowhere, on both sides.
    mkfifo "$work/raw.mov"
    cat "$work/raw.mov" >/dev/null &
    /usr/bin/time -o "$work/time" -f %e "$dovavev" render "$work/trip.show" --whole --size 1920x1080 --codec raw \
        -q -o "$work/raw.mov"
    wait
    rm -f "$work/raw.mov"
    tail -1 "$work/time" >>"$work/raw-ours"
    /usr/bin/time -o "$work/time" -f %e ffmpeg -v error -y "${inputs[@]}" -filter_complex "$graph" -map "[out]" \
        -c:v rawvideo -f mov -movflags frag_keyframe+empty_moov - >/dev/null
    tail -1 "$work/time" >>"$work/raw-theirs"
done

# The spot through the first shot alone, on both sides.
track() { ffmpeg -v error -i "$1" -f rawvideo -pix_fmt gray - | "$bin/track_feature" 1920 1080; rm -f "$1"; }
"$dovavev" render "$work/first.show" --whole --size 1920x1080 --codec raw -q -o "$work/first.avi"
ours_track=$(track "$work/first.avi")
ffmpeg -v error -y -i "$work/p01.jpg" -vf "$zoompan" -c:v rawvideo -pix_fmt bgr24 "$work/first-theirs.avi"
theirs_track=$(track "$work/first-theirs.avi")
field() { sed -n "s/.*$1=\([^ ]*\).*/\1/p" <<<"$2"; }

ours=$(median "$work/ours"); alone=$(median "$work/alone"); memory=$(median "$work/memory")
raw_ours=$(median "$work/raw-ours"); raw_theirs=$(median "$work/raw-theirs")
row "## A show of twenty 24-megapixel photos (goals: at most 1.10 of the encoder alone; memory within two pictures' levels + 12 frames + 150 MB; at most 0.50 of ffmpeg's filters into raw video)"
row ""
row "Twenty 6000 x 4000 JPEGs read whole, each shot panning 1000 x 500 pixels and zooming from 1 to 1.25 over"
row "5 s, joined by 1 s fades: $frames frames at 1920 x 1080. Medians of $turns run(s); wall time of the whole"
row "process, the pictures' reading included. The encoder alone is encode_alone --show: the same frames made"
row "beforehand in memory, then only x264 timed. ffmpeg's own: zoompan per picture (the same centre and zoom),"
row "chained xfade fades, into raw video through a pipe, as ours is."
row ""
row "| measure | ours | reference | ratio | goal |"
row "|---|---|---|---|---|"
row "| H.264 render (s) against the encoder alone | $ours | $alone | $(ratio "$ours" "$alone") | at most 1.10 |"
# Two pictures' levels: 6000 x 4000 x 3 bytes and their halvings (a third more), each.
budget=$(awk 'BEGIN { printf "%.0f", 2 * 6000 * 4000 * 3 * 4 / 3 / 1048576 + 12 * 1920 * 1080 * 3 / 1048576 + 150 }')
row "| peak memory (MB) against the budget | $memory | $budget | $(ratio "$memory" "$budget") | at most 1.00 |"
row "| raw video (s) against ffmpeg zoompan + xfade | $raw_ours | $raw_theirs | $(ratio "$raw_ours" "$raw_theirs") | at most 0.50 |"
row ""
row "The spot through the first shot (125 frames):"
row ""
row "| | velocity change (px/frame²) | jitter mean (px/frame²) | jitter max | backward steps |"
row "|---|---|---|---|---|"
for who in ours theirs; do
    t=$ours_track; label="dovavev render"
    [ $who = theirs ] && t=$theirs_track && label="ffmpeg zoompan"
    row "| $label | $(field velocity_change_mean "$t") | $(field jitter_mean "$t") | $(field jitter_max "$t") | $(field backward_steps "$t") |"
done

if [ $print = 1 ]; then
    cat "$section"
    exit 0
fi
bench/put_section.sh "$section" "## A show of twenty"
