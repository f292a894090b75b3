# The pass against a slow input and into pipes. A slow regular input
# (every read takes 2 s and gives one byte, through the preload library):
# the screen must stand before the first read returns, and after each read
# it must show what that read brought, not what the read before it brought.
# An output that is a pipe is enlarged, so that a block goes in one piece.
. "$(dirname "$0")/lib.sh"
: "${TARNOVAL_IO_FAIL_LIB:?TARNOVAL_IO_FAIL_LIB must name the preload library}"
# Under the sanitizers the preload library comes before their runtime.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
cd "$WORK"

printf abc > in3
log=$WORK/reads.log
empty_inner='             ║                                                  ║'
bar16=$(printf '             ║'; for ((i = 0; i < 16; i++)); do printf █; done; printf '%34s║' '')

# wait_for_read K: waits until read K of the input has begun (the program
# is then blocked in it for 2 s).
wait_for_read() { poll_until 6 read_begun "$log" "$1" || give_up "read $1 never began"; }

# settled_screen: the screen once it has stayed the same for 0.3 s (at
# most some 1.3 s; the read in progress lasts 2). The program drew before the
# read began, so only the terminal may still be behind.
settled_screen() {
    local last now stable=0 polls=0
    last=$(term_screen)
    while [ "$stable" -lt 6 ] && [ "$polls" -lt 24 ]; do
        sleep 0.05
        now=$(term_screen)
        if [ "$now" = "$last" ]; then stable=$((stable + 1)); else stable=0; last=$now; fi
        polls=$((polls + 1))
    done
    printf '%s\n' "$last"
}

term_start 80 25 "LD_PRELOAD='$TARNOVAL_IO_FAIL_LIB' TARNOVAL_TEST_SLOW_READ_NAME=in3 TARNOVAL_TEST_SLOW_READ_MS=2000" \
    "TARNOVAL_TEST_SLOW_READ_CHUNK=1 TARNOVAL_TEST_SLOW_READ_LOG='$log' '$TARNOVAL' -I in3 -O out3"

wait_for_read 1
screen=$(settled_screen)
check "during the first read: the frame stands" grep -qF '╚═' <<<"$screen"
expect_eq "during the first read: no bar yet" "$empty_inner" "$(sed -n 9p <<<"$screen")"
expect_eq "during the first read: no elapsed line yet" "$empty_inner" "$(sed -n 11p <<<"$screen")"
wait_for_read 2
screen=$(settled_screen)
expect_eq "after the first read: 16 cells for its one byte of three" "$bar16" "$(sed -n 9p <<<"$screen")"
check "after the first read: the elapsed line" grep -qE '^             ║Elapsed Time     [0-9]+ Min  [0-9]+ Sec' \
    <<<"$(sed -n 11p <<<"$screen")"
term_wait_for "[exit 0]" 20
expect_eq "the copy" ABC "$(cat out3)"
term_stop

# pipe_size_seen_by_reader PATH: reads PATH to its end; prints the size of
# its pipe, taken once more than the banner has arrived, and the byte count.
pipe_size_seen_by_reader() {
    perl -e '
open(my $in, "<", $ARGV[0]) or die "$ARGV[0]: $!\n";
my ($total, $size) = (0, 0);
while ((my $got = sysread($in, my $buffer, 65536)) > 0) {
    $total += $got;
    $size = fcntl($in, 1032, 0) + 0 if $size == 0 && $total > 4096;  # F_GETPIPE_SZ
}
print "$size $total\n";
' "$1"
}
head -c 3000000 /dev/zero | tr '\0' 'x' > big.in
mkfifo out.fifo
pipe_size_seen_by_reader out.fifo > fifo.seen &
reader=$!
bounded 10 "$TARNOVAL" -S -I big.in -O out.fifo > /dev/null
reap "$reader"
expect_eq "-S into a FIFO: the pipe enlarged to 1 MiB, every byte through" "1048576 3000000" "$(cat fifo.seen)"
seen=$(bounded 10 "$TARNOVAL" -S -I big.in -O /dev/stdout | pipe_size_seen_by_reader /dev/stdin)
expect_eq "-S into standard output, a pipe: enlarged to 1 MiB" 1048576 "${seen% *}"

finish
