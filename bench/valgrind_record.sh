#!/usr/bin/env bash
# Ten whole recordings through the FFmpeg library under valgrind: no definite leak allowed.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test
[ -f build/CMakeCache.txt ] || cmake -S . -B build >/dev/null
cmake --build build -j2 --target record_cycles >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
valgrind --leak-check=full --errors-for-leak-kinds=definite --error-exitcode=3 \
    "$OLDPWD/build/bench/record_cycles" 10 2>"$work/valgrind.log" || { tail -60 "$work/valgrind.log"; exit 1; }
grep -E "definitely lost|indirectly lost|ERROR SUMMARY" "$work/valgrind.log"
