# Faults injected into the real binary: closed standard streams, a reader
# of standard output or of the output pipe that goes away, and a read or a
# write that fails in mid-file (a preload library), through a pipe and on
# a terminal. Each run must end by itself, never by a signal of its own,
# with the right status, the input kept unless the copy is whole, and an
# output file that holds exactly the converted bytes that were written.
. "$(dirname "$0")/lib.sh"
cd "$WORK"
: "${TARNOVAL_IO_FAIL_LIB:?TARNOVAL_IO_FAIL_LIB must name the read/write failure preload library}"
: "${TARNOVAL_CLOCK_FAIL_LIB:?TARNOVAL_CLOCK_FAIL_LIB must name the clock preload library}"
# The preload library comes ahead of a sanitizer runtime; let that be.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
helpers=()
trap 'kill "${helpers[@]}" 2>/dev/null; cleanup' EXIT

{ for i in $(seq 1 3000); do printf 'line %d of the quick brown fox\r\n' "$i"; done
  head -c 900000 /dev/urandom; } > master.bin
LC_ALL=C tr a-z A-Z < master.bin > expected.bin
size=$(stat -c %s master.bin)

# ended_by_itself WHAT STATUS: no hang (timeout's 124) and no death by a signal.
ended_by_itself() {
    checks=$((checks + 1))
    if [ "$2" -eq 124 ]; then fail "$1: hung"; elif [ "$2" -ge 128 ]; then fail "$1: killed by signal $(($2 - 128))"; fi
}

# whole_copy WHAT: out.bin is the converted input, nothing more, nothing less.
whole_copy() { check "$1: output holds exactly the converted bytes" cmp -s expected.bin out.bin; }

# converted_prefix WHAT LENGTH: out.bin is the first LENGTH converted bytes.
converted_prefix() {
    expect_eq "$1: output length" "$2" "$(stat -c %s out.bin)"
    check "$1: output is the converted start of the input" cmp -s out.bin <(head -c "$2" expected.bin)
}

# --- 1. closed standard streams ---
# The copy is the product: it is made whole, and -K decides on it as ever.
# The program's own text that cannot be written (standard output closed or
# full) makes the status 1, with the reason on standard error where that
# can be written; a report lost on a closed standard error does not. A
# descriptor closed by the caller is guarded at start, so the files opened
# later can never take descriptors 0 to 2 and receive our messages; with 0
# and 1 closed the input and the output would otherwise be descriptors 0
# and 1, and the summary (or, display on, the screen's transcript) would
# land in the output file.
#   what | redirections | status | standard error's reason line
streams=("closed stdout|>&-|1|tarnoval: standard output: Bad file descriptor" "closed stderr|2>&-|0|"
         "closed stdout and stderr|>&- 2>&-|1|" "all three closed|<&- >&- 2>&-|1|"
         "closed stdin and stdout|<&- >&-|1|tarnoval: standard output: Bad file descriptor"
         "stdout on a full device|>/dev/full|1|tarnoval: standard output: No space left on device")
for entry in "${streams[@]}"; do
    IFS='|' read -r what redirections expected_status reason <<< "$entry"
    for mode in -S ""; do
        cp master.bin in.bin
        rm -f out.bin
        # -x: a rejected option, whose report goes to standard error.
        eval "bounded 10 \"\$TARNOVAL\" $mode -x -K -I in.bin -O out.bin > streams.out 2> streams.err $redirections"
        status=$?
        ended_by_itself "$what ($mode)" "$status"
        expect_eq "$what ($mode): status" "$expected_status" "$status"
        whole_copy "$what ($mode)"
        check "$what ($mode): input deleted after the whole copy" test ! -e in.bin
        [ -z "$reason" ] || check "$what ($mode): the text's failure told" grep -qxF "$reason" streams.err
    done
done
# The usage pages, all the text a run without arguments makes.
bounded 10 "$TARNOVAL" > /dev/full 2> pages.err < /dev/null
expect_eq "usage pages > /dev/full: status" 1 "$?"
expect_eq "usage pages > /dev/full: the reason" "tarnoval: standard output: No space left on device" "$(cat pages.err)"
# The messages written while both files are open: an unavailable clock in
# mid-pass (display on: the screen's transcript on standard output, then the
# abnormal end's line on standard error) and a break on a stalled input.
for redirections in "<&- >&-" "<&- 2>&-"; do
    rm -f out.bin
    eval "TARNOVAL_TEST_CLOCK_FAIL_FROM=5 LD_PRELOAD=\"\$TARNOVAL_CLOCK_FAIL_LIB\" \
        bounded 10 \"\$TARNOVAL\" -I master.bin -O out.bin > clock.out 2> clock.err $redirections"
    status=$?
    what="clock gone in mid-pass, $redirections"
    ended_by_itself "$what" "$status"
    expect_eq "$what: status" 3 "$status"
    check "$what: output holds converted bytes only" cmp -s out.bin <(head -c "$(stat -c %s out.bin)" expected.bin)
