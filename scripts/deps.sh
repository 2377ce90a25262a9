#!/usr/bin/env bash
# Installs the Debian packages the project needs, only when some are missing.
#   deps.sh run    what building and running the window needs
#   deps.sh test   that, and the test and measuring tools
set -euo pipefail

run=(
    cmake g++ make pkg-config
    qt6-base-dev qt6-image-formats-plugins qt6-translations-l10n qt6-multimedia-dev
    libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev
    libjpeg62-turbo-dev libpng-dev zlib1g-dev libvips-dev libopencv-objdetect-dev opencv-data libass-dev libebur128-dev
    fp-utils xchm xdg-utils xvfb xauth
    fonts-wqy-microhei fonts-noto-color-emoji
)
test=(
    libgtest-dev libgmock-dev libbenchmark-dev
    clang libclang-rt-14-dev valgrind time
    ffmpeg imagemagick desktop-file-utils xdotool strace
    g++-mingw-w64-x86-64-posix wine64
    mate-backgrounds aubio-tools melt
)
# Photos the face finder is measured on, from a package whose other files the tests do not
# need: its file is fetched and the photos taken out of it, nothing of it installed.
photos="$(cd "$(dirname "$0")/.." && pwd)/tests/photos"
photo_package=python3-skimage
photo_files=(astronaut.png)
# A song with a steady beat the beat tracker is measured on against aubio's, from a game's music.
songs="$(cd "$(dirname "$0")/.." && pwd)/tests/songs"
song_package=pingus-data
song_files=(goin_march.it)

case "${1:-test}" in
    run) packages=("${run[@]}") ;;
    test) packages=("${run[@]}" "${test[@]}") ;;
    *) echo "usage: $0 run|test" >&2; exit 2 ;;
esac

# Files taken out of a package's file, nothing of it installed: package, the folder in it,
# where they go, the files.
fetch_from() {
    local package=$1 inside=$2 into=$3
    shift 3
    [ -f "$into/${*: -1}" ] && return
    local work
    work=$(mktemp -d)
    # Lists too old to name the package's file are brought up to date once.
    (cd "$work" && apt-get download -qq "$package" 2>/dev/null) ||
        { $sudo apt-get update -qq && (cd "$work" && apt-get download -qq "$package" 2>/dev/null); }
    dpkg-deb -x "$work"/"$package"_*.deb "$work/files"
    mkdir -p "$into"
    for f in "$@"; do
        cp "$work/files/$inside/$f" "$into/"
    done
    rm -rf "$work"
}
fetch_photos() {
    fetch_from "$photo_package" usr/lib/python3/dist-packages/skimage/data "$photos" "${photo_files[@]}"
    fetch_from "$song_package" usr/share/games/pingus/data/music "$songs" "${song_files[@]}"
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
