#!/usr/bin/env bash
# Installs the Debian packages the project needs, only when some are missing.
#   deps.sh run    what building and running the window needs
#   deps.sh test   that, and the test and measuring tools
set -euo pipefail

run=(
    cmake g++ make pkg-config
    qt6-base-dev qt6-image-formats-plugins qt6-translations-l10n qt6-multimedia-dev
    libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev
    libjpeg62-turbo-dev libpng-dev zlib1g-dev libvips-dev libopencv-objdetect-dev opencv-data libass-dev
    fp-utils xchm xdg-utils xvfb xauth
    fonts-wqy-microhei fonts-noto-color-emoji
)
test=(
    libgtest-dev libgmock-dev libbenchmark-dev
    clang libclang-rt-14-dev valgrind time
    ffmpeg imagemagick desktop-file-utils xdotool strace
    g++-mingw-w64-x86-64-posix wine64
    mate-backgrounds
)
# Photos the face finder is measured on, from a package whose other files the tests do not
# need: its file is fetched and the photos taken out of it, nothing of it installed.
photos="$(cd "$(dirname "$0")/.." && pwd)/tests/photos"
photo_package=python3-skimage
photo_files=(astronaut.png)

case "${1:-test}" in
    run) packages=("${run[@]}") ;;
    test) packages=("${run[@]}" "${test[@]}") ;;
    *) echo "usage: $0 run|test" >&2; exit 2 ;;
esac

fetch_photos() {
    [ -f "$photos/${photo_files[-1]}" ] && return
    local work
    work=$(mktemp -d)
    # Lists too old to name the package's file are brought up to date once.
    (cd "$work" && apt-get download -qq "$photo_package" 2>/dev/null) ||
        { $sudo apt-get update -qq && (cd "$work" && apt-get download -qq "$photo_package" 2>/dev/null); }
    dpkg-deb -x "$work"/"$photo_package"_*.deb "$work/files"
    mkdir -p "$photos"
    for f in "${photo_files[@]}"; do
        cp "$work/files/usr/lib/python3/dist-packages/skimage/data/$f" "$photos/"
    done
    rm -rf "$work"
}

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    $sudo apt-get update -qq
    $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
[ "${1:-test}" = test ] && fetch_photos
exit 0
