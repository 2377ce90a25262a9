#!/usr/bin/env bash
# Builds the benchmarks in Release, runs every measurement in one go, prints each figure
# beside its reference with their ratio, and writes them into bench/RESULTS.md.
# Options: --quick skips the 65000 x 36563 JPEG, the gigapixel pictures, the OpenDML recording and
# the show of twenty photos (bench/show_bench.sh, which also runs on its own).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test
quick=0
[ "${1:-}" = "--quick" ] && quick=1

build=build-bench
[ -f $build/CMakeCache.txt ] || cmake -S . -B $build -DCMAKE_BUILD_TYPE=Release -DDOVAVEV_BENCH=ON >/dev/null
cmake --build $build -j2 --target dovavev capture_bench write_bench load_bench load_once timer_probe startup_probe \
    record_cycles make_big_jpeg make_bad_pictures encode_alone compose_bench track_feature whole_bench \
    make_whole_picture yuv_bench >/dev/null
bin=$PWD/$build/bench
work=$(mktemp -d)
# Videos that are timed against ffmpeg's are written into memory where there is room for them, so
# that both sides are measured and not this shared machine's disk; elsewhere next to the rest.
videos=$work
if [ "$(df --output=avail -k /dev/shm 2>/dev/null | tail -1)" -gt $((8 << 20)) ] 2>/dev/null; then
    videos=$(mktemp -d /dev/shm/dovavev-bench.XXXXXX)
fi
trap 'rm -rf "$work" "$videos"' EXIT
where="to the disk"
[ "$videos" = "$work" ] || where="into memory (/dev/shm)"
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

