#!/usr/bin/env bash
# Installs the Debian packages the project needs, only when some are missing.
#   deps.sh run    what building and running the window needs
#   deps.sh test   that, and the test and measuring tools
set -euo pipefail

run=(
    cmake g++ make pkg-config
    qt6-base-dev qt6-image-formats-plugins qt6-translations-l10n qt6-multimedia-dev
    libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev
    libjpeg62-turbo-dev libpng-dev zlib1g-dev libvips-dev libopencv-objdetect-dev opencv-data
    fp-utils xchm xdg-utils xvfb xauth
    fonts-wqy-microhei fonts-noto-color-emoji
)
test=(
    libgtest-dev libgmock-dev libbenchmark-dev
    clang libclang-rt-14-dev valgrind time
    ffmpeg imagemagick desktop-file-utils xdotool strace
    g++-mingw-w64-x86-64-posix wine64
)

case "${1:-test}" in
    run) packages=("${run[@]}") ;;
    test) packages=("${run[@]}" "${test[@]}") ;;
    *) echo "usage: $0 run|test" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
