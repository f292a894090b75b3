# Ctrl-C (SIGINT) ends a run at once, even one that waits on a stalled
# input or output: the break message, the closing block, status 1, and
# with -K an input not yet read to its end stays.
. "$(dirname "$0")/lib.sh"
cd "$WORK"
: "${TARNOVAL_IO_FAIL_LIB:?TARNOVAL_IO_FAIL_LIB must name the I/O fault preload library}"
# The preload library comes ahead of a sanitizer runtime; let that be.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
: "${TARNOVAL_CONTACT_NAME:?} ${TARNOVAL_CONTACT_ADDRESS:?} ${TARNOVAL_CONTACT_TOWN:?} ${TARNOVAL_CONTACT_PHONE:?}"

banner=$'\nTarnoval version 5.0\nPLEASE WAIT........\n\n'
broken=$'Control-Break pressed.  Program aborting ...\n'
block=$'\nQuestions or suggestions regarding Tarnoval should be directed\nto the author\n'"$TARNOVAL_CONTACT_NAME"$'\n'"$TARNOVAL_CONTACT_ADDRESS"$'\n'"$TARNOVAL_CONTACT_TOWN"$'\n\n'"$TARNOVAL_CONTACT_PHONE"$'\n\n'
helpers=()
trap 'kill "${helpers[@]}" 2>/dev/null; cleanup' EXIT

# wait_until SECONDS COMMAND...: polls COMMAND every 50 ms; gives up the
# script when it is not true within SECONDS.
wait_until() {
    local limit=$(($1 * 20))
    shift
    while ! "$@"; do
        limit=$((limit - 1))
        [ "$limit" -gt 0 ] || give_up "never came: $*"
        sleep 0.05
    done
}
has_text() { [ "$(cat "$1" 2>/dev/null)" = "$2" ]; }
started() { grep -q 'PLEASE WAIT' "$1" 2>/dev/null; }
gone() { ! kill -0 "$1" 2>/dev/null; }

# stalled_writer FIFO TEXT: writes TEXT into FIFO, then holds it open silently.
stalled_writer() {
    ( printf '%s' "$2"; exec sleep 60 ) > "$1" &
    helpers+=($!)
}

# interrupt NAME PID COUNT: sends SIGINT COUNT times at once and
# collects the status; a run that ignores the break is killed after 10 s.
interrupt() {
    local name=$1 pid=$2 count=$3 i
    for ((i = 0; i < count; i++)); do kill -INT "$pid"; done
    if ! wait_until 5 gone "$pid"; then
        fail "$name: still running 10 s after the break"
        kill -KILL "$pid"
    fi
    reap "$pid" 20
    status=$?
    actual=$(cat "$name.out"; echo X)
}

# A script's background job starts with SIGINT ignored, and the program
# keeps what its caller ignored; these runs get the default that a job of
# an interactive shell has.
breakable=(env --default-signal=INT)

# slow_input: a regular file of 200 bytes whose every read takes 200 ms
# and gives one byte (the preload library), so that a break finds the
# pass in mid-file; the program run under "${slow_reads[@]}" (env execs it,
# so that its process id is the program's; SIGINT as a job of a shell has it).
printf '%s\n' "$(printf 'some text %.0s' $(seq 19))" > slow.txt
cp slow.txt slow.master
slow_reads=(env --default-signal=INT LD_PRELOAD="$TARNOVAL_IO_FAIL_LIB" TARNOVAL_TEST_SLOW_READ_NAME=slow.txt TARNOVAL_TEST_SLOW_READ_MS=200
            TARNOVAL_TEST_SLOW_READ_CHUNK=1 TARNOVAL_TEST_SLOW_READ_LOG="$WORK/slow.log")
# in_mid_file: the third read has begun.
in_mid_file() { grep -qx "read 3" slow.log 2>/dev/null; }

