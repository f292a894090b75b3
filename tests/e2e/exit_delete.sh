# -K deletes the input only after a completed copy that is safely on disk,
# and only the regular file itself that was read, unchanged; every other way
# a run can end keeps it.
. "$(dirname "$0")/lib.sh"
cd "$WORK"
: "${TARNOVAL_IO_FAIL_LIB:?TARNOVAL_IO_FAIL_LIB must name the I/O fault preload library}"
# The preload library comes ahead of a sanitizer runtime; let that be.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"

# make_input NAME: about 600 KB of mixed text and binary bytes.
make_input() {
    { for i in $(seq 1 2000); do printf 'line %d of the quick brown fox, Ünïcödé bytes\r\n' "$i"; done
      head -c 500000 /dev/urandom; } > "$1"
}
make_input master.bin
LC_ALL=C tr a-z A-Z < master.bin > expected.bin

# run NAME ARGS...: stdout to NAME.out, stderr to NAME.err, status to $status.
run() {
    local name=$1
    shift
    bounded 5 "$TARNOVAL" "$@" > "$name.out" 2> "$name.err" < /dev/null
    status=$?
}

# --- completed copies: the input goes, the copy is whole ---
for mode in -S ""; do
    cp master.bin in.bin
    run "complete$mode" -K $mode -I in.bin -O out.bin
    expect_eq "completed copy ($mode): status" 0 "$status"
    check "completed copy ($mode): input deleted" test ! -e in.bin
    check "completed copy ($mode): output whole" cmp -s expected.bin out.bin
    rm -f out.bin
done

# --- a write-protected input stays, and nothing is said about it ---
cp master.bin in.bin
chmod 444 in.bin
run protected -S -K -I in.bin -O out.bin
expect_eq "write-protected input: status" 0 "$status"
check "write-protected input: kept" cmp -s master.bin in.bin
expect_eq "write-protected input: nothing printed about it" \
    "$(grep -v '^Elapsed' complete-S.out)" "$(grep -v '^Elapsed' protected.out)"
rm -f in.bin out.bin

# --- a failed write keeps the input ---
cp master.bin in.bin
run dev_full -S -K -I in.bin -O /dev/full
check "write to /dev/full: failure status" test "$status" -ne 0
check "write to /dev/full: input kept" cmp -s master.bin in.bin

# --- output that cannot be known to be on disk (a pipe) keeps the input ---
mkfifo out.fifo
cat out.fifo > piped.bin &
reader=$!
run to_fifo -S -K -I in.bin -O out.fifo
reap "$reader"
expect_eq "output into a FIFO: status" 0 "$status"
check "output into a FIFO: copy whole" cmp -s expected.bin piped.bin
check "output into a FIFO: input kept" cmp -s master.bin in.bin

# --- an input that is no regular file (a FIFO) stays, even read to its end ---
mkfifo in.fifo
cat master.bin > in.fifo &
writer=$!
run from_fifo -S -K -I in.fifo -O out.bin
reap "$writer"
expect_eq "input from a FIFO: status" 0 "$status"
check "input from a FIFO: copy whole" cmp -s expected.bin out.bin
check "input from a FIFO: FIFO kept" test -p in.fifo
rm -f out.bin

# --- a full filesystem: the copy fails, the input stays (needs root to mount) ---
mkdir small
if mount -t tmpfs -o size=64k tarnoval-test small 2>/dev/null; then
    trap 'umount "$WORK/small" 2>/dev/null; cleanup' EXIT
    run full_fs -S -K -I in.bin -O small/out.bin
    check "full filesystem: failure status" test "$status" -ne 0
    check "full filesystem: input kept" cmp -s master.bin in.bin
    check "full filesystem: failure reported" grep -q 'No space left on device' full_fs.out full_fs.err
    rm -f small/out.bin
    # The same filesystem with room to spare: deletion goes ahead.
    head -c 20000 master.bin > fits.bin
    head -c 20000 master.bin | LC_ALL=C tr a-z A-Z > fits.expected
    run fits -S -K -I fits.bin -O small/out.bin
    expect_eq "small copy onto the small filesystem: status" 0 "$status"
    check "small copy onto the small filesystem: copy whole" cmp -s fits.expected small/out.bin
    check "small copy onto the small filesystem: input deleted" test ! -e fits.bin
    umount small
else
    echo "skipped: full filesystem (cannot mount a tmpfs here)"
fi

