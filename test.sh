#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the whole suite, then the suite
# again under AddressSanitizer and UndefinedBehaviorSanitizer, the fuzzers for a few seconds
# each, and (unless DOVAVEV_WINDOWS_CORE=0) the core's tests cross-built for Windows and run
# under wine64.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh test

jobs=2
# Configured every time: a folder first configured by ./run.sh, before the test tools were
# installed, then gains its tests.
configure() {  # folder, options...
    local dir=$1
    shift
    cmake -S . -B "$dir" "$@" >/dev/null
}

configure build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$jobs"

configure build-asan -DCMAKE_BUILD_TYPE=Debug -DDOVAVEV_SANITIZE=ON
cmake --build build-asan -j"$jobs"
echo "== the suite under AddressSanitizer and UndefinedBehaviorSanitizer"
(cd build-asan && QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --output-on-failure -j"$jobs")

if command -v clang++ >/dev/null; then
    CXX=clang++ configure build-fuzz -DCMAKE_BUILD_TYPE=Debug -DDOVAVEV_FUZZ=ON
    cmake --build build-fuzz -j"$jobs" --target fuzz_number_reader fuzz_picture_loading fuzz_whole_picture fuzz_render fuzz_show_file fuzz_list_intake fuzz_project_export
    for seeds in tests/fuzz/seeds/*/; do
        name=$(basename "$seeds")
        corpus="build-fuzz/corpus-$name"
        mkdir -p "$corpus"
        cp -n "$seeds"* "$corpus"/ 2>/dev/null || true
        echo "== fuzzing $name for a few seconds"
        # The sanitizer's allocator gives freed memory back, so that what the fuzzer holds is
        # what the code under test holds.
        ASAN_OPTIONS=allocator_release_to_os_interval_ms=100:quarantine_size_mb=32 \
            "build-fuzz/tests/fuzz/fuzz_$name" -max_total_time=5 -timeout=5 -rss_limit_mb=2048 "$corpus" 2>build-fuzz/fuzz-$name.log ||
            { tail -40 "build-fuzz/fuzz-$name.log"; exit 1; }
    done
else
    echo "== clang++ not found: fuzzers skipped"
fi

echo "== the whole suite"
cd build
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$jobs"

if [ "${DOVAVEV_WINDOWS_CORE:-1}" != 0 ]; then
    echo "== the core's tests built for Windows (MinGW-w64), under wine64"
    cd ..
    configure build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=RelWithDebInfo
    cmake --build build-windows -j"$jobs" --target core_tests
    # One wine for the whole suite: a wine a test (as ctest would start) costs seconds each.
    (cd build-windows && ../scripts/wine-run.sh tests/core_tests.exe --gtest_brief=1)
fi
