#!/usr/bin/env bash
# The whole test command (CI runs it): ORVANTE built and every test run as
# users build it, and again with AddressSanitizer and
# UndefinedBehaviorSanitizer; the platform's and the viewer's tests, where
# the side processors run, with ThreadSanitizer; the release built with g++
# and clang++, warnings as errors, then installed, run and packaged; the
# layout of the changed sources checked; each benchmark run once, briefly.
#
# Each part's whole output goes to a log of its own under build/test-logs.
# While it runs the command prints one line a part (its name, what passed
# and failed, its time) and a failing part's failing output in full; at the
# end the tests that skipped and why, and last one line:
# "N passed, M failed" (", K skipped" when some skipped). A part that runs
# no test suite counts as one check. The exit status is 0 only when nothing
# failed.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
logs=$root/build/test-logs
jobs=${ORVANTE_JOBS:-$(nproc)}  # builds and tests side by side
rm -rf "$logs"
mkdir -p "$logs"

passed=0 failed=0 skipped=0
reasons=$logs/skipped.txt
: >"$reasons"
started=$SECONDS

# A log's name: the part's name in lower case, words joined by dashes.
log_of() {
    local name
    name=$(tr 'A-Z' 'a-z' <<<"$1" | tr -cs 'a-z0-9' '-')
    echo "$logs/${name%-}.log"
}

# A part's line: its name as it begins; its counts and time as it ends,
# which are added to the whole.
begin_part() {
    printf '%-50s ' "$1"
    part_began=$SECONDS
}
end_part() {  # passed failed skipped [what failed]
    passed=$((passed + $1)) failed=$((failed + $2)) skipped=$((skipped + $3))
    local counts="$1 passed, $2 failed"
    [ "$3" -gt 0 ] && counts+=", $3 skipped"
    [ -n "${4:-}" ] && counts+=" ($4)"
    printf '%-36s %4ds\n' "$counts" $((SECONDS - part_began))
}

show_failure() {  # name, then the failing output on standard input
    echo "---- $1 failed:"
    cat
    echo "---- end of $1"
}

# A part that is one check: a command that passes or fails.
check() {  # name command...
    local name=$1 log
    shift
    log=$(log_of "$name")
    begin_part "$name"
    if "$@" >"$log" 2>&1; then
        end_part 1 0 0
    else
        end_part 0 1 0
        show_failure "$name" <"$log"
    fi
}

# ctest's own log of one run: each failing test's block (its command and
# output), and the tests that skipped with GoogleTest's or a script's reason.
failing_blocks() {
    awk '/^[0-9]+\/[0-9]+ Testing: / { block = ""; keep = 0 }
         { block = block $0 "\n" }
         /^Test Failed\./ { keep = 1 }
         /^"[^"]*" time elapsed: / { if (keep) printf "%s\n", block; block = "" }' "$1"
}
skip_reasons() {
    awk '/^SKIPPED: / { print substr($0, 10); next }
         /: Skipped$/ { getline why; next }
         /^\[  SKIPPED \] [^ ]+ \(/ { print $4 ": " why }' "$1"
}

# A part that builds a configuration and runs its tests with ctest: each
# test counts. A build that fails is one failed check.
build_and_test() {  # name build-dir cmake-arguments...
    local name=$1 dir=$2 log junit
    shift 2
    log=$(log_of "$name")
    junit=${log%.log}.xml
    begin_part "$name"
    if ! { cmake -S "$root" -B "$dir" -G Ninja "$@" && cmake --build "$dir" -j "$jobs"; } \
        >"$log" 2>&1; then
        end_part 0 1 0 "the build"
        grep -v '^\[[0-9]*/[0-9]*\] ' "$log" | show_failure "$name"
        return
    fi
    (cd "$dir" && ctest --output-on-failure -j "$jobs" --timeout 300 --output-junit "$junit") \
        >>"$log" 2>&1
    local status=$? tests=0 failures=0 skips=0
    if [ -f "$junit" ]; then
        local header
        header=$(sed -n '/<testsuite /,/>/p' "$junit")
        tests=$(sed -n 's/.*\btests="\([0-9]*\)".*/\1/p' <<<"$header")
        failures=$(sed -n 's/.*\bfailures="\([0-9]*\)".*/\1/p' <<<"$header")
        skips=$(sed -n 's/.*\bskipped="\([0-9]*\)".*/\1/p' <<<"$header")
    fi
    # ctest failing with no failed test (no tests found, a crash of its
    # own) still fails the part.
    if [ "$status" -ne 0 ] && [ "${failures:-0}" -eq 0 ]; then failures=1; fi
    end_part $((${tests:-0} - ${failures:-0} - ${skips:-0})) "${failures:-0}" "${skips:-0}"
    local last=$dir/Testing/Temporary/LastTest.log
    if [ "$status" -ne 0 ]; then
        {
            sed -n '/^The following tests FAILED:/,$p' "$log"
            [ -f "$last" ] && failing_blocks "$last"
        } | show_failure "$name"
    fi
    [ -f "$last" ] && skip_reasons "$last" | awk '!seen[$0]++' | sed "s|^|  $name: |" >>"$reasons"
}

release_build() {  # build-dir compiler
    CXX=$2 cmake -S "$root" -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DORVANTE_TESTS=OFF -DORVANTE_BENCH=OFF -DORVANTE_WARNINGS_AS_ERRORS=ON &&
        cmake --build "$1" -j "$jobs"
}

# The benchmarks once each, briefly; a benchmark that reports an error
# fails the check.
benchmark_smoke() {
    local out
    out=$(bash "$root/bench/smoke.sh" "$root/build/test" 2>&1)
    local status=$?
    printf '%s\n' "$out"
    [ "$status" -eq 0 ] && ! grep -q 'ERROR OCCURRED' <<<"$out"
}

check "test dependencies" bash "$root/scripts/install-deps.sh" --test

build_and_test "tests (RelWithDebInfo)" "$root/build/test" -DCMAKE_BUILD_TYPE=RelWithDebInfo

ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
    build_and_test "tests with ASan and UBSan" "$root/build/sanitize" -DCMAKE_BUILD_TYPE=Debug \
    -DORVANTE_SANITIZE=ON -DORVANTE_BENCH=OFF

TSAN_OPTIONS=second_deadlock_stack=1 \
    build_and_test "platform and viewer tests with TSan" "$root/build/thread-sanitize" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVANTE_THREAD_SANITIZER=ON -DORVANTE_BENCH=OFF \
    "-DORVANTE_TEST_SUITES=platform;viewer"

check "release build, g++, warnings as errors" release_build "$root/build/release-gcc" g++
check "release build, clang++, warnings as errors" release_build "$root/build/release-clang" clang++

check "installation, manual page, Debian package" \
    bash "$root/tests/install/install_test.sh" "$root/build/release-gcc"

check "layout of the changed sources (clang-format)" bash "$root/scripts/check-format.sh"

check "benchmark smoke run" benchmark_smoke

if [ -s "$reasons" ]; then
    echo "Skipped, and why:"
    cat "$reasons"
fi
echo "Logs: build/test-logs/ (one a part); whole run $((SECONDS - started))s"
summary="$passed passed, $failed failed"
[ "$skipped" -gt 0 ] && summary+=", $skipped skipped"
echo "$summary"
[ "$failed" -eq 0 ]
