#!/usr/bin/env bash
# Builds ORVANTE and runs every test twice: once as users build it, once with
# AddressSanitizer and UndefinedBehaviorSanitizer. Then the release build, as
# users make it, with g++ and clang++ and warnings as errors, is installed,
# run and packaged; and the benchmarks run once, briefly, so that they keep
# working.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh" --test
jobs=$(nproc)

# The tests that skipped, and why: ctest itself only names them. A script
# test says "SKIPPED: why"; GoogleTest says "Skipped", the why, and the name.
show_skip_reasons() {
    local log=$1/Testing/Temporary/LastTest.log
    [ -f "$log" ] || return 0
    awk '/^SKIPPED: / { print "  skipped: " substr($0, 10); next }
         /: Skipped$/ { getline why; next }
         /^\[  SKIPPED \] [^ ]+ \(/ { print "  skipped: " $4 ": " why }' "$log"
}

build_and_test() {
    local dir=$1; shift
    cmake -S "$root" -B "$dir" -G Ninja "$@" >/dev/null
    cmake --build "$dir" -j "$jobs"
    local status=0
    (cd "$dir" && ctest --output-on-failure -j "$jobs" --timeout 300) || status=$?
    show_skip_reasons "$dir"
    return $status
}

release_build() {
    local dir=$1 compiler=$2
    CXX=$compiler cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DORVANTE_TESTS=OFF -DORVANTE_BENCH=OFF -DORVANTE_WARNINGS_AS_ERRORS=ON >/dev/null
    cmake --build "$dir" -j "$jobs"
}

echo "== build and test (RelWithDebInfo)"
build_and_test "$root/build/test" -DCMAKE_BUILD_TYPE=RelWithDebInfo

echo "== build and test with AddressSanitizer and UndefinedBehaviorSanitizer"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
    build_and_test "$root/build/sanitize" -DCMAKE_BUILD_TYPE=Debug -DORVANTE_SANITIZE=ON \
    -DORVANTE_BENCH=OFF

echo "== release build, warnings as errors (g++, clang++)"
release_build "$root/build/release-gcc" g++
release_build "$root/build/release-clang" clang++

echo "== installation, manual page and Debian package"
bash "$root/tests/install/install_test.sh" "$root/build/release-gcc"

if [ -x "$root/bench/smoke.sh" ]; then
    echo "== benchmark smoke run"
    bash "$root/bench/smoke.sh" "$root/build/test"
fi
