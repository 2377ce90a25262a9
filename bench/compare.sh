#!/usr/bin/env bash
# Builds the benchmarks in Release, runs every measurement in one go, prints each figure
# beside its reference with their ratio, and writes them into bench/RESULTS.md.
# Options: --quick skips the 65000 x 36563 JPEG and the OpenDML recording.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test
quick=0
[ "${1:-}" = "--quick" ] && quick=1

build=build-bench
[ -f $build/CMakeCache.txt ] || cmake -S . -B $build -DCMAKE_BUILD_TYPE=Release -DDOVAVEV_BENCH=ON >/dev/null
cmake --build $build -j2 --target dovavev capture_bench write_bench load_bench load_once timer_probe startup_probe \
    record_cycles make_big_jpeg make_bad_pictures encode_alone >/dev/null
bin=$PWD/$build/bench
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen
out=$work/results.md
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b == 0) print "n/a"; else printf "%.2f", a / b }'; }
row() { printf '%s\n' "$*" | tee -a "$out"; }

row "## Frame capture against a plain copy of FrameBytes (goal: at most 2.00)"
row ""
row "| frame | capture (µs) | memcpy (µs) | ratio |"
row "|---|---|---|---|"
"$bin/capture_bench" --benchmark_min_time=0.5 --benchmark_format=csv 2>/dev/null >"$work/capture.csv"
for i in 0 1 2 3; do
    c=$(awk -F, -v n="\"Capture/$i\"" '$1 == n { print $4 / 1000 }' "$work/capture.csv")
    m=$(awk -F, -v n="\"CopyFrameBytes/$i\"" '$1 == n { print $4 / 1000 }' "$work/capture.csv")
    label=$(awk -F, -v n="\"Capture/$i\"" '$1 == n { gsub(/"/, "", $8); print $8 }' "$work/capture.csv")
    row "| $label | $c | $m | $(ratio "$c" "$m") |"
done

row ""
row "## Writing one 576 x 432 frame, capture excluded, against the ffmpeg command line (goal: at most 1.00)"
row ""
row "CPU time per frame over 200 frames, from opening the encoder to finishing the file."
row ""
row "| compressor | ours (ms) | ffmpeg (ms) | ratio |"
row "|---|---|---|---|"
"$bin/write_bench" --dump "$work/frames.raw"
"$bin/write_bench" --benchmark_format=csv 2>/dev/null >"$work/write.csv"
declare -A cli=(
    [rawvideo]="-c:v rawvideo -pix_fmt bgr24"
    [mjpeg]="-c:v mjpeg -pix_fmt yuvj420p -q:v 9.25"
    [ffv1]="-c:v ffv1 -pix_fmt bgr0 -g 1"
    [utvideo]="-c:v utvideo -pix_fmt gbrp"
    [huffyuv]="-c:v huffyuv -pix_fmt rgb24"
    [mpeg4]="-c:v mpeg4 -pix_fmt yuv420p -q:v 9.25 -g 25 -bf 0 -vtag FMP4"
    [libx264]="-c:v libx264 -pix_fmt yuv420p -crf 17.5 -g 25 -bf 0"
)
for codec in rawvideo mjpeg ffv1 utvideo huffyuv mpeg4 libx264; do
    ours=$(awk -F, -v n="\"WriteFrame/$codec/iterations:3/process_time\"" '$1 == n { print $4 / 200 }' "$work/write.csv")
    [ -n "$ours" ] || continue
    TIMEFORMAT='%U %S'
    # shellcheck disable=SC2086
    t=$( { time ffmpeg -v error -y -f rawvideo -pix_fmt bgr24 -s 576x432 -r 25 -i "$work/frames.raw" \
        -sws_flags bilinear ${cli[$codec]} "$work/cli.avi" >/dev/null 2>&1; } 2>&1 )
    theirs=$(awk -v u="${t% *}" -v s="${t#* }" 'BEGIN { printf "%.3f", (u + s) * 1000 / 200 }')
    row "| $codec | $(printf %.3f "$ours") | $theirs | $(ratio "$ours" "$theirs") |"
done

