# The program's pane in tmux, for the tests written in shell. Source it with
# $session (the name of a tmux server of the test's own, its window "main"),
# $work (a scratch folder, where the last screen read is kept for fail to
# show) and a function fail set.
tmux_() { tmux -L "$session" -f /dev/null "$@"; }
screen() { tmux_ capture-pane -p -t main >"$work/screen.txt" 2>/dev/null && cat "$work/screen.txt"; }
wait_for() {  # text, seconds
    local i
    for i in $(seq $(($2 * 10))); do
        screen | grep -qF -- "$1" && return 0
        sleep 0.1
    done
    fail "the screen never showed: $1"
}
keys() { tmux_ send-keys -t main "$@"; }
