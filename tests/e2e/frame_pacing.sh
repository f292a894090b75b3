# The pace of the frames on a terminal (tmux, 80x25), counted from the
# program's writes to it as the I/O preload logs them with the reads of a
# slow input: reads that keep the program waiting bring frames at some 25
# a second; reads that come at once bring no more than that rate allows,
# not one for every read and write. And at the end of the input the screen
# is brought up to date before the closing sync of -K, however long a slow
# disk makes that sync (held here until the test lets it go).
. "$(dirname "$0")/lib.sh"
: "${TARNOVAL_IO_FAIL_LIB:?TARNOVAL_IO_FAIL_LIB must name the I/O preload library}"
: "${TARNOVAL_CLOCK_FAIL_LIB:?TARNOVAL_CLOCK_FAIL_LIB must name the clock preload library}"
# Under the sanitizers the preload libraries come before their runtime.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
cd "$WORK"

inner_row() { printf '             ║%-50s║' "$1"; }
full_bar=$(printf '             ║'; for ((i = 0; i < 50; i++)); do printf █; done; printf ║)

# Fifty bytes, read one at a time: every read moves the bar by a cell, so
# a frame is wanted after every read; read 51 finds the end.
head -c 50 /dev/zero | tr '\0' a > in50
expected=$(tr a-z A-Z < in50)

# paced_run LABEL MS: copies in50 in a terminal, each read taking MS ms;
# the timed log is left in LABEL.log.
paced_run() {
    term_start 80 25 "LD_PRELOAD='$TARNOVAL_IO_FAIL_LIB' TARNOVAL_TEST_SLOW_READ_NAME=in50 TARNOVAL_TEST_SLOW_READ_MS=$2" \
        "TARNOVAL_TEST_SLOW_READ_CHUNK=1 TARNOVAL_TEST_TIMED_LOG='$WORK/$1.log' '$TARNOVAL' -I in50 -O $1.out"
    term_wait_for "[exit 0]" 20
    term_stop
    expect_eq "$1: the copy" "$expected" "$(cat "$1.out" 2>/dev/null)"
    check "$1: the read that finds the end logged" grep -q ' read 51$' "$1.log"
}

# frames_during_copy LOG: the writes to the terminal from the start of the
# first read to the start of the one that finds the end, and the ms between.
frames_during_copy() {
    awk '$2 == "read" { read = $3; if (read == 1) first = $1; if (read == 51) last = $1 }
         $2 == "tty" && read >= 1 && read < 51 { frames++ }
         END { printf "%d %d\n", frames, (last - first) / 1000 }' "$1"
}

# --- reads of 20 ms: the frame is due every 40 ms, so every second or
# third read brings one, some 25 over the second the copy takes. Ten times
# rarer (the bar and the times behind the copy), there would be two or
# three. A busy machine only makes the reads longer, which brings more. ---
paced_run slow 20
read -r frames span < <(frames_during_copy slow.log)
echo "reads of 20 ms: $frames frames in $span ms"
check "reads of 20 ms: a frame at least every fourth read ($frames frames in $span ms)" test "$frames" -ge 12

# --- reads that come at once: the frames keep to their pace, at most one
# per 40 ms of the copy (two where a read kept the program waiting, one in
# the refresh and one before the write), not one for every read (50) ---
paced_run fast 0
read -r frames span < <(frames_during_copy fast.log)
echo "reads at once: $frames frames in $span ms"
check "reads at once: no more frames than their pace allows ($frames frames in $span ms)" \
    test "$frames" -le $((span / 20 + 3))

# --- a long closing sync: the screen stands as at the end of the input.
# The input comes in one read right after the first frame, which shows no
# bar and no time yet; the clock is held 125 s after the start. ---
head -c 100 /dev/zero | tr '\0' q > in100
term_start 80 25 "LD_PRELOAD='$TARNOVAL_IO_FAIL_LIB $TARNOVAL_CLOCK_FAIL_LIB' TARNOVAL_TEST_CLOCK_JUMP_MS=125000" \
    "TARNOVAL_TEST_IO_FAIL_NAME=out100 TARNOVAL_TEST_IO_FSYNC_GATE='$WORK/gate' '$TARNOVAL' -K -I in100 -O out100"
poll_until 10 test -e gate.reached || give_up "the run never reached its sync"
check "held in the sync: the bar full" term_wait_row 9 "$full_bar"
check "held in the sync: the time at the end" term_wait_row 11 "$(inner_row 'Elapsed Time     2 Min  5 Sec')"
touch gate.go
term_wait_for "[exit 0]" 20
term_stop
check "after the sync: the input deleted" test ! -e in100
expect_eq "after the sync: the copy" "$(head -c 100 /dev/zero | tr '\0' Q)" "$(cat out100)"

finish
