#!/usr/bin/env bash
# A show of four 24-megapixel photos at 1920 x 1080 into raw video, on one core, two, four and
# all the machine has (taskset), against the same show made with ffmpeg's own filters (zoompan
# per picture, then xfade) on two cores. Each shot pans 1000 x 500 pixels over 5 s, zooming
# from 1 to 1.25 (the first two) or from 0.5 to 1 (the others, the band between halvings); 1 s
# fades. Wall time of the whole process, the pictures' reading included; medians of N turns.
# Usage: bench/cores_bench.sh [--print] [--turns N].
set -euo pipefail
cd "$(dirname "$0")/.."
print=0
turns=3
while [ $# -gt 0 ]; do
    case $1 in
        --print) print=1 ;;
        --turns) turns=$2; shift ;;
    esac
    shift
done
build=build-bench
[ -f $build/CMakeCache.txt ] || cmake -S . -B $build -DCMAKE_BUILD_TYPE=Release -DDOVAVEV_BENCH=ON >/dev/null
cmake --build $build -j"$(nproc)" --target dovavev make_big_jpeg >/dev/null
bin=$PWD/$build/bench
dovavev=$PWD/$build/dovavev
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
section=$work/section.md
row() { printf '%s\n' "$*" >>"$section"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b == 0) print "n/a"; else printf "%.2f", a / b }'; }
median() { sort -g "$1" | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

"$bin/make_big_jpeg" 6000 4000 "$work/p1.jpg"
for i in 2 3 4; do cp "$work/p1.jpg" "$work/p$i.jpg"; done
{
    echo "#dovavev show frame=1920x1080"
    for i in 1 2 3 4; do
        [ "$i" = 1 ] || echo "transition fade 1"
        if [ "$i" -le 2 ]; then
            printf 'picture p%s.jpg\n0,0,5,1\n-15000,-7500,5,1.25\nduration 5\n' "$i"
        else
            printf 'picture p%s.jpg\n0,0,5,0.5\n-15000,-7500,5,1\nduration 5\n' "$i"
        fi
    done
} >"$work/four.show"

# ffmpeg's own: zoompan gives each picture the same centre and zoom (its zoom 1 shows the whole
# width, 3.125 times ours), then xfade joins them with 1 s fades.
inputs=()
graph=""
for i in 0 1 2 3; do
    inputs+=(-i "$work/p$((i + 1)).jpg")
    if [ "$i" -le 1 ]; then
        z="3.125*pow(1.25,on/124)"
    else
        z="1.5625*pow(2,on/124)"
    fi
    graph+="[$i:v]zoompan=z='$z':x='960+1000*on/124-iw/zoom/2':y='540+500*on/124-ih/zoom/2':d=125:s=1920x1080:fps=25,format=yuv420p[v$i];"
done
graph+="[v0][v1]xfade=transition=fade:duration=1:offset=4[x1];[x1][v2]xfade=transition=fade:duration=1:offset=8[x2];"
graph+="[x2][v3]xfade=transition=fade:duration=1:offset=12[x3];[x3]format=bgr24[out]"

ours() {  # ours CPUS
    mkfifo "$work/raw.mov"
    cat "$work/raw.mov" >/dev/null &
    /usr/bin/time -o "$work/time" -f "%e %M" taskset -c "$1" "$dovavev" render "$work/four.show" --whole \
        --size 1920x1080 --codec raw -q -o "$work/raw.mov"
    wait
    rm -f "$work/raw.mov"
}
all=$(($(nproc) - 1))
for cpus in 0 0-1 0-3 "0-$all"; do : >"$work/ours-$cpus"; done
: >"$work/theirs"
for _ in $(seq "$turns"); do
    for cpus in 0 0-1 0-3 "0-$all"; do
        ours "$cpus"
        awk '{ print $1 }' "$work/time" >>"$work/ours-$cpus"
    done
    /usr/bin/time -o "$work/time" -f %e taskset -c 0-1 ffmpeg -v error -y "${inputs[@]}" -filter_complex "$graph" \
        -map "[out]" -c:v rawvideo -f mov -movflags frag_keyframe+empty_moov - >/dev/null
    tail -1 "$work/time" >>"$work/theirs"
done
one=$(median "$work/ours-0"); two=$(median "$work/ours-0-1"); four=$(median "$work/ours-0-3")
every=$(median "$work/ours-0-$all"); theirs=$(median "$work/theirs")
row "## Four 24-megapixel photos into raw video on every core (goals: at most 0.50 of ffmpeg's filters on two cores; at least 2.5 times faster on four cores than on one)"
row ""
row "Four 6000 x 4000 JPEGs read whole, the first two shots zooming from 1 to 1.25 and the others from 0.5 to 1"
row "while panning 1000 x 500 pixels over 5 s, 1 s fades: 425 frames at 1920 x 1080 into raw video through a"
row "pipe. Wall time of the whole process, the pictures' reading included; medians of $turns runs, on the cores"
row "taskset gives. ffmpeg's own: zoompan per picture with the same centre and zoom, chained xfade fades."
row ""
row "| cores | ours (s) | against one core | ffmpeg on two cores (s) | ratio | goal |"
row "|---|---|---|---|---|---|"
row "| 1 | $one | 1.00 | | | |"
row "| 2 | $two | $(ratio "$one" "$two") | $theirs | $(ratio "$two" "$theirs") | at most 0.50 |"
row "| 4 | $four | $(ratio "$one" "$four") | | | at least 2.5 times faster |"
row "| $(nproc) | $every | $(ratio "$one" "$every") | | | |"
if [ $print = 1 ]; then
    cat "$section"
    exit 0
fi
bench/put_section.sh "$section" "## Four 24-megapixel photos"