# The best wall time of three runs of a command, in seconds.
best() {
    local best=
    for _ in 1 2 3; do
        /usr/bin/time -o "$work/time" -f %e "$@" >/dev/null 2>&1
        best=$(awk -v a="$best" -v b="$(tail -1 "$work/time")" 'BEGIN { print (a == "" || b < a) ? b : a }')
    done
    echo "$best"
}

row ""
row "## Rendering a path against the ffmpeg command line (goal: at most 0.50 for raw, 1.00 for the encoders)"
row ""
row "Wall time of the whole process, best of three: 250 frames panned across a 3000 x 2400 PNG, two pixels"
row "a frame. ffmpeg decodes the picture once (the loop filter) and cuts each frame with a crop expression;"
row "both use the same encoder settings (x264 at CRF 17.5, a key frame every 25, no B-frames; FFV1 with every"
row "frame a key frame)."
row ""
row "| frame | codec | ours (s) | ffmpeg (s) | ratio |"
row "|---|---|---|---|---|"
convert -size 3000x2400 -seed 7 plasma:fractal "$work/pan.png"
printf '0,0,10\n-7455,0,10\n' >"$work/pan.txt"
declare -A render_out=([raw]=avi [ffv1]=mkv [h264]=mp4)
declare -A render_cli=(
    [raw]="-c:v rawvideo -pix_fmt bgr24"
    [ffv1]="-c:v ffv1 -pix_fmt bgr0 -g 1"
    [h264]="-c:v libx264 -pix_fmt yuv420p -crf 17.5 -g 25 -bf 0"
)
declare -A rendered
for size in 576x432 1920x1080; do
    for codec in raw ffv1 h264; do
        video="$work/ours.${render_out[$codec]}"
        ours=$(best "$PWD/$build/dovavev" render "$work/pan.png" "$work/pan.txt" --size "$size" --codec "$codec" -q -o "$video")
        rendered[$size-$codec]=$ours
        # shellcheck disable=SC2086
        theirs=$(best ffmpeg -v error -y -i "$work/pan.png" \
            -vf "loop=loop=-1:size=1:start=0,settb=1/25,setpts=N,crop=${size%x*}:${size#*x}:x='2*n':y=0" \
            -frames:v 250 -r 25 ${render_cli[$codec]} "$work/theirs.${render_out[$codec]}")
        row "| $size | $codec | $ours | $theirs | $(ratio "$ours" "$theirs") |"
    done
done
rm -f "$work"/ours.* "$work"/theirs.*

row ""
row "## Rendering a path against the encoder alone on the same frames prepared in memory (goal: at most 1.15)"
row ""
row "The encoder alone: the 250 frames composed and converted into the encoder's pixels beforehand, then"
row "only the encoder timed, with the settings a render gives it (best of three)."
row ""
row "| frame | codec | ours (s) | encoder alone (s) | ratio |"
row "|---|---|---|---|---|"
for size in 576x432 1920x1080; do
    for codec in ffv1 h264; do
        alone=$(for _ in 1 2 3; do "$bin/encode_alone" "$work/pan.png" "$work/pan.txt" "$size" "$codec" 2>/dev/null; done |
            sed 's/seconds=//; s/ .*//' | sort -n | head -1)
        row "| $size | $codec | ${rendered[$size-$codec]} | $alone | $(ratio "${rendered[$size-$codec]}" "$alone") |"
    done
done

row ""
row "## Smooth motion at 1920 x 1080 into full frames (goal: at least 100 frames a second)"
row ""
smooth=$(best "$PWD/$build/dovavev" render "$work/pan.png" "$work/pan.txt" --size 1920x1080 --smooth --codec raw -q \
    -o "$work/smooth.avi")
rm -f "$work/smooth.avi"
row "- 250 frames in $smooth s for the whole process, picture decoding included: $(awk -v s="$smooth" 'BEGIN { printf "%.0f", 250 / s }') frames a second"

