#!/usr/bin/env bash
# Draws the program's artwork with ImageMagick: the viewport's 576 x 432 title picture and
# the application icon. The PNGs are committed; run this again only to change them.
set -euo pipefail
cd "$(dirname "$0")"
cjk=/usr/share/fonts/truetype/wqy/wqy-microhei.ttc
latin=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf

# Night sky over hills, a frame gliding along a dotted path, and the program's name.
convert -size 576x432 gradient:'#0a1633'-'#1f5a94' \
    -fill '#ffffff22' -draw 'circle 512,64 512,94' \
    -fill '#ffffff' -draw 'point 60,40 point 130,75 point 210,30 point 300,60 point 390,35 point 520,150 point 40,140 point 250,110' \
    -fill '#2b6aa8' -draw 'path "M 0,330 C 90,250 170,270 250,310 S 420,240 576,300 L 576,432 L 0,432 Z"' \
    -fill '#1b4d80' -draw 'path "M 0,370 C 120,320 220,350 320,372 S 480,330 576,356 L 576,432 L 0,432 Z"' \
    -fill '#123a63' -draw 'path "M 0,400 C 140,378 300,410 576,392 L 576,432 L 0,432 Z"' \
    -fill none -stroke '#ffd166' -strokewidth 2 -draw 'stroke-dasharray 2 9 path "M 70,330 C 160,250 300,300 360,262 S 470,232 512,260"' \
    -stroke '#ffffff55' -strokewidth 2 -fill '#ffffff10' -draw 'roundrectangle 52,292 146,362 4,4' \
    -stroke '#ffffffaa' -draw 'roundrectangle 282,240 376,310 4,4' \
    -stroke '#ffffff' -strokewidth 3 -fill '#ffffff18' -draw 'roundrectangle 440,214 534,284 4,4' \
    -stroke none -fill '#ff2020' -draw 'rectangle 482,244 491,253' \
    -fill '#ffd166' -draw 'polygon 520,268 506,262 510,274' \
    -font "$latin" -pointsize 64 -fill '#00000055' -gravity north -annotate +3+71 'Dovavev' \
    -fill '#ffffff' -annotate +0+68 'Dovavev' \
    -font "$cjk" -pointsize 22 -fill '#cfe3ff' -annotate +0+150 '一张图片，一段镜头' \
    -pointsize 15 -fill '#9cc3ee' -gravity south -annotate +0+14 '请在右侧选择一个图像 · 设置路径 · 移动 · 录像' \
    title.png

# The icon, in the sizes desktops look for: drawn eight times larger, then made smaller.
# icon.svg is the same drawing for desktops that scale icons themselves.
mkdir -p icons
for size in 16 22 24 32 48 64 128 256; do
    convert -size 1024x1024 xc:none \
        -draw "scale 8,8 fill '#1f5a94' roundrectangle 4,4 123,123 22,22" \
        -draw "scale 8,8 fill '#2b6aa8' path 'M 4,92 C 40,62 70,70 123,80 L 123,101 Q 123,123 101,123 L 26,123 Q 4,123 4,101 Z'" \
        -draw "scale 8,8 stroke '#ffffff' stroke-width 6 fill none roundrectangle 30,34 98,86 6,6" \
        -draw "scale 8,8 fill '#ff2020' rectangle 58,54 70,66" \
        -resize ${size}x${size} icons/$size.png
done
cp icons/128.png icon.png
