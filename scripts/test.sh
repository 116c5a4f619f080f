#!/usr/bin/env bash
# Builds ORVANTE and runs every test twice: once as users build it, once with
# AddressSanitizer and UndefinedBehaviorSanitizer. Then the benchmarks run
# once, briefly, so that they keep working.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh" --test
jobs=$(nproc)

build_and_test() {
    local dir=$1; shift
    cmake -S "$root" -B "$dir" -G Ninja "$@" >/dev/null
    cmake --build "$dir" -j "$jobs"
    (cd "$dir" && ctest --output-on-failure -j "$jobs" --timeout 300)
}

echo "== build and test (RelWithDebInfo)"
build_and_test "$root/build/test" -DCMAKE_BUILD_TYPE=RelWithDebInfo

echo "== build and test with AddressSanitizer and UndefinedBehaviorSanitizer"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
    build_and_test "$root/build/sanitize" -DCMAKE_BUILD_TYPE=Debug -DORVANTE_SANITIZE=ON \
    -DORVANTE_BENCH=OFF

if [ -x "$root/bench/smoke.sh" ]; then
    echo "== benchmark smoke run"
    bash "$root/bench/smoke.sh" "$root/build/test"
fi
