#!/usr/bin/env bash
# The real program side by side with less in a pseudo-terminal:
#  - a 1 KiB and a large CR LF file: the first screen, End (the last line
#    shown), and the CPU spent idle afterwards (ORVANTE shows the file
#    through its manual entry: the file is named ORVA4.DOC in a folder of
#    its own);
#  - a search typed ahead in the large file not yet indexed, for a word
#    about 100 lines before its end, in CR LF and LF form, beside
#    LC_ALL=C grep -ci through a pipe and rg -c -i on the file (skipped,
#    saying so, where ripgrep is not installed);
#  - keys typed one after the other, each as soon as the screen that
#    answered the one before has arrived (Down, Up, End, Home on a file of
#    numbered lines), beside less;
#  - text through a pipe (cat FILE | ...), End while it arrives, beside
#    cat FILE | wc -l and cat FILE | less; the same text compressed with
#    gzip, zstd and xz, End on the file beside the format's decoder piped
#    into wc -l and less through lesspipe where it is installed; and the
#    peak memory after End on a long generated stream (STREAM_BYTES,
#    10 GiB);
#  - files whose first line is 100 MB and 1 GB long (words, with tabs, with
#    0s, with tabs, 0s and Ctrl-Zs): the first screen, the rest of the page
#    once the line's end is found, then End, Home, PgDn, PgUp, Down and Up;
#    and the first key (Down) right after opening a file whose line 41 is
#    the long one;
#  - a quiet log followed (orvante -f, less +F, tail -f): the CPU spent
#    over two seconds of waiting for its next line.
#
#   pager_compare.sh PAGER_BENCH_PY BUILD_DIR [BYTES [LONG_BYTES...]]
#
# PAGER_BENCH_PY is the pager benchmark driver (pager_bench.py); BYTES is
# the size of the large file (default 1 GiB), LONG_BYTES the lengths of the
# long lines (default 100000000 1000000000). RUNS (default 5) runs of each;
# the driver reports each step's median. CASES limits the cases run to some
# of: basic keys search long stream follow.
set -euo pipefail
usage="usage: pager_compare.sh PAGER_BENCH_PY BUILD_DIR [BYTES [LONG_BYTES...]]"
driver=${1:?$usage}
build=$(cd "${2:?$usage}" && pwd)
bytes=${3:-1073741824}
shift $(($# < 3 ? $# : 3))
long_sizes=("${@:-100000000 1000000000}")
read -r -a long_sizes <<<"${long_sizes[*]}"
runs=${RUNS:-5}
cases=${CASES:-basic keys search long stream follow}
timeout=${STEP_TIMEOUT:-120}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The first 30 characters of line N of a file as a window shows them.
shown() { sed -n "$2{p;q}" "$1" | tr -d '\r' | tr '\0\032' '  ' | expand | cut -c1-30; }

pager() {  # NAME FILE SCRIPT-LINES... -- COMMAND...
    local name=$1 file=$2
    shift 2
    local script=()
    while [ "$1" != -- ]; do script+=(-e "$1"); shift; done
    shift
    python3 "$driver" -r "$runs" --timeout "$timeout" --prewarm "$file" --cwd "$(dirname "$file")" \
        --name "$name" "${script[@]}" -- "$@"
}

# The same through /bin/sh -c COMMAND (a pipeline), and with one more
# variable in the program's environment.
pager_sh() {  # NAME FILE SCRIPT-LINES... -- COMMAND
    local name=$1 file=$2
    shift 2
    local script=()
    while [ "$1" != -- ]; do script+=(-e "$1"); shift; done
    shift
    python3 "$driver" -r "$runs" --timeout "$timeout" --prewarm "$file" --cwd "$(dirname "$file")" \
        --name "$name" --shell "${script[@]}" -- "$1"
}
pager_env() {  # VARIABLE=VALUE NAME FILE SCRIPT-LINES... -- COMMAND...
    local variable=$1 name=$2 file=$3
    shift 3
    local script=()
    while [ "$1" != -- ]; do script+=(-e "$1"); shift; done
    shift
    python3 "$driver" -r "$runs" --timeout "$timeout" --prewarm "$file" --cwd "$(dirname "$file")" \
        --name "$name" --env "$variable" "${script[@]}" -- "$@"
}

if [[ " $cases " == *" basic "* ]]; then
    mkdir -p "$work/small" "$work/big"
    "$build/bench/make_test_file" bytes 1024 "$work/small/ORVA4.DOC" >/dev/null
    "$build/bench/make_test_file" bytes "$bytes" "$work/big/ORVA4.DOC" >/dev/null
    for size in small big; do
        file="$work/$size/ORVA4.DOC"
        first=$(shown "$file" 1)
        last=$(tail -n 1 "$file" | tr -d '\r' | expand | cut -c1-30)
        [ -n "${last// /}" ] || last=$(tail -n 2 "$file" | head -n 1 | tr -d '\r' | expand | cut -c1-30)
        echo "== $size file ($(stat -c %s "$file") bytes), wc -l:"
        /usr/bin/time -f "wc -l %e s" wc -l "$file"
        pager "orvante $size" "$file" \
            'step splash wait "Please Wait"' \
            'send <Enter>' 'step menu wait "ORVANTE(c) MENU"' \
            "step first send <End><Enter> wait@4-21 '$first'" \
            "step end send <End> wait@4-21 '$last'" \
            'step idle idle 2000' \
            'send <Esc>' -- "$build/orvante"
        pager "less $size" "$file" \
            "step first wait@1-24 '$first'" \
            "step end send G wait@1-24 '$last'" \
            'step idle idle 2000' \
            'send q' -- less -n "$file"
    done
    rm -rf "$work/small" "$work/big"
fi

if [[ " $cases " == *" keys "* ]]; then
    # Each key is sent the moment the screen shows the answer to the one
    # before (settle 0): what a user holding a key, or typing quickly, sees.
    mkdir -p "$work/keys"
    file="$work/keys/KEYS.TXT"
    seq -f 'line %06g of the key test' 1 5000 >"$file"
    line() { printf "'line %06d'" "$1"; }
    orvante_keys=("step first wait@4 $(line 1)")
    less_keys=("step first wait@1 $(line 1)")
    for n in 2 3 4 5 6 7 8 9; do
        orvante_keys+=("step down$n send <Down> wait@4 $(line "$n") settle 0")
        less_keys+=("step down$n send j wait@1 $(line "$n") settle 0")
    done
    for n in 8 7 6 5 4 3 2 1; do
        orvante_keys+=("step up$n send <Up> wait@4 $(line "$n") settle 0")
        less_keys+=("step up$n send k wait@1 $(line "$n") settle 0")
    done
    orvante_keys+=("step end send <End> wait@4-21 $(line 5000) settle 0"
        "step home send <Home> wait@4 $(line 1) settle 0")
    less_keys+=("step end send G wait@1-24 $(line 5000) settle 0"
        "step home send g wait@1 $(line 1) settle 0")
    echo "== keys, each sent as soon as the answer to the one before has arrived"
    pager "orvante keys" "$file" "${orvante_keys[@]}" 'send <Esc>' -- "$build/orvante" "$file"
    pager "less keys" "$file" "${less_keys[@]}" 'send q' -- less -n "$file"
    rm -rf "$work/keys"
fi

if [[ " $cases " == *" search "* ]]; then
    word=TrailingNeedle
    for form in crlf lf; do
        mkdir -p "$work/search"
        file="$work/search/BIG.TXT"
        # By lines, so that the word is about 100 lines before the end.
        "$build/bench/make_test_file" lines $((bytes / 62 + 1)) "$file" \
            $([ $form = lf ] && echo lf) >/dev/null
        echo "== search typed ahead, $form file ($(stat -c %s "$file") bytes), grep through a pipe, rg on the file:"
        cat "$file" >/dev/null
        for _ in 1 2 3; do
            /usr/bin/time -f "LC_ALL=C grep -ci %e s" sh -c "LC_ALL=C grep -ci $word < '$file'" >/dev/null
        done
        if command -v rg >/dev/null; then
            for _ in 1 2 3; do
                /usr/bin/time -f "rg -c -i %e s" rg -c -i "$word" "$file" >/dev/null
            done
        else
            echo "rg (ripgrep) is not installed: no rg -c -i to set the search beside"
        fi
        # Typed as soon as the first screen is there (before, the terminal
        # would echo it); the match shows on the window's second row, and
        # on less's first.
        first=$(shown "$file" 1)
        pager "orvante search $form" "$file" \
            "step first wait@4 '$first'" \
            "step search send <F3>$word<Enter> wait@5 $word gone 'Enter Search Text'" \
            'send <Esc>' -- "$build/orvante" "$file"
        pager "less search $form" "$file" \
            "step first wait@1 '$first'" \
            "step search send /$word<Enter> wait@1 $word" \
            'send q' -- less -n "$file"
        rm -rf "$work/search"
    done
fi

if [[ " $cases " == *" long "* ]]; then
    for size in "${long_sizes[@]}"; do
        for kind in plain tabs zeros ctrlzs; do
            mkdir -p "$work/long"
            file="$work/long/LONG.TXT"
            "$build/bench/make_test_file" long "$size" "$file" "$kind" >/dev/null
            l1=$(head -c 30 "$file" | tr '\0\t\032' '   ')
            l2=$(shown "$file" 2)
            l19=$(shown "$file" 19)
            l101=$(shown "$file" 101)
            echo "== a first line of $size bytes, $kind"
            pager "orvante long $size $kind" "$file" \
                "step first wait@4 '$l1'" \
                "step page cont wait@5 '$l2'" \
                "step end send <End> wait@21 '$l101'" \
                "step home send <Home> wait@4 '$l1'" \
                "step pgdn send <PgDn> wait@4 '$l19'" \
                "step pgup send <PgUp> wait@4 '$l1'" \
                "step down send <Down> wait@4 '$l2'" \
                "step up send <Up> wait@4 '$l1'" \
                'send <Esc>' -- "$build/orvante" "$file"
            pager "less long $size $kind" "$file" \
                "step first wait@1 '$l1'" \
                "step end send G wait@1-24 '$l101'" \
                "step home send g wait@1 '$l1'" \
                'send q' -- less -n "$file"
            rm -rf "$work/long"
        done
        mkdir -p "$work/long"
        file="$work/long/LONG41.TXT"
        "$build/bench/make_test_file" long "$size" "$file" ctrlzs before=40 >/dev/null
        l1=$(shown "$file" 1)
        l2=$(shown "$file" 2)
        echo "== line 41 of $size bytes, tabs, 0s and Ctrl-Zs: the first key"
        pager "orvante first key $size" "$file" \
            "step first wait@4 '$l1'" \
            "step down send <Down> wait@4 '$l2'" \
            'send <Esc>' -- "$build/orvante" "$file"
        pager "less first key $size" "$file" \
            "step first wait@1 '$l1'" \
            'step down send j quiet 50' \
            'send q' -- less -n "$file"
        rm -rf "$work/long"
    done
fi

if [[ " $cases " == *" stream "* ]]; then
    # Text through a pipe, and compressed files, beside less and the
    # formats' own decoders piped into wc -l.
    mkdir -p "$work/stream"
    file="$work/stream/BIG.TXT"
    "$build/bench/make_test_file" bytes "$bytes" "$file" >/dev/null
    first=$(shown "$file" 1)
    last=$(tail -n 1 "$file" | tr -d '\r' | expand | cut -c1-30)
    [ -n "${last// /}" ] || last=$(tail -n 2 "$file" | head -n 1 | tr -d '\r' | expand | cut -c1-30)
    echo "== a pipe of $(stat -c %s "$file") bytes, cat | wc -l:"
    for _ in 1 2 3; do
        /usr/bin/time -f "cat | wc -l %e s" sh -c "cat '$file' | wc -l" >/dev/null
    done
    pager_sh "orvante pipe" "$file" \
        "step first wait@4 '$first'" \
        "step end send <End> wait@4-21 '$last'" \
        'send <Esc>' -- "cat '$file' | '$build/orvante'"
    pager_sh "less pipe" "$file" \
        "step first wait@1 '$first'" \
        "step end send G wait@1-24 '$last'" \
        'send q' -- "cat '$file' | less -n"
    lessopen=""
    command -v lesspipe >/dev/null && lessopen="$(command -v lesspipe) %s"
    for form in "gz:gzip -1:zcat" "zst:zstd -q -T0 -3:zstd -dc" "xz:xz -T0 -1:xz -dc"; do
        IFS=: read -r ext make decode <<<"$form"
        command -v "${make%% *}" >/dev/null || { echo "== .$ext: ${make%% *} is not installed"; continue; }
        $make <"$file" >"$file.$ext"
        echo "== $(basename "$file").$ext ($(stat -c %s "$file.$ext") bytes), $decode | wc -l:"
        for _ in 1 2 3; do
            /usr/bin/time -f "$decode | wc -l %e s" sh -c "$decode '$file.$ext' | wc -l" >/dev/null
        done
        pager "orvante .$ext" "$file.$ext" \
            "step first wait@4 '$first'" \
            "step end send <End> wait@4-21 '$last'" \
            'send <Esc>' -- "$build/orvante" "$file.$ext"
        if [ -n "$lessopen" ]; then
            pager_env "LESSOPEN=| $lessopen" "less .$ext" "$file.$ext" \
                "step first wait@1 '$first'" \
                "step end send G wait@1-24 '$last'" \
                'send q' -- less -n "$file.$ext"
        fi
        rm -f "$file.$ext"
    done
    rm -rf "$work/stream"
    # Memory after End on a long stream (STREAM_BYTES, 10 GiB by default),
    # made by a generator as it is read (nothing of it on the disk but the
    # program's own copy): the same line over and over, then a last line of
    # its own. The driver's peak RSS of the end step, which ends when the
    # last line is shown, beside the generator piped into wc -l.
    big=${STREAM_BYTES:-10737418240}
    line='a line of the long generated stream, the same each time'
    generate="{ yes '$line' | head -c $big; echo 'the very last line'; }"
    echo "== memory after End on a generated stream of $big bytes, $(sh -c "$generate | wc -l") lines:"
    /usr/bin/time -f "generator | wc -l %e s" sh -c "$generate | wc -l" >/dev/null
    pager_sh "orvante long stream" /dev/null \
        "step first wait@4 'of the long generated stream'" \
        "step end send <End> wait@4-21 'the very last line' timeout 1800" \
        'send <Esc>' -- "$generate | '$build/orvante'"
fi

if [[ " $cases " == *" follow "* ]]; then
    # The price of following is the looks at the file while nothing comes.
    mkdir -p "$work/follow"
    file="$work/follow/APP.LOG"
    seq -f 'log line %06g' 1 1000 >"$file"
    last="'log line 001000'"
    echo "== a quiet log followed: the CPU over 2 s of waiting"
    pager "orvante -f" "$file" "step first wait@4-21 $last" 'step idle idle 2000' \
        'send <Esc>' -- "$build/orvante" -f "$file"
    pager "less +F" "$file" "step first wait@1-24 $last" 'step idle idle 2000' \
        'send <C-c>' 'send q' -- less +F "$file"
    pager "tail -f" "$file" "step first wait@1-24 $last" 'step idle idle 2000' \
        -- tail -f "$file"
    rm -rf "$work/follow"
fi
