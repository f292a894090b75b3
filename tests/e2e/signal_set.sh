# The signals a run catches. One that takes nothing a signal must give
# back (no terminal, no screen of its own, no room reserved) catches only
# the break and ignores SIGPIPE and SIGXFSZ: the other fifty-odd handlers
# would be most of a short run's start. Once it owns a screen, even one
# written to a pipe, it catches every signal whose default ends it, and
# such a signal writes the screen's transcript before it ends the run.
# (On a terminal: break_signals.sh; room reserved: faults.sh.)
. "$(dirname "$0")/lib.sh"
cd "$WORK"

# mask PID FIELD: the field of /proc/PID/status (SigCgt, SigIgn) as a number.
mask() { echo $((16#$(sed -n "s/^$2:\t*//p" "/proc/$1/status"))); }
# has SIGNAL MASK: the bit of SIGNAL (a name) is set.
has() { (($2 >> ($(kill -l "$1") - 1) & 1)); }
lacks() { ! has "$@"; }

# run_held LABEL [OPTION]: a run from a FIFO held open, so that it waits in
# its pass with "abc" converted; its pid in $pid.
run_held() {
    local label=$1
    shift
    rm -f in.fifo out.txt
    mkfifo in.fifo
    exec 7<> in.fifo
    env --default-signal=INT,QUIT "$TARNOVAL" "$@" -I in.fifo -O out.txt > run.out 2>&1 < /dev/null 7>&- &
    pid=$!
    printf 'abc' >&7
    poll_until 5 file_reads out.txt ABC || give_up "$label: the run never converted its first bytes"
}

run_held "-S, no terminal" -S
caught=$(mask "$pid" SigCgt)
ignored=$(mask "$pid" SigIgn)
# (A sanitizer's runtime catches SIGSEGV, SIGBUS and SIGFPE for itself.)
check "-S, no terminal: the break caught" has INT "$caught"
for signal in HUP QUIT TERM USR1 USR2 ALRM TSTP TTOU CONT WINCH RTMIN RTMAX; do
    check "-S, no terminal: SIG$signal left to its default" lacks "$signal" "$caught"
done
check "-S, no terminal: SIGPIPE ignored" has PIPE "$ignored"
check "-S, no terminal: SIGXFSZ ignored" has XFSZ "$ignored"
printf 'def' >&7
exec 7>&-
reap "$pid" 10
expect_eq "-S, no terminal: status" 0 "$?"
expect_eq "-S, no terminal: whole copy" ABCDEF "$(cat out.txt)"

run_held "display to a pipe"
caught=$(mask "$pid" SigCgt)
for signal in TERM HUP QUIT USR1 TSTP CONT WINCH; do
    check "display to a pipe: SIG$signal caught" has "$signal" "$caught"
done
kill -TERM "$pid"
reap "$pid" 10
expect_eq "display to a pipe, SIGTERM: status" 143 "$?"
exec 7>&-
check "display to a pipe, SIGTERM: the screen's transcript written" grep -q '100%' run.out
check "display to a pipe, SIGTERM: its frame" grep -q '╔' run.out

finish
