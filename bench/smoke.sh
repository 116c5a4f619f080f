#!/usr/bin/env bash
# A quick run of every benchmark on small files, so that they keep working:
# seconds, not minutes. $1 is the build folder.
set -euo pipefail
build=${1:?usage: smoke.sh BUILD_DIR}
export ORVANTE_BENCH_BYTES=${ORVANTE_BENCH_BYTES:-2000000}

sample=$(mktemp)
trap 'rm -f "$sample"' EXIT
"$build/bench/make_test_file" lines 1000 "$sample" >/dev/null
found=0
for bench in "$build"/bench/*_bench; do
    [ -x "$bench" ] || continue
    found=1
    echo "-- $(basename "$bench")"
    "$bench" --benchmark_min_time=0.01
done
[ "$found" -eq 1 ] || { echo "no benchmarks in $build/bench" >&2; exit 1; }
