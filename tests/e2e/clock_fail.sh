# An unavailable clock, injected into the real binary by a preload library:
# the caller's message on standard output, "Abnormal program termination\r\n"
# on standard error, status 3, and no exit routine (no block, no deletion).
. "$(dirname "$0")/lib.sh"
cd "$WORK"
: "${TARNOVAL_CLOCK_FAIL_LIB:?TARNOVAL_CLOCK_FAIL_LIB must name the clock preload library}"
# The preload library comes ahead of a sanitizer runtime; let that be.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"

banner=$'\nTarnoval version 5.0\nPLEASE WAIT........\n\n'
abort=$'Abnormal program termination\r\n'

# run FAIL_FROM NAME ARGS...: the clock fails from reading FAIL_FROM on
# (0: never); readings logged to NAME.clock.
run() {
    local fail_from=$1 name=$2
    shift 2
    rm -f "$name.clock"
    TARNOVAL_TEST_CLOCK_FAIL_FROM=$fail_from TARNOVAL_TEST_CLOCK_LOG="$WORK/$name.clock" \
        LD_PRELOAD="$TARNOVAL_CLOCK_FAIL_LIB" bounded 5 "$TARNOVAL" "$@" > "$name.out" 2> "$name.err" < /dev/null
    status=$?
    actual=$(cat "$name.out"; echo X)
}

printf 'some text\n' > small.txt
{ for i in $(seq 1 20000); do printf 'line %d of lower case text\n' "$i"; done; } > big.txt

# A -S run reads the clock twice: the start time and the summary. So the
# summary is reading 2, and with the display on reading 2 is the first
# refresh of the pass.
run 0 count -S -I small.txt -O small.out
expect_eq "-S run: clock read for the start and the summary only" $'1 ok\n2 ok' "$(cat count.clock)"
expect_eq "-S run with a working clock: status" 0 "$status"

# --- in the summary (reading 2), and with no start time at all (reading 1) ---
for fail_from in 2 1; do
    cp small.txt in.txt
    run "$fail_from" summary -S -K -T -I in.txt -O out.txt
    what="clock gone from reading $fail_from, -S"
    expect_eq "$what: status" 3 "$status"
    expect_eq "$what: standard output" "$banner"$'\nPreocessor time not available ! \nX' "$actual"
    expect_eq "$what: standard error" "${abort}X" "$(cat summary.err; echo X)"
    check "$what: input kept despite -K" cmp -s small.txt in.txt
    check "$what: output closed whole before the summary" cmp -s <(LC_ALL=C tr a-z A-Z < small.txt) out.txt
done

# --- the beep's waits end with a clock that fails (an early end reads no run clock) ---
# The beep takes 250 ms: 10 s is a hang.
TARNOVAL_TEST_CLOCK_FAIL_FROM=2 LD_PRELOAD="$TARNOVAL_CLOCK_FAIL_LIB" bounded 10 "$TARNOVAL" -T -I small.txt \
    > beep.out 2> beep.err < /dev/null
expect_eq "clock gone, -T on an early end: the beep ends, status of the missing name" 2 "$?"

# --- during the pass, display on, through a pipe ---
cp big.txt in.txt
run 2 pass -K -I in.txt -O out.txt
expect_eq "clock gone during the pass: status" 3 "$status"
expect_eq "clock gone during the pass: standard error" "${abort}X" "$(cat pass.err; echo X)"
# The screen was owned, so standard output is its transcript, byte-exact:
# the message stands on the last row, its trailing blank kept.
expect_eq "clock gone during the pass: its message last on standard output" \
    "Processor time not available ! " "$(tail -n 1 pass.out)"

check "clock gone during the pass: no closing block" bash -c '! grep -q "to the author" pass.out'
check "clock gone during the pass: input kept despite -K" cmp -s big.txt in.txt
check "clock gone during the pass: output incomplete" test "$(stat -c %s out.txt)" -lt "$(stat -c %s big.txt)"
# The room reserved for the whole copy (on ext4, where it is reserved) is
# given back on this end too: what stays allocated is what was written.
check "clock gone during the pass: no room held beyond the output's end" \
    test $(( $(stat -c %b out.txt) * $(stat -c %B out.txt) )) -lt $(( $(stat -c %s out.txt) + 65536 ))

# --- during the pass, on a terminal: the terminal is given back all the same ---
cp big.txt in.txt
term_start 80 25 "TARNOVAL_TEST_CLOCK_FAIL_FROM=2 LD_PRELOAD='$TARNOVAL_CLOCK_FAIL_LIB' '$TARNOVAL' -K -I in.txt -O out.txt"
if term_wait_for "[exit 3]" 20; then
    check "terminal abort: message shown" term_wait_for "Processor time not available !" 2
    check "terminal abort: standard error shown" term_wait_for "Abnormal program termination" 2
    expect_terminal_back "terminal abort"
    check "terminal abort: input kept" cmp -s big.txt in.txt
fi
term_stop

# --- a clock that has moved on by minutes: the times as they are told ---
# Every reading after the start is JUMP ms after it, so a run reads as one
# of exactly that length, however long it really took: whole seconds are
# counted, a part of one is not.
# jump | the -S summary's time
summaries=("999:0 Minute(s) and 0 Second(s)" "59999:0 Minute(s) and 59 Second(s)"
           "60000:1 Minute(s) and 0 Second(s)" "61500:1 Minute(s) and 1 Second(s)"
           "125200:2 Minute(s) and 5 Second(s)" "7384200:123 Minute(s) and 4 Second(s)")
for entry in "${summaries[@]}"; do
    jump=${entry%%:*}
    TARNOVAL_TEST_CLOCK_JUMP_MS=$jump LD_PRELOAD="$TARNOVAL_CLOCK_FAIL_LIB" \
        bounded 10 "$TARNOVAL" -S -I small.txt -O small.out > jump.out 2> jump.err < /dev/null
    expect_eq "run of $jump ms, -S: status" 0 "$?"
    expect_eq "run of $jump ms, -S: summary line" "Elapsed Time Tarnoval         --->  ${entry#*:}" \
        "$(grep '^Elapsed' jump.out)"
done
# Display on, three bytes after 125 s: the elapsed line, and the 55 %
# estimate (250 s) over the 11 % one (2375 s), whose last character stays.
printf 'abc' > abc.txt
TARNOVAL_TEST_CLOCK_JUMP_MS=125200 LD_PRELOAD="$TARNOVAL_CLOCK_FAIL_LIB" \
    bounded 10 "$TARNOVAL" -I abc.txt -O abc.out > jump.out 2> jump.err < /dev/null
expect_eq "run of 125 s on the screen: status" 0 "$?"
framed() { sed -n "s/^ *║\($1.*[^ ]\) *║\$/\1/p" jump.out; }
expect_eq "run of 125 s on the screen: elapsed line" "Elapsed Time     2 Min  5 Sec" "$(framed Elapsed)"
expect_eq "run of 125 s on the screen: estimate line" "Estimated Time   4 Min  10 Secc" "$(framed Estimated)"

finish
