#!/usr/bin/env bash
# The real program side by side with less in a pseudo-terminal, on a 1 KiB
# and a large CR LF file: the first screen, End (the last line shown), and
# the CPU spent idle afterwards. ORVANTE shows the file through its manual
# entry: the file is named ORVA4.DOC in a folder of its own.
#
#   pager_compare.sh PAGER_BENCH_PY BUILD_DIR [BYTES]
#
# PAGER_BENCH_PY is the pager benchmark driver (pager_bench.py); BYTES is
# the size of the large file (default 1 GiB).
set -euo pipefail
driver=${1:?usage: pager_compare.sh PAGER_BENCH_PY BUILD_DIR [BYTES]}
build=$(cd "${2:?usage: pager_compare.sh PAGER_BENCH_PY BUILD_DIR [BYTES]}" && pwd)
bytes=${3:-1073741824}
runs=${RUNS:-3}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/small" "$work/big"
"$build/bench/make_test_file" bytes 1024 "$work/small/ORVA4.DOC" >/dev/null
"$build/bench/make_test_file" bytes "$bytes" "$work/big/ORVA4.DOC" >/dev/null

for size in small big; do
    file="$work/$size/ORVA4.DOC"
    first=$(head -n 1 "$file" | tr -d '\r' | expand | cut -c1-30)
    last=$(tail -n 1 "$file" | tr -d '\r' | expand | cut -c1-30)
    [ -n "${last// /}" ] || last=$(tail -n 2 "$file" | head -n 1 | tr -d '\r' | expand | cut -c1-30)
    echo "== $size file ($(stat -c %s "$file") bytes), wc -l:"
    /usr/bin/time -f "wc -l %e s" wc -l "$file"

    python3 "$driver" -r "$runs" --timeout "${STEP_TIMEOUT:-120}" --prewarm "$file" --cwd "$work/$size" --name "orvante $size" \
        -e 'step splash wait "Please Wait"' \
        -e 'send <Enter>' -e 'step menu wait "ORVANTE(c) MENU"' \
        -e "step first send <End><Enter> wait@4-21 '$first'" \
        -e "step end send <End> wait@4-21 '$last'" \
        -e 'step idle idle 2000' \
        -e 'send <Esc>' -- "$build/orvante"

    python3 "$driver" -r "$runs" --timeout "${STEP_TIMEOUT:-120}" --prewarm "$file" --cwd "$work/$size" --name "less $size" \
        -e "step first wait@1-24 '$first'" \
        -e "step end send G wait@1-24 '$last'" \
        -e 'step idle idle 2000' \
        -e 'send q' -- less -n "$file"
done
