# Signals during a run on a terminal: every signal whose default action
# ends the process gives the terminal back (main screen, cursor, modes) and
# ends the run by that same signal, keeping the input; SIGINT is the break
# and ends it with status 1. SIGTSTP gives the terminal back before
# stopping and SIGCONT takes the screen again.
. "$(dirname "$0")/lib.sh"
cd "$WORK"
: "${TARNOVAL_IO_FAIL_LIB:?TARNOVAL_IO_FAIL_LIB must name the I/O fault preload library}"
helpers=()
trap 'kill "${helpers[@]}" 2>/dev/null; cleanup' EXIT

# The pane's script: job control on so that a stop signal really stops the
# program; the terminal's modes before and after. The input is a regular
# file whose every read takes 100 ms and gives one byte (the preload
# library), so that -K would delete it had the run gone on to its end. A
# sanitizer's own fault handlers are kept out, so that the default action
# shows; the preload library comes ahead of its runtime.
printf '%s\n' "$(printf 'some text %.0s' $(seq 19))" > master.txt
cat > stalled_run.sh <<'SCRIPT'
set -m
ulimit -c 0
stty -g > modes.before
LD_PRELOAD="$TARNOVAL_IO_FAIL_LIB" TARNOVAL_TEST_SLOW_READ_NAME=in.txt TARNOVAL_TEST_SLOW_READ_MS=100 \
TARNOVAL_TEST_SLOW_READ_CHUNK=1 TARNOVAL_TEST_SLOW_READ_LOG=reads.log \
ASAN_OPTIONS=handle_segv=0:handle_sigbus=0:handle_sigfpe=0:verify_asan_link_order=0 \
    sh -c 'echo $$ > tarnoval.pid; exec "$0" -K -I in.txt -O out.txt' "$TARNOVAL"
echo "[exit $?]"
stty -g > modes.after
SCRIPT

# start_stalled_run: the program on the terminal, display on, in mid-file
# of its slow input; its process id in $pid.
start_stalled_run() {
    rm -f in.txt out.txt tarnoval.pid modes.before modes.after reads.log
    cp master.txt in.txt
    term_start 80 25 "TARNOVAL='$TARNOVAL' TARNOVAL_IO_FAIL_LIB='$TARNOVAL_IO_FAIL_LIB' bash stalled_run.sh"
    wait_for_file tarnoval.pid
    pid=$(cat tarnoval.pid)
    term_wait_for "Elapsed Time" 5
    poll_until 5 read_begun reads.log 2 || give_up "the slow run never came to its second read"
}

# SIGPIPE and SIGXFSZ are ignored by the program; SIGKILL cannot be caught.
for signal in HUP INT QUIT ILL TRAP ABRT BUS FPE USR1 SEGV USR2 ALRM TERM STKFLT \
    XCPU VTALRM PROF IO PWR SYS RTMIN RTMIN+1 RTMAX; do
    start_stalled_run
    expect_eq "SIG$signal: screen owned while running" 1 "$(term_flag alternate_on)"
    expect_eq "SIG$signal: cursor hidden while running" 0 "$(term_flag cursor_flag)"
    kill "-$signal" "$pid"
    code=$((128 + $(kill -l "$signal")))
    [ "$signal" = INT ] && code=1
    if term_wait_for "[exit $code]" 10; then
        expect_terminal_back "SIG$signal"
        wait_for_file modes.after
        check "SIG$signal: terminal modes as found" cmp -s modes.before modes.after
        check "SIG$signal: -K kept the input" cmp -s master.txt in.txt
    fi
    term_stop
done

# Ctrl-Z and fg in an interactive shell, as a user does it.
rm -f in.fifo out.txt
mkfifo in.fifo
( printf 'some text'; exec sleep 60 ) > in.fifo &
helpers+=($!)
term_start 80 25 "PS1='$ ' bash --norc --noprofile -i"
term_wait_for '$' 5
term_keys "'$TARNOVAL' -I in.fifo -O out.txt" Enter
if wait_for_file out.txt && term_wait_for "100%" 5; then
    expect_eq "before Ctrl-Z: screen owned" 1 "$(term_flag alternate_on)"
    term_keys C-z
    if term_wait_for "Stopped" 5; then
        expect_terminal_back "Ctrl-Z, while stopped"
        term_keys "fg" Enter
        check "fg: screen taken again" term_wait_flag alternate_on 1 5
        check "fg: progress screen redrawn" term_wait_for "Elapsed Time" 5
        term_keys C-c
        # The status of the job that fg resumed.
        term_wait_for "Control-Break pressed" 10 && sleep 0.3
        term_keys 'echo "[status $?]"' Enter
        if term_wait_for "[status 1]" 10; then
            check "Ctrl-C after fg: break message" term_wait_for "Control-Break pressed.  Program aborting ..." 1
            expect_terminal_back "Ctrl-C after fg"
        fi
    fi
else
    fail "interactive run did not start"
    term_screen >&2
fi
term_stop

finish
