#!/usr/bin/env bash
# Takes the README's screenshots on a virtual display:
#   docs/window.png    the window as it opens
#   docs/overview.png  a landscape and a path opened from the command line, with 总览
#   docs/overview-drag.png  a waypoint's frame being dragged in the overview
#   docs/whole.png     a whole 6000 x 4000 photo zoomed out in the window, beside its overview
#   docs/auto.png      the automatic path (Ctrl+Shift+A) for the landscape, in the overview
#   docs/show.png      a show of three shots with fades in the show window, its preview playing
#   docs/fill.png      a frame of a portrait photo rendered in a 16:9 frame, its blur around it
#   docs/vertical.png  the window in the 9:16 frame, the landscape zoomed out with its blur
set -euo pipefail
cd "$(dirname "$0")/.."
[ -x build/dovavev ] || { echo "Build first: ./run.sh or ./test.sh"; exit 1; }
docs="$PWD/docs"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

xvfb-run -a -s '-screen 0 1024x768x24' bash -c "
    cd build && ./dovavev & pid=\$!
    sleep 3
    import -window root -crop 825x615+0+0 +repage '$docs/window.png'
    kill \$pid"

python3 scripts/landscape.py >"$work/landscape.ppm"
convert "$work/landscape.ppm" -quality 90 "$work/landscape.jpg"
# Four frames on the 2400 x 1600 landscape: wide, the sun at zoom 2 with a second's hold,
# the lake, the pines at 1.5.
printf '%s\r\n' -10680,-7260,5,0.5 -20880,-2760,5,2,1 -24180,-11760,5 -6180,-15510,5,1.5 >"$work/path.txt"
xvfb-run -a -s '-screen 0 1480x620x24' bash -c "
    ./build/dovavev '$work/landscape.jpg' '$work/path.txt' & pid=\$!
    sleep 3
    xdotool mousemove 660 456 click 1
    sleep 1
    xdotool search --name '路径总览' windowmove 835 0 windowsize 640 480
    sleep 1
    xdotool mousemove 1336 292 click 1  # frame 3: the viewport goes there
    sleep 1
    import -window root -crop 1480x615+0+0 +repage '$docs/overview.png'
    # Frame 4, the pines, dragged toward the lake: the dashed frame follows the mouse.
    xdotool mousemove 1025 357 mousedown 1 mousemove 1040 350 mousemove 1120 330
    sleep 1
    import -window root -crop 650x490+830+0 +repage '$docs/overview-drag.png'
    xdotool mouseup 1
    kill \$pid"
# The automatic path for the landscape: Ctrl+Shift+A, then 总览.
xvfb-run -a -s '-screen 0 1480x620x24' bash -c "
    ./build/dovavev '$work/landscape.jpg' & pid=\$!
    sleep 3
    xdotool mousemove 288 216 click 1 key ctrl+shift+a
    sleep 2
    xdotool mousemove 660 456 click 1
    sleep 1
    xdotool search --name '路径总览' windowmove 835 0 windowsize 640 480
    sleep 1
    import -window root -crop 1480x615+0+0 +repage '$docs/auto.png'
    kill \$pid"
# A 6000 x 4000 photo loaded whole ("整幅图片" ticked in a settings folder of our own), zoomed
# out to 0.1 with the wheel and centred by a click in its overview.
convert "$work/landscape.ppm" -resize '6000x4000!' -quality 90 "$work/big.jpg"
mkdir -p "$work/config/dovavev"
printf '[window]\nwholePictures=true\n' >"$work/config/dovavev/dovavev.conf"
XDG_CONFIG_HOME="$work/config" xvfb-run -a -s '-screen 0 1480x620x24' bash -c "
    ./build/dovavev '$work/big.jpg' & pid=\$!
    sleep 4
    xdotool mousemove 288 216
    for i in \$(seq 13); do xdotool click 5; sleep 0.15; done
    xdotool mousemove 660 456 click 1
    sleep 1
    xdotool search --name '路径总览' windowmove 835 0 windowsize 640 480
    sleep 1
    xdotool mousemove 1155 240 click 1
    sleep 1
    import -window root -crop 1480x615+0+0 +repage '$docs/whole.png'
    kill \$pid"