row ""
row "## Timer1's tick period against the interval table (goal: mean within 0.5 ms, p95 within 1.5 ms)"
row ""
row "| speed | while | interval (ms) | ticks | mean (ms) | p95 (ms) | mean - interval | p95 - interval |"
row "|---|---|---|---|---|---|---|---|"
"$bin/timer_probe" 2>/dev/null | while read -r _ speed mode interval ticks mean p95; do
    i=${interval#*=}; m=${mean#*=}; p=${p95#*=}
    row "| ${speed#*=} | ${mode#*=} | $i | ${ticks#*=} | $m | $p | $(awk -v a="$m" -v b="$i" 'BEGIN{printf "%+.3f", a-b}') | $(awk -v a="$p" -v b="$i" 'BEGIN{printf "%+.3f", a-b}') |"
done

row ""
row "## Loading a picture against Qt's plain decode of the same file"
row ""
row "| picture | ours (ms) | Qt (ms) | ratio |"
row "|---|---|---|---|"
"$bin/load_bench" --benchmark_min_time=1 --benchmark_format=csv 2>/dev/null >"$work/load.csv"
for kind in jpeg png; do
    o=$(awk -F, -v n="\"OurDecoder/$kind\"" '$1 == n { print $3 }' "$work/load.csv")
    q=$(awk -F, -v n="\"QtPlainDecode/$kind\"" '$1 == n { print $3 }' "$work/load.csv")
    row "| 3000 x 2400 $kind | $(printf %.1f "$o") | $(printf %.1f "$q") | $(ratio "$o" "$q") |"
done
for kind in jpg png; do
    row "| 3000 x 2400 $kind, one load in a fresh process | $("$bin/load_once" "/tmp/dovavev-3000x2400.$kind") |"
done
if [ $quick = 0 ]; then
    "$bin/make_big_jpeg" 65000 36563 "$work/huge.jpg"
    row "| 65000 x 36563 JPEG ($(du -m "$work/huge.jpg" | cut -f1) MB), one load in a fresh process | $("$bin/load_once" "$work/huge.jpg") |"
    rm -f "$work/huge.jpg"
fi

row ""
row "## Broken, tricky and huge pictures (goal: each ends within 2 s, under 400 MB for the whole process)"
row ""
row "| file | outcome |"
row "|---|---|"
mkdir -p "$work/bad"
"$PWD/$build/tests/window/make_bad_pictures" "$work/bad" --large >/dev/null 2>&1
mkfifo "$work/bad/fifo-in-place.jpg"
for picture in "$work"/bad/*; do
    row "| $(basename "$picture") | $("$bin/load_once" "$picture" 2>/dev/null || true) |"
done

row ""
row "## Start-up and the idle window"
row ""
start=$(date +%s%3N)
probe=$("$bin/startup_probe" 2>/dev/null)
shown=$(sed -n 's/shown_at_ms=//p' <<<"$probe")
row "- start-up to the first painted window: $((shown - start)) ms (offscreen platform, process launch included)"
row "- resident memory of the idle window: $(( $(sed -n 's/idle_rss_kb=//p' <<<"$probe") / 1024 )) MB"

if [ $quick = 0 ]; then
    row ""
    row "## A recording past 1 GB goes on as OpenDML"
    row ""
    "$bin/record_cycles" --long "$work/long.avi" 1500
    size=$(stat -c %s "$work/long.avi")
    frames=$(ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames -of csv=p=0 "$work/long.avi")
    avix=$(grep -c -a AVIX "$work/long.avi" || true)
    row "- 1500 uncompressed 576 x 432 frames: $((size / 1048576)) MB, RIFF AVIX parts: $avix, frames ffprobe reads: $frames"
    rm -f "$work/long.avi"
fi

{
    echo "# Benchmark results"
    echo
    echo "Machine: $(nproc) cores, $(awk '/MemTotal/ { printf "%.0f GiB", $2 / 1048576 }' /proc/meminfo), $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'); $(. /etc/os-release; echo "$PRETTY_NAME")."
    echo "Date: $(date -u +%Y-%m-%d). Reproduce with: \`bench/compare.sh\` (after \`./test.sh\`)."
    echo
    cat "$out"
    [ -f bench/FINDINGS.md ] && { echo; cat bench/FINDINGS.md; }
} >bench/RESULTS.md
echo "Wrote bench/RESULTS.md"
