# Other signals during a run on a terminal: SIGTERM, SIGHUP and SIGQUIT give
# the terminal back and end the run by the same signal; SIGTSTP gives it
# back before stopping and SIGCONT takes the screen again.
. "$(dirname "$0")/lib.sh"
cd "$WORK"
helpers=()
trap 'kill "${helpers[@]}" 2>/dev/null; cleanup' EXIT

wait_for_file() {
    local waited=0
    while [ ! -s "$1" ]; do
        sleep 0.05
        waited=$((waited + 1))
        [ "$waited" -lt 200 ] || return 1
    done
}

# start_stalled_run: the program on the terminal, display on, reading a
# FIFO that stalls after a few bytes; its process id in $pid. Job control
# is on so that a stop signal really stops it.
start_stalled_run() {
    rm -f in.fifo out.txt tarnoval.pid
    mkfifo in.fifo
    ( printf 'some text'; exec sleep 60 ) > in.fifo &
    helpers+=($!)
    term_start 80 25 "bash -c 'set -m; ulimit -c 0; sh -c \"echo \\\$\\\$ > tarnoval.pid; exec \\\"$TARNOVAL\\\" -I in.fifo -O out.txt\"; echo \"[exit \$?]\"'"
    pid=""
    if wait_for_file tarnoval.pid && wait_for_file out.txt; then
        pid=$(cat tarnoval.pid)
        term_wait_for "100%" 5 >/dev/null
        return 0
    fi
    fail "the stalled run did not start"
    term_screen >&2
    return 1
}

for signal in TERM HUP QUIT; do
    if start_stalled_run; then
        expect_eq "SIG$signal: screen owned while running" 1 "$(term_flag alternate_on)"
        kill "-$signal" "$pid"
        code=$((128 + $(kill -l "$signal")))
        if term_wait_for "[exit $code]" 10; then
            expect_eq "SIG$signal: cursor visible" 1 "$(term_flag cursor_flag)"
            expect_eq "SIG$signal: main screen back" 0 "$(term_flag alternate_on)"
        fi
    fi
    term_stop
done

# Ctrl-Z and fg in an interactive shell, as a user does it.
rm -f in.fifo out.txt
mkfifo in.fifo
( printf 'some text'; exec sleep 60 ) > in.fifo &
helpers+=($!)
term_start 80 25 "PS1='$ ' bash --norc --noprofile -i"
sleep 0.3
term_keys "'$TARNOVAL' -I in.fifo -O out.txt" Enter
if wait_for_file out.txt && term_wait_for "100%" 5; then
    expect_eq "before Ctrl-Z: screen owned" 1 "$(term_flag alternate_on)"
    term_keys C-z
    if term_wait_for "Stopped" 5; then
        expect_eq "Ctrl-Z: main screen back while stopped" 0 "$(term_flag alternate_on)"
        expect_eq "Ctrl-Z: cursor visible while stopped" 1 "$(term_flag cursor_flag)"
        term_keys "fg" Enter
        sleep 0.5
        expect_eq "fg: screen taken again" 1 "$(term_flag alternate_on)"
        check "fg: progress screen redrawn" term_wait_for "Elapsed Time" 5
        term_keys C-c
        # The status of the job that fg resumed.
        term_wait_for "Control-Break pressed" 10 && sleep 0.3
        term_keys 'echo "[status $?]"' Enter
        if term_wait_for "[status 1]" 10; then
            check "Ctrl-C after fg: break message" term_wait_for "Control-Break pressed.  Program aborting ..." 1
            expect_eq "Ctrl-C after fg: cursor visible" 1 "$(term_flag cursor_flag)"
            expect_eq "Ctrl-C after fg: main screen back" 0 "$(term_flag alternate_on)"
        fi
    fi
else
    fail "interactive run did not start"
    term_screen >&2
fi
term_stop

finish