# A show of three shots of the landscape (as it is, at dusk, mirrored) with fades and a tone,
# opened from the command line; 预览 pressed, the show window taken 3 s in.
convert "$work/landscape.jpg" -modulate 70,140,80 "$work/dusk.jpg"
convert "$work/landscape.jpg" -flop "$work/mirrored.jpg"
ffmpeg -v error -f lavfi -i "sine=frequency=330:duration=12" "$work/tune.wav"
cat >"$work/trip.show" <<'SHOW'
#dovavev show frame=576x324 audio=tune.wav audio-fade-in=0.5 audio-fade=1.5
picture landscape.jpg
-10680,-7260,5,0.5,0,3
-20880,-2760,5,1.5,0.5
transition fade 1
picture dusk.jpg
-24180,-11760,5,1,0,3
-6180,-15510,5,1.5,0.5
transition fade 1
picture mirrored.jpg
-3000,-6000,5,0.6,0,2.5
-9000,-6000,5,0.8,0.5
SHOW
xvfb-run -a -s '-screen 0 1280x900x24' bash -c "
    ./build/dovavev '$work/trip.show' & pid=\$!
    sleep 4
    wid=\$(xdotool search --name '^放映' | head -1)
    xdotool windowmove \$wid 0 0 windowsize \$wid 960 780
    sleep 1
    xdotool mousemove --window \$wid 737 757 click 1
    sleep 3
    import -window \$wid '$docs/show.png'
    kill \$pid"
# A portrait cut from the landscape, rendered at 1280 x 720 with the blurred fill: its middle frame.
convert "$work/landscape.ppm" -crop 1000x1600+700+0 +repage -quality 90 "$work/portrait.jpg"
printf '%s\n' '#dovavev frame=1280x720 fill=blur' 2100,-6000,5,0.6,0,4 2100,-3000,5,0.6 >"$work/portrait.txt"
./build/dovavev render "$work/portrait.jpg" "$work/portrait.txt" --codec ffv1 -q -o "$work/portrait.mkv"
ffmpeg -v error -y -ss 2 -i "$work/portrait.mkv" -frames:v 1 "$docs/fill.png"
# The landscape in the 9:16 frame, zoomed out to its width, its blur above and below.
printf '%s\n' '#dovavev frame=324x576 fill=blur' -15570,-7680,5,0.135 >"$work/vertical.txt"
xvfb-run -a -s '-screen 0 1024x900x24' bash -c "
    ./build/dovavev '$work/landscape.jpg' '$work/vertical.txt' & pid=\$!
    sleep 3
    import -window root -crop 825x760+0+0 +repage '$docs/vertical.png'
    kill \$pid"
# Words on the landscape: a caption of two lines at 1280 x 720, as the middle of its shot shows it.
cat >"$work/words.show" <<SHOW
#dovavev show frame=1280x720
title '我们的夏天 2026' 2
transition fade 1
picture landscape.jpg
-6000,-6000,5,0.6,0,4
-7500,-6000,5,0.62
caption '外婆家，五月六日'
caption 'At grandma'\''s, May 6'
SHOW
./build/dovavev render "$work/words.show" --codec ffv1 -q -o "$work/words.mkv"
ffmpeg -v error -y -ss 3 -i "$work/words.mkv" -frames:v 1 "$docs/captions.png"
echo "Wrote $docs/fill.png, $docs/vertical.png and $docs/captions.png"
echo "Wrote $docs/window.png, $docs/overview.png, $docs/overview-drag.png, $docs/auto.png, $docs/whole.png and $docs/show.png"
