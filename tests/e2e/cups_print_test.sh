#!/usr/bin/env bash
# A real print: a CUPS scheduler of our own on loopback with a cups-pdf queue
# as its default destination, the program in tmux selecting a file of three
# pages and sending it to the printer, the PDF that comes out counted with
# pdfinfo and the finished job's name asked of the scheduler; then a print
# ended halfway through its copy, which must leave no job in the queue.
# Usage: cups_print_test.sh PROGRAM
# Exits 77 (skipped) when CUPS, cups-pdf, pdfinfo or tmux are not installed.
set -euo pipefail

program=$(realpath "$1")
# Skipped, with the reason on a line of its own that the test command shows.
skip() {
    echo "SKIPPED: the real print through CUPS: $*"
    exit 77
}
for tool in cupsd lp lpstat lpadmin ipptool pdfinfo tmux; do
    command -v "$tool" >/dev/null || PATH=$PATH:/usr/sbin command -v "$tool" >/dev/null ||
        skip "$tool is not installed (packages cups, cups-client, cups-ipp-utils, printer-driver-cups-pdf, poppler-utils, tmux)"
done
PATH=$PATH:/usr/sbin
backend=/usr/lib/cups/backend/cups-pdf
ppd=$(ls /usr/share/ppd/cups-pdf/CUPS-PDF_noopt.ppd* 2>/dev/null | head -n 1 || true)
[ -x "$backend" ] && [ -n "$ppd" ] || skip "cups-pdf is not installed (package printer-driver-cups-pdf)"
[ "$(id -u)" -eq 0 ] || skip "the cups-pdf backend runs only under a scheduler started as root"

work=$(mktemp -d)
queue=orvante$$
# cups-pdf takes its output folder only from a file of its own per instance.
instance_conf=/etc/cups/cups-pdf-$queue.conf
session=orvante-cups-$$
cupsd_pid=
cleanup() {
    tmux -L "$session" kill-server 2>/dev/null || true
    if [ -n "$cupsd_pid" ]; then
        kill "$cupsd_pid" 2>/dev/null || true
        wait "$cupsd_pid" 2>/dev/null || true
    fi
    rm -f "$instance_conf"
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAILED: $*" >&2
    [ -f "$work/log/error_log" ] && tail -n 30 "$work/log/error_log" >&2
    [ -f "$work/screen.txt" ] && cat "$work/screen.txt" >&2
    exit 1
}

mkdir -p "$work"/{etc,spool,tmp,cache,run,log,out,docs,jobs}
chmod 0755 "$work" "$work/out"
chmod 1777 "$work/tmp"
cat >"$instance_conf" <<EOF
Out $work/out
AnonDirName $work/out
Spool $work/spool-pdf
Log $work/log
EOF

# A free port on loopback, tried until the scheduler listens on one.
start_cupsd() {
    local tries
    for tries in 1 2 3 4 5; do
        port=$((20000 + (RANDOM % 20000)))
        cat >"$work/etc/cupsd.conf" <<EOF
Listen 127.0.0.1:$port
LogLevel warn
Browsing No
WebInterface No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow from 127.0.0.1
</Location>
<Location /admin>
  Order allow,deny
  Allow from 127.0.0.1
</Location>
EOF
        cat >"$work/etc/cups-files.conf" <<EOF
ServerRoot $work/etc
RequestRoot $work/spool
TempDir $work/tmp
CacheDir $work/cache
StateDir $work/run
ErrorLog $work/log/error_log
AccessLog $work/log/access_log
PageLog $work/log/page_log
ServerBin /usr/lib/cups
DataDir /usr/share/cups
Sandboxing Relaxed
EOF
        cupsd -f -c "$work/etc/cupsd.conf" -s "$work/etc/cups-files.conf" &
        cupsd_pid=$!
        local i
        for i in $(seq 50); do
            if CUPS_SERVER=127.0.0.1:$port LC_ALL=C lpstat -r 2>/dev/null | grep -qx "scheduler is running"; then
                return 0
            fi
            kill -0 "$cupsd_pid" 2>/dev/null || break
            sleep 0.1
        done
        kill "$cupsd_pid" 2>/dev/null || true
        wait "$cupsd_pid" 2>/dev/null || true
        cupsd_pid=
    done
    return 1
}
start_cupsd || fail "cupsd did not start"
export CUPS_SERVER=127.0.0.1:$port
unset LPDEST PRINTER
lpadmin -p "$queue" -E -v "cups-pdf:/$queue" -P "$ppd" 2>/dev/null || fail "lpadmin could not add the queue"
lpadmin -d "$queue" || fail "lpadmin could not make the queue the default"

# Three pages: a form feed starts a new page. And an empty file, which lp
# would refuse: it is copied with no job at all.
printf 'ORVANTE print test, page one\r\n\fpage two\r\n\fpage three\r\n' >"$work/docs/PAGES.TXT"
: >"$work/docs/EMPTY.TXT"

source "$(dirname "${BASH_SOURCE[0]}")/tmux_pane.sh"

# The program's own TMPDIR, where its job files are made.
tmux_ new-session -d -s main -x 80 -y 25 \
    "cd '$work/docs' && env TERM=xterm-256color CUPS_SERVER=$CUPS_SERVER TMPDIR='$work/jobs' '$program'; sleep 30"