# --- a FIFO input that stalls after three bytes; two breaks at once ---
mkfifo in.fifo
stalled_writer in.fifo abc
"${breakable[@]}" "$TARNOVAL" -S -I in.fifo -O out.txt > stall.out 2> stall.err < /dev/null &
pid=$!
wait_until 5 has_text out.txt ABC
interrupt stall "$pid" 2
expect_eq "stalled input: status" 1 "$status"
expect_eq "stalled input: message once, then the block" "$banner$broken${block}X" "$actual"

# --- a regular input in mid-file: -K keeps it ---
rm -f slow.log
"${slow_reads[@]}" "$TARNOVAL" -S -K -I slow.txt -O out.txt > slow.out 2> slow.err < /dev/null &
pid=$!
wait_until 5 in_mid_file
interrupt slow "$pid" 1
expect_eq "regular input in mid-file: status" 1 "$status"
expect_eq "regular input in mid-file: message, then the block" "$banner$broken${block}X" "$actual"
check "regular input in mid-file: -K kept it" cmp -s slow.master slow.txt

# --- a FIFO input that nobody writes: the open itself waits ---
mkfifo lonely.fifo
"${breakable[@]}" "$TARNOVAL" -S -K -I lonely.fifo -O never.txt > open.out 2> open.err < /dev/null &
pid=$!
wait_until 5 started open.out
sleep 0.2  # into the open's wait
interrupt open "$pid" 1
expect_eq "waiting open: status" 1 "$status"
expect_eq "waiting open: message, then the block" "$banner$broken${block}X" "$actual"
check "waiting open: no output file made" test ! -e never.txt

# --- an output FIFO that nobody reads: the write waits ---
head -c 2000000 /dev/zero | tr '\0' 'q' > big.txt
mkfifo out.fifo
sleep 60 < out.fifo &
helpers+=($!)
"${breakable[@]}" "$TARNOVAL" -S -K -I big.txt -O out.fifo > write.out 2> write.err < /dev/null &
pid=$!
wait_until 5 started write.out
sleep 0.3
interrupt write "$pid" 1
expect_eq "stalled output: status" 1 "$status"
expect_eq "stalled output: message, then the block" "$banner$broken${block}X" "$actual"
check "stalled output: input kept" test "$(stat -c %s big.txt)" -eq 2000000

# --- a break at the first usage prompt ends the pages there ---
# Keys come from the terminal, where Ctrl-C is an ordinary key: the break
# is the signal.
rm -f usage.pid
term_start 80 25 "sh -c 'echo \$\$ > usage.pid; exec \"$TARNOVAL\"'"
if term_wait_for "Press any key to continue:" 10; then
    kill -INT "$(cat usage.pid)"
    if term_wait_for "[exit 1]" 10; then
        screen=$(term_screen -S -)
        expect_eq "break at the first usage prompt: one prompt shown" 1 "$(grep -c 'Press any key to continue:' <<<"$screen")"
        check "break at the first usage prompt: no second page" bash -c '! grep -q Introduction <<<"$1"' _ "$screen"
        check "break at the first usage prompt: message" grep -qxF "${broken%$'\n'}" <<<"$screen"
        expect_terminal_back "break at the first usage prompt"
    fi
fi
term_stop

# --- Ctrl-C on a terminal, display on, a regular input in mid-file ---
rm -f out.txt slow.log
term_start 80 25 "LD_PRELOAD='$TARNOVAL_IO_FAIL_LIB' TARNOVAL_TEST_SLOW_READ_NAME=slow.txt TARNOVAL_TEST_SLOW_READ_MS=200 \
TARNOVAL_TEST_SLOW_READ_CHUNK=1 TARNOVAL_TEST_SLOW_READ_LOG='$WORK/slow.log' '$TARNOVAL' -K -I slow.txt -O out.txt"
wait_until 5 in_mid_file
term_keys C-c
if term_wait_for "[exit 1]" 10; then
    check "Ctrl-C: message on the screen" term_wait_for "Control-Break pressed.  Program aborting ..." 1
    check "Ctrl-C: closing block on the screen" term_wait_for "to the author" 1
    expect_terminal_back "Ctrl-C"
    check "Ctrl-C: -K kept the input" cmp -s slow.master slow.txt
fi
term_stop

finish