done
rm -f out.bin in.fifo
mkfifo in.fifo
( printf 'abc'; exec sleep 60 ) > in.fifo &
helpers+=($!)
env --default-signal=INT "$TARNOVAL" -S -K -I in.fifo -O out.bin <&- >&- 2>&- &
pid=$!
poll_until 5 file_reads out.bin ABC
kill -INT "$pid"
reap "$pid"
expect_eq "break on a stalled input, all streams closed: status" 1 "$?"
expect_eq "break on a stalled input, all streams closed: output holds the converted bytes only" ABC "$(cat out.bin)"
# The stalled writer has served its turn; it would otherwise sleep on.
kill "${helpers[@]}" 2>/dev/null

# Standard error closed, standard output working: every message still shown.
cp master.bin in.bin
bounded 10 "$TARNOVAL" -S -I in.bin -O out.bin > closed_err.out 2>&-
expect_eq "closed stderr: status" 0 "$?"
check "closed stderr: summary still on standard output" grep -qF 'Number of byte(s) change' closed_err.out
check "closed stderr: closing block still on standard output" grep -qF 'to the author' closed_err.out

# On a terminal: the screen is given back with stderr closed; with stdout
# closed nothing is drawn and the copy is still made, the text lost (status 1).
for entry in "2>&-|0" ">&-|1"; do
    IFS='|' read -r redirections expected_status <<< "$entry"
    rm -f out.bin
    # A fresh server each time: a new one on the socket of a server that is
    # still going down can die with it.
    TMUX_SOCKET="tarnoval-e2e-$$-${#redirections}"
    term_start 80 25 "'$TARNOVAL' -I master.bin -O out.bin $redirections"
    if term_wait_for "[exit $expected_status]" 30; then
        expect_terminal_back "terminal, $redirections"
        whole_copy "terminal, $redirections"
    fi
    term_stop
done

# --- 2. a reader that goes away ---
# Standard output: the reader has had what it wanted; the copy still
# completes, and the run is a success (-K deletes as after any whole copy).
for mode in -S ""; do
    for reader in "head -c 10" "true"; do
        cp master.bin in.bin
        rm -f out.bin
        bounded 10 "$TARNOVAL" $mode -K -I in.bin -O out.bin < /dev/null | $reader > "reader.out"
        status=${PIPESTATUS[0]}
        what="stdout reader '$reader' gone ($mode)"
        ended_by_itself "$what" "$status"
        expect_eq "$what: status" 0 "$status"
        whole_copy "$what"
        check "$what: input deleted after the whole copy" test ! -e in.bin
    done
done
bounded 10 "$TARNOVAL" -S -I master.bin -O out.bin < /dev/null | head -c 10 > reader.out
expect_eq "stdout reader gone: it had the first bytes" $'\nTarnoval ' "$(cat reader.out)"

# The output is a pipe whose reader goes away: an ordinary write error.
# More than the program's enlarged pipe holds, so that the loss shows.
cat master.bin master.bin master.bin master.bin > four.bin
cp four.bin in.bin
mkfifo out.fifo
head -c 100000 out.fifo > piped.bin &
reader=$!
bounded 10 "$TARNOVAL" -S -K -I in.bin -O out.fifo > pipe_gone.out 2> pipe_gone.err < /dev/null
status=$?
reap "$reader"
ended_by_itself "output pipe reader gone" "$status"
expect_eq "output pipe reader gone: status" 1 "$status"
check "output pipe reader gone: reported" grep -qxF "tarnoval: out.fifo: Broken pipe" pipe_gone.err
check "output pipe reader gone: input kept" cmp -s four.bin in.bin
check "output pipe reader gone: what it read was converted" cmp -s piped.bin <(head -c 100000 expected.bin)

# --- 3. a read or a write failing in mid-file ---
# Past the first block, and not on a block's edge.
fail_at=700001

# run_failing FILE ERRNO NAME ARGS...: the program with transfers on FILE
# failing with ERRNO after $fail_at bytes; stdout through a pipe to NAME.out.
run_failing() {
    local file=$1 error=$2 name=$3
    shift 3
    TARNOVAL_TEST_IO_FAIL_NAME=$file TARNOVAL_TEST_IO_FAIL_AFTER=$fail_at TARNOVAL_TEST_IO_FAIL_ERRNO=$error \
        LD_PRELOAD="$TARNOVAL_IO_FAIL_LIB" bounded 10 "$TARNOVAL" "$@" < /dev/null 2> "$name.err" | cat > "$name.out"
    status=${PIPESTATUS[0]}
}