wait_for "ORVANTE(c) MENU" 15
select_file() {  # Down presses from the first name of the list
    keys Enter                              # Select File Name
    wait_for "[Enter To Accept Default]" 5
    keys Enter                              # the current directory
    wait_for "file(s) found" 5
    wait_for "EMPTY.TXT" 5
    local i
    for ((i = 0; i < $1; i++)); do keys Down; done
    keys Enter
    wait_for "ORVANTE(c) MENU" 5
}
start_print() {
    keys Home Down Down Enter               # Send File To Printer
    wait_for "Check To Make Sure That You Have" 5
    keys Space
}
print_file() {
    start_print
    wait_for "1 file(s) copied" 20
    screen | grep -qF "Printer Is Not Responding" && fail "the printer was reported not ready"
    screen | grep -qF "Abort, Retry, Fail?" && fail "the copy failed"
    keys Space
    wait_for "ORVANTE(c) MENU" 5
}

select_file 0                               # EMPTY.TXT, the first name
print_file
[ -z "$(lpstat -W all -o "$queue" 2>/dev/null)" ] || fail "the empty file made a job: $(lpstat -W all -o "$queue")"
select_file 1                               # PAGES.TXT
print_file

pdf=
for i in $(seq 300); do
    pdf=$(find "$work/out" -name '*.pdf' -size +0 2>/dev/null | head -n 1) || true
    # cups-pdf writes the file under its final name; wait until the job is done.
    if [ -n "$pdf" ] && [ -z "$(lpstat -o "$queue" 2>/dev/null)" ]; then break; fi
    sleep 0.1
done
[ -n "$pdf" ] || fail "no PDF came out of the cups-pdf queue"
pages=$(pdfinfo "$pdf" | awk '/^Pages:/ { print $2 }')
[ "$pages" = 3 ] || fail "the PDF has ${pages:-no} pages, not 3"
# The finished job carries the file's name, not lp's "(stdin)". Asked of each
# finished job by its number, as its owner: the scheduler shows a job's name
# to no one else, and a busy one leaves the name out of a list of finished
# jobs (Get-Jobs) while it has not loaded the job again.
cat >"$work/job-name.test" <<'EOF'
{
    NAME "The job's name"
    OPERATION Get-Job-Attributes
    GROUP operation-attributes-tag
    ATTR charset attributes-charset utf-8
    ATTR language attributes-natural-language en
    ATTR uri printer-uri $uri
    ATTR integer job-id $job
    ATTR name requesting-user-name $user
    ATTR keyword requested-attributes job-name
    STATUS successful-ok
    DISPLAY job-name
}
EOF
job_names() {  # the finished jobs' names, ? for one not told
    local job name names=
    for job in $(lpstat -W completed -o "$queue" 2>/dev/null | awk '{ print $1 }'); do
        name=$(ipptool -c -d job="${job##*-}" "ipp://$CUPS_SERVER/printers/$queue" \
            "$work/job-name.test" 2>/dev/null | tail -n +2)
        names="$names${names:+ }${name:-?}"
    done
    echo "$names"
}
# The scheduler may record the job as finished a moment after the queue is
# empty.
for i in $(seq 50); do
    names=$(job_names)
    [ -n "$names" ] && [[ "$names" != *"?"* ]] && break
    sleep 0.2
done
[ "$names" = PAGES.TXT ] || fail "the finished jobs are named: ${names:-nothing}"
echo "printed through CUPS: $(basename "$pdf"), $pages pages, job named $names"

# A print ended halfway through its copy: the program is stopped as soon as
# its job file shows (an open file in its TMPDIR), then ended by SIGTERM. lp
# must never have been started, so the queue has no job waiting for data.
head -c $((128 << 20)) /dev/zero | tr '\0' 'b' | fold -w 99 >"$work/docs/BIG.TXT"
big_size=$(stat -c %s "$work/docs/BIG.TXT")
select_file 0                               # BIG.TXT, now the first name
pane=$(tmux_ display-message -p -t main '#{pane_pid}')
orvante_pid=
for p in /proc/[0-9]*; do
    [ "$(awk '{ print $4 }' "$p/stat" 2>/dev/null)" = "$pane" ] && orvante_pid=${p#/proc/}
done
[ -n "$orvante_pid" ] || fail "the program's process was not found"
start_print
job_fd=
for i in $(seq 20000); do
    # (find fails on a descriptor closed while it looks: no job file yet.)
    job_fd=$(find "/proc/$orvante_pid/fd" -lname "$work/jobs/*" 2>/dev/null | head -n 1) || true
    [ -n "$job_fd" ] && break
done
kill -STOP "$orvante_pid"
[ -n "$job_fd" ] || fail "the program made no job file"
collected=$(stat -L -c %s "$job_fd" 2>/dev/null) || fail "the job file was closed before the program was stopped"
[ "$collected" -lt "$big_size" ] || fail "the copy was over before the program was stopped"
kill -TERM "$orvante_pid"
kill -CONT "$orvante_pid"
for i in $(seq 50); do
    kill -0 "$orvante_pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$orvante_pid" 2>/dev/null && fail "the program did not end on SIGTERM"
sleep 1
[ -z "$(lpstat -o "$queue" 2>/dev/null)" ] || fail "the stopped print left a job: $(lpstat -o "$queue")"
[ "$(lpstat -W all -o "$queue" 2>/dev/null | wc -l)" = 1 ] ||
    fail "the stopped print made a job: $(lpstat -W all -o "$queue")"
[ -z "$(ls -A "$work/jobs")" ] || fail "the job file was left behind"
echo "a print stopped after $collected of $big_size bytes left no job"