# One timed run of a command: wall, user and system seconds and minor page faults, appended to a file.
timed() {
    local into=$1
    shift
    /usr/bin/time -o "$work/time" -f "%e %U %S %R" "$@" >/dev/null 2>&1
    tail -1 "$work/time" >>"$into"
}
# The median of a column (an awk expression over $1 wall, $2 user, $3 system, $4 faults) of a file of runs.
median_of() { awk "{ print $2 }" "$1" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
spread_of() { awk '{ print $1 }' "$1" | sort -g | sed -n '1p;$p' | paste -sd- | sed 's/-/ to /'; }
turns=5  # alternating pairs a comparison takes

row ""
row "## Rendering a path against the ffmpeg command line (goal: at most 0.50 for raw 576 x 432, 1.00 for the encoders)"
row ""
row "Wall time of the whole process, medians of $turns alternating runs of each: 250 frames panned across a"
row "3000 x 2400 PNG of 8-bit pixels, as photos have, two pixels a frame; the 16-bit PNG (ImageMagick's plasma"
row "as it comes) on rows of its own. ffmpeg decodes the picture once (the loop filter) and cuts each frame"
row "with a crop expression. Encoders: FFV1 with every frame a key frame on both sides; x264 as a render sets"
row "it (CRF 17, a look-ahead of 5 frames, B-frames and key frames as x264 chooses) and ffmpeg given the same"
row "CRF and look-ahead, its threads its own. Both write their videos $where."
row ""
row "| picture | frame | codec | ours (s) | ffmpeg (s) | ratio |"
row "|---|---|---|---|---|---|"
convert -size 3000x2400 -seed 7 plasma:fractal -depth 8 PNG24:"$work/pan.png"
convert -size 3000x2400 -seed 7 plasma:fractal "$work/pan16.png"
printf '0,0,10\n-7455,0,10\n' >"$work/pan.txt"
declare -A render_out=([raw]=avi [ffv1]=mkv [h264]=mp4)
declare -A render_cli=(
    [raw]="-c:v rawvideo -pix_fmt bgr24"
    [ffv1]="-c:v ffv1 -pix_fmt bgr0 -g 1"
    [h264]="-c:v libx264 -pix_fmt yuv420p -crf 17 -rc-lookahead 5"
)
# One row: the picture file, its label, the frame size and the codec; the runs stay in $work/ours and $work/theirs.
render_row() {
    local video="$videos/ours.${render_out[$4]}"
    : >"$work/ours"
    : >"$work/theirs"
    for _ in $(seq $turns); do
        timed "$work/ours" "$PWD/$build/dovavev" render "$1" "$work/pan.txt" --size "$3" --codec "$4" -q -o "$video"
        # shellcheck disable=SC2086
        timed "$work/theirs" ffmpeg -v error -y -i "$1" \
            -vf "loop=loop=-1:size=1:start=0,settb=1/25,setpts=N,crop=${3%x*}:${3#*x}:x='2*n':y=0" \
            -frames:v 250 -r 25 ${render_cli[$4]} "$videos/theirs.${render_out[$4]}"
        rm -f "$videos"/ours.* "$videos"/theirs.*
    done
    local ours theirs
    ours=$(median_of "$work/ours" '$1')
    theirs=$(median_of "$work/theirs" '$1')
    row "| $2 | $3 | $4 | $ours | $theirs | $(ratio "$ours" "$theirs") |"
}
for size in 576x432 1920x1080; do
    for codec in raw ffv1 h264; do
        render_row "$work/pan.png" 8-bit "$size" "$codec"
        if [ "$size-$codec" = 1920x1080-raw ]; then cp "$work/ours" "$work/raw-ours"; cp "$work/theirs" "$work/raw-theirs"; fi
    done
done
for codec in raw h264; do render_row "$work/pan.png" 16-bit 1920x1080 "$codec"; done
row ""
row "Where the 8-bit 1920 x 1080 full-frame renders' time goes (1.5 GB written each), medians of the same runs:"
row ""
row "| | wall, fastest to slowest (s) | user (s) | system (s) | minor page faults |"
row "|---|---|---|---|---|"
for who in ours theirs; do
    row "| $([ $who = ours ] && echo "dovavev render" || echo ffmpeg) | $(spread_of "$work/raw-$who") | $(median_of "$work/raw-$who" '$2') | $(median_of "$work/raw-$who" '$3') | $(median_of "$work/raw-$who" '$4') |"
done

row ""
row "## H.264 renders against ffmpeg's default libx264 output (goal: at most 1.20 times its size, an SSIM no lower)"
row ""
row "The same 250-frame pan at 1920 x 1080 from the 8-bit picture: a render with no quality chosen, and"
row "ffmpeg with libx264 as it comes (CRF 23, a look-ahead of 40). SSIM against a lossless render (FFV1)."
row ""
row "| | size (KB) | size ratio | SSIM |"
row "|---|---|---|---|"
"$PWD/$build/dovavev" render "$work/pan.png" "$work/pan.txt" --size 1920x1080 --codec ffv1 -q -o "$work/lossless.mkv"
"$PWD/$build/dovavev" render "$work/pan.png" "$work/pan.txt" --size 1920x1080 -q -o "$work/ours.mp4"
ffmpeg -v error -y -i "$work/pan.png" -vf "loop=loop=-1:size=1:start=0,settb=1/25,setpts=N,crop=1920:1080:x='2*n':y=0" \
    -frames:v 250 -r 25 -c:v libx264 -pix_fmt yuv420p "$work/theirs.mp4"
ssim() {
    ffmpeg -v info -i "$1" -i "$work/lossless.mkv" -lavfi "[0:v]format=yuv444p[a];[1:v]format=yuv444p[b];[a][b]ssim" \
        -f null - 2>&1 | sed -n 's/.*All:\([0-9.]*\).*/\1/p'
}
theirs_size=$(stat -c %s "$work/theirs.mp4")
for who in ours theirs; do
    size=$(stat -c %s "$work/$who.mp4")
    row "| $([ $who = ours ] && echo "dovavev render" || echo "ffmpeg, libx264 defaults") | $((size / 1024)) | $(ratio "$size" "$theirs_size") | $(ssim "$work/$who.mp4") |"
done
rm -f "$videos"/ours.* "$videos"/theirs.* "$work/lossless.mkv"

row ""
row "## Peak memory of a render (goal: at most 12 frames' worth + 150 MB for every codec but FFV1)"
row ""
row "Peak resident memory of the whole process rendering 30 frames of the pan; a frame's worth is"
row "width x height x 3 bytes. FFV1's encoder allocates a worst-case packet for every frame it has in"
row "flight, so FFV1 is held against ffmpeg's own peak for the same encoding (the same pan, every frame a"
row "key frame, 24-bit) instead."
row ""
row "| frame | codec | peak (MB) | goal (MB) | within |"
row "|---|---|---|---|---|"
printf '0,0,10\n-900,0,10\n' >"$work/short.txt"
declare -A memory_out=([raw]=avi [ffv1]=mkv [h264]=mp4 [mjpeg]=mkv [utvideo]=avi [huffyuv]=avi [mpeg4]=mp4)
for size in 1920x1080 4096x4096; do
    goal=$(( ${size%x*} * ${size#*x} * 3 * 12 / 1048576 + 150 ))
    for codec in raw ffv1 h264 mjpeg utvideo huffyuv mpeg4; do
        /usr/bin/time -o "$work/time" -f %M "$PWD/$build/dovavev" render "$work/pan.png" "$work/short.txt" \
            --size "$size" --codec "$codec" -q -o "$work/memory.${memory_out[$codec]}" >/dev/null 2>&1
        peak=$(( $(tail -1 "$work/time") / 1024 ))
        if [ $codec = ffv1 ]; then
            # The picture padded with black where the frame is larger than it, as the render's frames are.
            /usr/bin/time -o "$work/time" -f %M ffmpeg -v error -y -i "$work/pan.png" \
                -vf "loop=loop=-1:size=1:start=0,settb=1/25,setpts=N,pad='max(iw,${size%x*}+30)':'max(ih,${size#*x})',crop=${size%x*}:${size#*x}:x='n':y=0" \
                -frames:v 30 -r 25 -c:v ffv1 -pix_fmt bgr0 -g 1 "$work/memory.mkv" >/dev/null 2>&1 || true
            theirs=$(( $(tail -1 "$work/time") / 1024 ))
            row "| $size | ffv1 | $peak | ffmpeg's: $theirs | $([ "$peak" -le "$theirs" ] && echo yes || echo no) |"
        else
            row "| $size | $codec | $peak | $goal | $([ "$peak" -le "$goal" ] && echo yes || echo no) |"
        fi
        rm -f "$work"/memory.*
    done
done

row ""
row "## Rendering a path against the encoder alone on the same frames (goal: at most 1.10 for H.264 and MPEG-4)"
row ""
row "The encoder alone: the same process with the frames composed and converted into the encoder's pixels"
row "beforehand, in memory, then only the encoder run with the settings a render gives it; its time is the"
row "process's wall time less that preparation (so reading the picture and starting up count on both sides)."
row "The render draws each frame straight into the encoder's planes while the encoder works. Medians of $turns"
row "alternating runs of each; 3840 x 2160 from a 6000 x 4800 PNG read whole (--whole) on both sides."
row ""
row "| frame | codec | ours (s) | encoder alone (s) | ratio |"
row "|---|---|---|---|---|"
convert -size 6000x4800 -seed 7 plasma:fractal -depth 8 PNG24:"$work/pan6k.png"
declare -A alone_out=([h264]=mp4 [mpeg4]=mp4)
for size in 576x432 1920x1080 3840x2160; do
    picture=$work/pan.png
    whole=()
    [ $size = 3840x2160 ] && picture=$work/pan6k.png && whole=(whole)
    for codec in h264 mpeg4; do
        : >"$work/ours"
        : >"$work/alone"
        for _ in $(seq $turns); do
            timed "$work/ours" "$PWD/$build/dovavev" render "$picture" "$work/pan.txt" --size "$size" --codec "$codec" \
                "${whole[@]/#/--}" -q -o "$videos/alone.${alone_out[$codec]}"
            rm -f "$videos/alone.${alone_out[$codec]}"
            /usr/bin/time -o "$work/time" -f %e "$bin/encode_alone" "$picture" "$work/pan.txt" "$size" "$codec" "${whole[@]}" \
                >"$work/said" 2>/dev/null
            awk -v wall="$(tail -1 "$work/time")" '{ sub("prepare_seconds=", "", $2); print wall - $2 }' "$work/said" >>"$work/alone"
        done
        ours=$(median_of "$work/ours" '$1')
        alone=$(median_of "$work/alone" '$1')
        row "| $size | $codec | $ours | $alone | $(ratio "$ours" "$alone") |"
    done
done
rm -f "$work/pan6k.png"

row ""
row "## Smooth motion at 1920 x 1080 into full frames (goal: at least 100 frames a second)"
row ""
smooth=$(best "$PWD/$build/dovavev" render "$work/pan.png" "$work/pan.txt" --size 1920x1080 --codec raw -q \
    -o "$work/smooth.avi")
rm -f "$work/smooth.avi"
row "- 250 frames in $smooth s for the whole process, picture decoding included: $(awk -v s="$smooth" 'BEGIN { printf "%.0f", 250 / s }') frames a second"

row ""
row "## The composer at any zoom (goals: at least 100 frames a second; the halvings in at most 0.3 s)"
row ""
row "A 1920 x 1080 frame drawn from a 3000 x 2400 picture on one core, at a sub-pixel offset."
row ""
row "| zoom | frames a second |"
row "|---|---|"
"$bin/compose_bench" --benchmark_format=csv 2>/dev/null >"$work/compose.csv"
awk -F, '$1 ~ /^"Compose\// { split($1, n, "/"); gsub(/"/, "", n[2]); printf "| %.2f | %.0f |\n", n[2] / 100, 1000 / $3 }' \
    "$work/compose.csv" | while read -r line; do row "$line"; done
row "- the halvings of the 3000 x 2400 picture: $(awk -F, '$1 == "\"MakeHalvings\"" { printf "%.1f", $3 }' "$work/compose.csv") ms"

row ""
row "## A 1920 x 1080 frame into an encoder's 4:2:0 pixels, on one core"
row ""
row "Composed from a 3000 x 2400 picture and converted by libswscale as the writer did before (bicubic"
row "colour, accurate rounding), against composed straight into the planes."
row ""
row "| zoom | composed, then libswscale (ms) | straight into the planes (ms) | ratio |"
row "|---|---|---|---|"
"$bin/yuv_bench" --benchmark_format=csv 2>/dev/null >"$work/yuv.csv"
for zoom in 100 150; do
    before=$(awk -F, -v n="\"ComposedThenSwscale/$zoom\"" '$1 == n { printf "%.2f", $3 }' "$work/yuv.csv")
    after=$(awk -F, -v n="\"ComposedIntoYuv/$zoom\"" '$1 == n { printf "%.2f", $3 }' "$work/yuv.csv")
    row "| $(awk -v z=$zoom 'BEGIN { printf "%.2f", z / 100 }') | $before | $after | $(ratio "$after" "$before") |"
done

row ""
row "## A zoom with a pan against ffmpeg's zoompan (goals: at most 0.50 of its time; jitter at most 0.05 px/frame², no backward step)"
row ""
row "A 10-second clip at 3840 x 2160 from a 6000 x 4800 8-bit picture (read whole), zooming from 1 to 3 while"
row "the frame's centre goes from (2200, 1800) to (3400, 2200), into full frames (AVI, 6.2 GB). zoompan is"
row "given the same zoom and centre (its zoom scaled to the picture cut to 16:9). A bright spot on the picture"
row "is followed through the frames: the jitter is the part of the change of its velocity from frame to frame"
row "that strays from its trend over nine frames (the acceleration the zoom truly gives it is not counted); a"
row "backward step is a frame where it moves against its way. Time: wall time of the whole process, medians of"
row "three alternating runs, the videos written $where."
row ""
row "| | time (s) | ratio | velocity change (px/frame²) | jitter mean (px/frame²) | jitter max | backward steps |"
row "|---|---|---|---|---|---|---|"
convert -size 6000x4800 -seed 7 plasma:fractal -depth 8 -evaluate multiply 0.6 -fill black \
    -draw "circle 3000,2100 3120,2100" \( -size 81x81 radial-gradient:white-black \) -geometry +2960+2060 \
    -compose lighten -composite PNG24:"$work/zoom.png"
printf '%s\n' -4200,-10800,5 -22200,-16800,5,3 >"$work/zoom.txt"
zoompan="zoompan=z='1.5625*pow(3,on/250)':x='2200+1200*on/250-iw/zoom/2':y='1800+400*on/250-ih/zoom/2':d=251:s=3840x2160:fps=25"
: >"$work/ours"
: >"$work/theirs"
# The spot followed through a clip, then the clip removed: one 6.2 GB clip in memory at a time.
track_clip() {
    ffmpeg -v error -i "$1" -f rawvideo -pix_fmt gray - | "$bin/track_feature" 3840 2160 >"$2"
    rm -f "$1"
}
for turn in 1 2 3; do
    timed "$work/ours" "$PWD/$build/dovavev" render --whole "$work/zoom.png" "$work/zoom.txt" --size 3840x2160 \
        --duration 10 --codec raw -q -o "$videos/zoom-ours.avi"
    [ $turn = 3 ] && track_clip "$videos/zoom-ours.avi" "$work/track-ours"
    rm -f "$videos/zoom-ours.avi"
    timed "$work/theirs" ffmpeg -v error -y -i "$work/zoom.png" -vf "crop=6000:3375:0:0,$zoompan" -c:v rawvideo \
        -pix_fmt bgr24 "$videos/zoom-plain.avi"
    [ $turn = 3 ] && track_clip "$videos/zoom-plain.avi" "$work/track-plain"
    rm -f "$videos/zoom-plain.avi"
done
plain=$(median_of "$work/theirs" '$1')
for who in ours plain; do
    if [ $who = ours ]; then
        label="dovavev render --duration 10"
        t=$(median_of "$work/ours" '$1')
    else
        label="ffmpeg zoompan"
        t=$plain
    fi
    field() { sed -n "s/.*$1=\([^ ]*\).*/\1/p" "$work/track-$who"; }
    row "| $label | $t | $(ratio "$t" "$plain") | $(field velocity_change_mean) | $(field jitter_mean) | $(field jitter_max) | $(field backward_steps) |"
done

row ""
row "## Whole pictures (goals: the first frame of a 24 MP JPEG within 1 s; the pyramid built at 50 MP/s or more)"
row ""
row "From opening the picture to its first 1920 x 1080 frame showing all of it, every halving built."
row ""
row "| picture | megapixels | to the first frame (s) | megapixels a second |"
row "|---|---|---|---|"
whole_row() {
    local said
    said=$("$bin/whole_bench" open "$1")
    row "| $2 | $(sed -n 's/.*megapixels=\([^ ]*\).*/\1/p' <<<"$said") | $(sed -n 's/.*first_frame_seconds=\([^ ]*\).*/\1/p' <<<"$said") | $(sed -n 's/.*megapixels_per_second=\([^ ]*\).*/\1/p' <<<"$said") |"
}
"$bin/make_whole_picture" 6000 4000 "$work/whole24.jpg"
"$bin/make_whole_picture" 12000 8000 "$work/whole96.jpg"
whole_row "$work/whole24.jpg" "6000 x 4000 JPEG (held in memory)"
whole_row "$work/whole96.jpg" "12000 x 8000 JPEG (levels in files)"
if [ $quick = 0 ]; then
    for kind in jpg tif png; do
        "$bin/make_whole_picture" 40000 25000 "$work/giga.$kind"
        whole_row "$work/giga.$kind" "40000 x 25000 $kind ($(du -m "$work/giga.$kind" | cut -f1) MB$([ $kind = tif ] && echo ", tiled, JPEG tiles"))"
    done
    row ""
    row "A 10-second 1920 x 1080 H.264 clip zooming from 0.05 to 1 on the gigapixel picture's centre (goal: a"
    row "peak of at most 1 GB for the whole process):"
    row ""
    row "| picture | time (s) | peak (MB) |"
    row "|---|---|---|"
    printf '%s\n' -285600,-179400,5,0.05 -285600,-179400,5,1 >"$work/giga.txt"
    for kind in jpg tif png; do
        /usr/bin/time -o "$work/time" -f "%e %M" "$PWD/$build/dovavev" render --whole "$work/giga.$kind" \
            "$work/giga.txt" --size 1920x1080 --duration 10 -q -o "$work/giga.mp4" >/dev/null 2>&1
        read -r seconds peak <"$work/time"
        row "| 40000 x 25000 $kind | $seconds | $((peak / 1024)) |"
        rm -f "$work/giga.$kind" "$work/giga.mp4"
    done
fi
row ""
row "A 1920 x 1080 frame from the 12000 x 8000 picture, its halvings in files (as a gigapixel picture's are)"
row "against the same held in memory (goal: at most 2.00):"
row ""
row "| zoom | from files (ms) | from memory (ms) | ratio |"
row "|---|---|---|---|"
"$bin/whole_bench" frames "$work/whole96.jpg" | while read -r zoom files memory rate; do
    row "| ${zoom#*=} | ${files#*=} | ${memory#*=} | ${rate#*=} |"
done
rm -f "$work"/whole*.jpg

row ""
row "## A sound track (goal: adds at most 5 % to a 1920 x 1080 H.264 render)"
row ""
ffmpeg -v error -y -f lavfi -i "sine=frequency=440:duration=20" -ac 2 -ar 44100 "$work/tone.flac"
# A difference of a few per cent: the two renders take turns, five times each, and the medians
# of their wall and CPU times are compared.
: >"$work/silent.times"
: >"$work/sound.times"
for _ in 1 2 3 4 5; do
    for kind in silent sound; do
        extra=()
        [ $kind = sound ] && extra=(--audio "$work/tone.flac")
        /usr/bin/time -o "$work/time" -f "%e %U %S" "$PWD/$build/dovavev" render "$work/pan.png" "$work/pan.txt" \
            --size 1920x1080 -q "${extra[@]}" -o "$videos/sound.mp4" >/dev/null 2>&1
        tail -1 "$work/time" >>"$work/$kind.times"
    done
done
rm -f "$videos/sound.mp4"
median() { awk "{ print $1 }" "$2" | sort -g | sed -n 3p; }
silent=$(median '$1' "$work/silent.times")
sound=$(median '$1' "$work/sound.times")
silent_cpu=$(median '$2 + $3' "$work/silent.times")
sound_cpu=$(median '$2 + $3' "$work/sound.times")
row "- the 250-frame pan, medians of five turns each: $silent s without sound, $sound s with a FLAC track made"
row "  AAC: $(ratio "$sound" "$silent") times; CPU time $silent_cpu s and $sound_cpu s: $(ratio "$sound_cpu" "$silent_cpu") times"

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

row ""
bench/subjects_bench.sh --print >>"$out"
row ""
DOVAVEV=$PWD/$build/dovavev bench/fill_bench.sh --print >>"$out"
if [ $quick = 0 ]; then
    row ""
    bench/show_bench.sh --print >>"$out"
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