# --- the deletion rule ---
# Each row differs from the first, an ordinary run that deletes, in one
# thing: how the input is named, or what happens to it between the end of
# the pass and the exit routine (the preload holds the output's sync until
# the row's action is done).
#   what | setup | -I name | standard input | action | in.bin afterwards | line on standard error
cp master.bin in.bin
LC_ALL=C tr a-y b-z < master.bin > other.bin  # the same size, other bytes
printf 'more\n' | cat master.bin - > appended.bin
printf 'new contents\n' > rewritten.bin
rows=(
    "ordinary run||in.bin|/dev/null|:|gone|"
    "a symbolic link to the input|ln -s in.bin lnk|lnk|/dev/null|:|master.bin|"
    "a link of our own to /dev/stdin|ln -s /dev/stdin stdin.lnk|stdin.lnk|in.bin|:|master.bin|"
    "a link of our own to /proc/self/fd/0|ln -s /proc/self/fd/0 fd0.lnk|fd0.lnk|in.bin|:|master.bin|"
    "another file under the name, same size and time (inode reuse)||in.bin|/dev/null|touch -r in.bin stamp; rm in.bin; cp other.bin in.bin; touch -r stamp in.bin|other.bin|Input file in.bin not deleted: it was replaced during the copy."
    "appended to after the pass||in.bin|/dev/null|printf 'more\n' >> in.bin|appended.bin|Input file in.bin not deleted: it changed during the copy."
    "rewritten in place after the pass||in.bin|/dev/null|printf 'new contents\n' > in.bin|rewritten.bin|Input file in.bin not deleted: it changed during the copy."
    "the copy removed before it is synced||in.bin|/dev/null|rm out.bin|master.bin|"
)
for row in "${rows[@]}"; do
    IFS='|' read -r what setup name stdin action kept message <<< "$row"
    rm -f in.bin out.bin lnk stdin.lnk fd0.lnk gate.reached gate.go
    cp master.bin in.bin
    eval "$setup"
    TARNOVAL_TEST_IO_FAIL_NAME=out.bin TARNOVAL_TEST_IO_FSYNC_GATE="$WORK/gate" LD_PRELOAD="$TARNOVAL_IO_FAIL_LIB" \
        "$TARNOVAL" -S -K -I "$name" -O out.bin > row.out 2> row.err < "$stdin" &
    pid=$!
    for _ in $(seq 100); do [ -e gate.reached ] && break; sleep 0.05; done
    [ -e gate.reached ] || give_up "$what: the run never reached the sync before the deletion"
    eval "$action"
    touch gate.go
    reap "$pid"
    expect_eq "$what: status" 0 "$?"
    if [ "$kept" = gone ]; then
        check "$what: input deleted" test ! -e in.bin
    else
        check "$what: in.bin kept as it stands" cmp -s "$kept" in.bin
    fi
    [ "$action" = "rm out.bin" ] || check "$what: copy whole" cmp -s expected.bin out.bin
    [ -n "$setup" ] && check "$what: the link kept" test -L "$name"
    expect_eq "$what: standard error" "$message" "$(cat row.err)"
done
rm -f lnk stdin.lnk fd0.lnk

# --- the order on the way to a deletion: the copy synced, then the
# directory that holds it (where the name given leads), then the input
# deleted; the preload library logs each step ---
#   what | -O name
real_work=$(pwd -P)
mkdir sub
ln -s sub/out.bin out.lnk
orders=("an output in another folder|sub/out.bin" "a symbolic link to it|out.lnk")
for row in "${orders[@]}"; do
    IFS='|' read -r what name <<< "$row"
    cp master.bin in.bin
    rm -f sub/out.bin io.log
    TARNOVAL_TEST_IO_LOG="$WORK/io.log" LD_PRELOAD="$TARNOVAL_IO_FAIL_LIB" \
        bounded 10 "$TARNOVAL" -S -K -I in.bin -O "$name" > order.out 2>&1 < /dev/null
    expect_eq "$what: status" 0 "$?"
    expect_eq "$what: file sync, its folder's sync, then the deletion" \
        "fsync $real_work/sub/out.bin"$'\n'"fsync $real_work/sub"$'\n'"unlink in.bin" "$(cat io.log 2>/dev/null)"
done
rm -f out.lnk

# --- a sync or a close of the output that fails keeps the input ---
faults=("failed fsync:TARNOVAL_TEST_IO_FAIL_FSYNC" "failed close:TARNOVAL_TEST_IO_FAIL_CLOSE")
for entry in "${faults[@]}"; do
    what=${entry%%:*}
    cp master.bin in.bin
    rm -f out.bin
    (export "${entry#*:}=5"
     TARNOVAL_TEST_IO_FAIL_NAME=out.bin LD_PRELOAD="$TARNOVAL_IO_FAIL_LIB" \
         bounded 10 "$TARNOVAL" -S -K -I in.bin -O out.bin > fault.out 2> fault.err < /dev/null)
    expect_eq "$what: status" 1 "$?"
    check "$what: input kept" cmp -s master.bin in.bin
    check "$what: reported" grep -qxF "write error on out.bin: Input/output error" fault.out
done

finish
