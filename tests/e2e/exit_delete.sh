# -K deletes the input only after a completed copy that is safely on disk;
# every other way a run can end keeps it.
. "$(dirname "$0")/lib.sh"
cd "$WORK"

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
    timeout 60 "$TARNOVAL" "$@" > "$name.out" 2> "$name.err" < /dev/null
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
run to_fifo -S -K -I in.bin -O out.fifo
wait
expect_eq "output into a FIFO: status" 0 "$status"
check "output into a FIFO: copy whole" cmp -s expected.bin piped.bin
check "output into a FIFO: input kept" cmp -s master.bin in.bin

# --- an input that is no regular file (a FIFO) stays, even read to its end ---
mkfifo in.fifo
cat master.bin > in.fifo &
run from_fifo -S -K -I in.fifo -O out.bin
wait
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

finish