written_changes=$(head -c "$fail_at" master.bin | LC_ALL=C tr -cd a-z | wc -c)
faults=("EIO on the input:in.bin:5:tarnoval: in.bin: Input/output error"
        "ENOSPC on the output:out.bin:28:tarnoval: out.bin: No space left on device")
for entry in "${faults[@]}"; do
    IFS=: read -r what file error message <<< "$entry"
    for mode in -S ""; do
        cp master.bin in.bin
        rm -f out.bin
        run_failing "$file" "$error" failing -K $mode -I in.bin -O out.bin
        ended_by_itself "$what ($mode)" "$status"
        expect_eq "$what ($mode): status" 1 "$status"
        check "$what ($mode): reported with the name and the reason on standard error" grep -qxF "$message" failing.err
        check "$what ($mode): closing block after the report" grep -qF 'to the author' failing.out
        check "$what ($mode): input kept despite -K" cmp -s master.bin in.bin
        converted_prefix "$what ($mode)" "$fail_at"
        check "$what ($mode): the count is of the bytes written" \
            grep -qxF "Number of byte(s) change          $written_changes" failing.out
        # Display on through a pipe: the screen as plain text, no escape bytes.
        check "$what ($mode): no escape byte in the pipe" bash -c "! grep -qaF $'\\e' failing.out"
    done
done

# From a pipe, which cannot be read again: the count is still of the bytes written.
rm -f out.bin
TARNOVAL_TEST_IO_FAIL_NAME=out.bin TARNOVAL_TEST_IO_FAIL_AFTER=$fail_at TARNOVAL_TEST_IO_FAIL_ERRNO=28 \
    LD_PRELOAD="$TARNOVAL_IO_FAIL_LIB" bounded 10 "$TARNOVAL" -S -I /dev/stdin -O out.bin < <(cat master.bin) > piped.out 2>&1
expect_eq "ENOSPC, input from a pipe: status" 1 "$?"
check "ENOSPC, input from a pipe: the count is of the bytes written" \
    grep -qxF "Number of byte(s) change          $written_changes" piped.out

# A run that does not complete gives back the room reserved for the whole
# copy: a failed write, and a break in mid-pass.
for _ in 1 2 3 4 5 6 7 8 9; do cat master.bin; done > big.bin
# allocated_below WHAT: out.bin holds less than 2 MiB on the disk (the input is 8 MiB).
allocated_below() {
    expect_eq "$1: room given back" yes "$([ $(($(stat -c '%b * %B' out.bin))) -lt $((2 << 20)) ] && echo yes || echo no)"
}
rm -f out.bin
run_failing out.bin 28 reserved -S -I big.bin -O out.bin
expect_eq "failed write: status" 1 "$status"
allocated_below "failed write"
# A break and a fatal signal in mid-pass (reads slowed, so the signal comes
# after the fourth): LABEL SIGNAL STATUS.
while read -r label signal expected; do
    rm -f out.bin reads.log
    TARNOVAL_TEST_SLOW_READ_NAME=big.bin TARNOVAL_TEST_SLOW_READ_MS=40 TARNOVAL_TEST_SLOW_READ_CHUNK=65536 \
        TARNOVAL_TEST_SLOW_READ_LOG="$WORK/reads.log" LD_PRELOAD="$TARNOVAL_IO_FAIL_LIB" \
        env --default-signal=INT "$TARNOVAL" -S -I big.bin -O out.bin > signalled.out 2>&1 < /dev/null &
    pid=$!
    poll_until 6 read_begun reads.log 4
    kill -"$signal" "$pid"
    reap "$pid" 20
    expect_eq "$label in mid-pass: status" "$expected" "$?"
    allocated_below "$label in mid-pass"
done <<'CASES'
break INT 1
SIGTERM TERM 143
CASES

# The same write failure on a terminal: the message stands in the given-back
# screen, the cursor is visible and the main screen is back.
cp master.bin in.bin
rm -f out.bin
TMUX_SOCKET="tarnoval-e2e-$$-enospc"
term_start 80 25 "TARNOVAL_TEST_IO_FAIL_NAME=out.bin TARNOVAL_TEST_IO_FAIL_AFTER=$fail_at TARNOVAL_TEST_IO_FAIL_ERRNO=28 \
LD_PRELOAD='$TARNOVAL_IO_FAIL_LIB' '$TARNOVAL' -K -I in.bin -O out.bin"
if term_wait_for "[exit 1]" 30; then
    check "terminal, ENOSPC: message on the screen" term_wait_for "tarnoval: out.bin: No space left on device" 1
    check "terminal, ENOSPC: closing block on the screen" term_wait_for "to the author" 1
    expect_terminal_back "terminal, ENOSPC"
    check "terminal, ENOSPC: input kept" cmp -s master.bin in.bin
    converted_prefix "terminal, ENOSPC" "$fail_at"
fi
term_stop
[ "$size" -gt "$fail_at" ] || fail "the input is too small for a failure in mid-file"

finish
