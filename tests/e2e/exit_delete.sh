# -K deletes the input only after a completed copy that is safely on disk,
# and only the regular file itself that was read, unchanged; every other way
# a run can end keeps it.
# In a mount namespace of its own where one can be had: the file systems
# this script mounts (a small tmpfs, a ramfs) are seen by nothing else, and
# go with it.
if [ -z "${TARNOVAL_E2E_PRIVATE_MOUNTS:-}" ] && unshare -m --propagation private true 2>/dev/null; then
    TARNOVAL_E2E_PRIVATE_MOUNTS=1 exec unshare -m --propagation private bash "$0" "$@"
fi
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

# --- a write-protected input stays: one line on standard error says so,
# standard output is as for a deletion ---
cp master.bin in.bin
chmod 444 in.bin
run protected -S -K -I in.bin -O out.bin
expect_eq "write-protected input: status" 0 "$status"
check "write-protected input: kept" cmp -s master.bin in.bin
expect_eq "write-protected input: standard output as ever" \
    "$(grep -v '^Elapsed' complete-S.out)" "$(grep -v '^Elapsed' protected.out)"
expect_eq "write-protected input: said why" "Input file in.bin not deleted: it is write-protected." "$(cat protected.err)"
rm -f in.bin out.bin

# --- a deletion the system refuses: the input stays, the system's reason
# is told, and the status is that of the complete copy ---
#   what | setup | -I name | action at the sync | the reason
refusals=("a read-only mount|mkdir ro; mount -t tmpfs tarnoval-test ro; mounted+=(\"\$WORK/ro\"); cp master.bin ro/in.bin|ro/in.bin|mount -o remount,ro ro|Read-only file system"
          "busy: a mount point|cp master.bin in.bin; mount --bind in.bin in.bin; mounted+=(\"\$WORK/in.bin\")|in.bin|:|Device or resource busy")
for row in "${refusals[@]}"; do
    IFS='|' read -r what setup name action reason <<< "$row"
    if [ -z "${TARNOVAL_E2E_PRIVATE_MOUNTS:-}" ]; then
        echo "skipped: $what (no mount namespace of our own)"
        continue
    fi
    rm -f out.bin gate.reached gate.go
    eval "$setup"
    TARNOVAL_TEST_IO_FAIL_NAME=out.bin TARNOVAL_TEST_IO_FSYNC_GATE="$WORK/gate" LD_PRELOAD="$TARNOVAL_IO_FAIL_LIB" \
        timeout -k 1 20 "$TARNOVAL" -S -K -I "$name" -O out.bin > refused.out 2> refused.err < /dev/null &
    pid=$!
    poll_until 15 test -e gate.reached
    [ -e gate.reached ] || give_up "$what: the run never reached its sync"
    eval "$action"
    touch gate.go
    reap "$pid" 20
    expect_eq "$what: status" 0 "$?"
    check "$what: input kept" cmp -s master.bin "$name"
    check "$what: copy whole" cmp -s expected.bin out.bin
    expect_eq "$what: said why" "Input file $name not deleted: $reason." "$(cat refused.err)"
done
unmount_all
rm -f in.bin out.bin
# Another user, whom the folder does not let delete the input, or whose
# output's mode bits do not let it be read back: nothing is known then of
# what it holds, but nothing failed either.
#   what | the folder's mode | the output's mode before the run (none: new) | the reason
others=("a folder the user may not write|555|none|Permission denied"
        "a sticky folder, the input another user's|1777|none|Operation not permitted"
        "an existing output the user may write but not read|777|200|the copy cannot be read back")
chmod 755 "$WORK"
mkdir -m 777 open
# Running as another user needs root (the right to change the user id).
other_user=no
if setpriv --reuid=65534 --regid=65534 --clear-groups true 2>/dev/null; then other_user=yes; fi
for row in "${others[@]}"; do
    IFS='|' read -r what folder_mode output_mode reason <<< "$row"
    if [ "$other_user" = no ]; then
        echo "skipped: $what (running as another user needs root)"
        continue
    fi
    rm -rf folder open/out.bin
    mkdir folder
    cp master.bin folder/in.bin
    chmod 666 folder/in.bin
    chmod "$folder_mode" folder
    if [ "$output_mode" != none ]; then
        : > open/out.bin
        chown 65534:65534 open/out.bin
        chmod "$output_mode" open/out.bin
    fi
    bounded 10 setpriv --reuid=65534 --regid=65534 --clear-groups \
        "$TARNOVAL" -S -K -I folder/in.bin -O open/out.bin > other_user.out 2> other_user.err < /dev/null
    expect_eq "$what: status" 0 "$?"
    check "$what: input kept" cmp -s master.bin folder/in.bin
    check "$what: copy whole" cmp -s expected.bin open/out.bin
    expect_eq "$what: said why" "Input file folder/in.bin not deleted: $reason." "$(cat other_user.err)"
done
[ ! -d folder ] || chmod 700 folder
chmod 700 "$WORK"
rm -rf folder open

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
    mounted+=("$WORK/small")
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
    "an input whose modification time lies in the past, as an archive leaves it|touch -d '2020-01-02 03:04:05.5' in.bin|in.bin|/dev/null|:|gone|"
    "a symbolic link to the input|ln -s in.bin lnk|lnk|/dev/null|:|master.bin|Input file lnk not deleted: it is a symbolic link."
    "a link of our own to /dev/stdin|ln -s /dev/stdin stdin.lnk|stdin.lnk|in.bin|:|master.bin|Input file stdin.lnk not deleted: it is a symbolic link."
    "a link of our own to /proc/self/fd/0|ln -s /proc/self/fd/0 fd0.lnk|fd0.lnk|in.bin|:|master.bin|Input file fd0.lnk not deleted: it is a symbolic link."
    "another file under the name, same size and time (inode reuse)||in.bin|/dev/null|touch -r in.bin stamp; rm in.bin; cp other.bin in.bin; touch -r stamp in.bin|other.bin|Input file in.bin not deleted: it was replaced during the copy."
    "appended to after the pass||in.bin|/dev/null|printf 'more\n' >> in.bin|appended.bin|Input file in.bin not deleted: it changed during the copy."
    "rewritten in place after the pass||in.bin|/dev/null|printf 'new contents\n' > in.bin|rewritten.bin|Input file in.bin not deleted: it changed during the copy."
    "rewritten in place, size and modification time put back||in.bin|/dev/null|touch -r in.bin stamp; dd if=other.bin of=in.bin conv=notrunc status=none; touch -r stamp in.bin|other.bin|Input file in.bin not deleted: it changed during the copy."
    "the copy removed before it is synced||in.bin|/dev/null|rm out.bin|master.bin|Input file in.bin not deleted: the copy is not known to be on a disk."
)
for row in "${rows[@]}"; do
    IFS='|' read -r what setup name stdin action kept message <<< "$row"
    rm -f in.bin out.bin lnk stdin.lnk fd0.lnk gate.reached gate.go
    cp master.bin in.bin
    eval "$setup"
    TARNOVAL_TEST_IO_FAIL_NAME=out.bin TARNOVAL_TEST_IO_FSYNC_GATE="$WORK/gate" LD_PRELOAD="$TARNOVAL_IO_FAIL_LIB" \
        "$TARNOVAL" -S -K -I "$name" -O out.bin > row.out 2> row.err < "$stdin" &
    pid=$!
    poll_until 5 test -e gate.reached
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
    [ "$name" != in.bin ] && check "$what: the link kept" test -L "$name"
    expect_eq "$what: standard error" "$message" "$(cat row.err)"
done
rm -f lnk stdin.lnk fd0.lnk

# --- the clock has not moved: a change within the second of the input's own ---
# Size and modification time stay (or are put back) and the seconds of the
# change time too: only its nanoseconds tell. Each row's change is made at
# the sync gate within the second the input was written in (tried again
# when a second began in between).
#   what | action | in.bin afterwards
same_second_rows=(
    "a same-size rewrite, modification time put back|touch -r in.bin stamp; dd if=other.bin of=in.bin conv=notrunc status=none; touch -r stamp in.bin|other.bin"
    "its mode changed and changed back|chmod 600 in.bin; chmod 644 in.bin|master.bin"
)
# second_begun: the current second is less than 0.3 s old.
second_begun() { [ "$(date +%N | sed 's/^0*//; s/^$/0/')" -lt 300000000 ]; }
for row in "${same_second_rows[@]}"; do
    IFS='|' read -r what action kept <<< "$row"
    for attempt in 1 2 3 4; do
        rm -f in.bin out.bin stamp gate.reached gate.go
        poll_until 2 second_begun
        cp master.bin in.bin
        chmod 644 in.bin
        before=$(stat -c %.9Z in.bin)
        TARNOVAL_TEST_IO_FAIL_NAME=out.bin TARNOVAL_TEST_IO_FSYNC_GATE="$WORK/gate" LD_PRELOAD="$TARNOVAL_IO_FAIL_LIB" \
            "$TARNOVAL" -S -K -I in.bin -O out.bin > row.out 2> row.err < /dev/null &
        pid=$!
        poll_until 5 test -e gate.reached || give_up "$what: the run never reached the sync before the deletion"
        eval "$action"
        after=$(stat -c %.9Z in.bin)
        touch gate.go
        reap "$pid"
        status=$?
        [ "${before%.*}" = "${after%.*}" ] && break
    done
    if [ "${before%.*}" != "${after%.*}" ]; then
        fail "$what: never within one second in four attempts"
    elif [ "$before" = "$after" ]; then
        echo "skipped: $what: the file system's clock did not move at all (no change can be seen)"
    else
        expect_eq "$what: status" 0 "$status"
        check "$what: in.bin kept as it stands" cmp -s "$kept" in.bin
        check "$what: copy whole" cmp -s expected.bin out.bin
        expect_eq "$what: standard error" "Input file in.bin not deleted: it changed during the copy." "$(cat row.err)"
    fi
done

# --- the order on the way to a deletion: the copy synced, then the
# directory that holds it (where the name given leads), then the input
# renamed aside to a name of the program's own and deleted there; the
# preload library logs each step ---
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
        "fsync $real_work/sub/out.bin"$'\n'"fsync $real_work/sub"$'\n'"rename in.bin"$'\n'"unlink .tarnoval-PID.0" \
        "$(sed "s/^unlink \.tarnoval-[0-9]*\./unlink .tarnoval-PID./" io.log 2>/dev/null)"
done
rm -f out.lnk

# --- a sync or a close of the output that fails keeps the input ---
faults=("failed fsync:TARNOVAL_TEST_IO_FAIL_FSYNC" "failed close:TARNOVAL_TEST_IO_FAIL_CLOSE"
        "failed sync of the output's directory:TARNOVAL_TEST_IO_FAIL_DIR_FSYNC")
for entry in "${faults[@]}"; do
    what=${entry%%:*}
    cp master.bin in.bin
    rm -f out.bin
    (export "${entry#*:}=5"
     TARNOVAL_TEST_IO_FAIL_NAME=out.bin LD_PRELOAD="$TARNOVAL_IO_FAIL_LIB" \
         bounded 10 "$TARNOVAL" -S -K -I in.bin -O out.bin > fault.out 2> fault.err < /dev/null)
    expect_eq "$what: status" 1 "$?"
    check "$what: input kept" cmp -s master.bin in.bin
    check "$what: reported" grep -qxF "tarnoval: out.bin: Input/output error" fault.err
done

# --- the deletion goes through the directory the decision looked in ---
# The preload holds the unlink until the input's directory has been
# swapped for a link to another one that holds a file of the same name.
rm -rf dir dir.real elsewhere
mkdir dir elsewhere
cp master.bin dir/in.bin
cp master.bin elsewhere/in.bin
rm -f out.bin gate.reached gate.go
TARNOVAL_TEST_UNLINK_GATE="$WORK/gate" LD_PRELOAD="$TARNOVAL_IO_FAIL_LIB" \
    timeout -k 1 20 "$TARNOVAL" -S -K -I dir/in.bin -O out.bin > swap.out 2> swap.err < /dev/null &
pid=$!
poll_until 15 test -e gate.reached
check "directory swapped before the unlink: the run reached the unlink" test -e gate.reached
mv dir dir.real
ln -s elsewhere dir
touch gate.go
reap "$pid" 20
expect_eq "directory swapped before the unlink: status" 0 "$?"
check "directory swapped before the unlink: the input read is deleted" test ! -e dir.real/in.bin
check "directory swapped before the unlink: the other directory's file untouched" cmp -s master.bin elsewhere/in.bin
rm -rf dir dir.real elsewhere

# --- a break during the final sync: the break's ending; the copy reached the disk ---
# The signal goes to the program itself: one passed on by a wrapper may come
# only after the gate has opened, on a loaded machine.
cp master.bin in.bin
rm -f out.bin gate.reached gate.go
TARNOVAL_TEST_IO_FAIL_NAME=out.bin TARNOVAL_TEST_IO_FSYNC_GATE="$WORK/gate" LD_PRELOAD="$TARNOVAL_IO_FAIL_LIB" \
    env --default-signal=INT "$TARNOVAL" -S -K -I in.bin -O out.bin > sync_break.out 2> sync_break.err < /dev/null &
pid=$!
poll_until 15 test -e gate.reached
check "break during the sync: the run reached the sync" test -e gate.reached
kill -INT "$pid"
touch gate.go
reap "$pid" 20
expect_eq "break during the sync: status" 1 "$?"
check "break during the sync: said so" grep -qxF "Control-Break pressed.  Program aborting ..." sync_break.out
check "break during the sync: no count of a completed run" bash -c "! grep -qF 'Number of byte(s) change' sync_break.out"
check "break during the sync: copy whole" cmp -s expected.bin out.bin
check "break during the sync: input deleted, its copy is on the disk" test ! -e in.bin

# --- the output is locked: a second run on it waits its turn, touching nothing ---
cp master.bin in.bin
rm -f out.bin gate.reached gate.go
TARNOVAL_TEST_IO_FAIL_NAME=out.bin TARNOVAL_TEST_IO_FSYNC_GATE="$WORK/gate" LD_PRELOAD="$TARNOVAL_IO_FAIL_LIB" \
    timeout -k 1 20 "$TARNOVAL" -S -K -I in.bin -O out.bin > first.out 2> first.err < /dev/null &
pid=$!
poll_until 15 test -e gate.reached
check "second run on a locked output: the first reached its sync" test -e gate.reached
printf 'second input\n' > second.txt
run second -S -K -I second.txt -O out.bin
expect_eq "second run on a locked output: status" 1 "$status"
expect_eq "second run on a locked output: said why" "tarnoval: out.bin: locked by another process"$'\n'"Input file second.txt not deleted: the copy is not complete." "$(cat second.err)"
check "second run on a locked output: its input kept" test -s second.txt
check "second run on a locked output: the first's copy untouched" cmp -s expected.bin out.bin
touch gate.go
reap "$pid" 20
expect_eq "first run on a locked output: status" 0 "$?"
check "first run on a locked output: copy whole" cmp -s expected.bin out.bin
check "first run on a locked output: input deleted" test ! -e in.bin

# --- an output emptied by someone else in mid-run leaves a hole: no deletion ---
# (some 35 slow reads, over a second, follow the emptying)
cp master.bin in.bin
rm -f out.bin reads.log
TARNOVAL_TEST_SLOW_READ_NAME=in.bin TARNOVAL_TEST_SLOW_READ_MS=40 TARNOVAL_TEST_SLOW_READ_CHUNK=16384 \
    TARNOVAL_TEST_SLOW_READ_LOG="$WORK/reads.log" LD_PRELOAD="$TARNOVAL_IO_FAIL_LIB" \
    timeout -k 1 20 "$TARNOVAL" -S -K -I in.bin -O out.bin > emptied.out 2> emptied.err < /dev/null &
pid=$!
poll_until 6 read_begun reads.log 4
: > out.bin
reap "$pid" 20
expect_eq "output emptied in mid-run: status" 1 "$?"
check "output emptied in mid-run: input kept" cmp -s master.bin in.bin
check "output emptied in mid-run: reported" \
    grep -qxF "tarnoval: out.bin: the file was changed by another program during the copy" emptied.err

# --- another program writes the output before the deletion: only reading
# the copy back tells, on every file system (a ramfs shows no holes) ---
# The run is held at its sync, after the pass, until the row's writer has
# acted on out.bin; a lock does not help where the file system has none
# (ENOLCK, EOPNOTSUPP: the second run is not refused, as the first was not).
#   what | flock's error for both runs | the writer
writers=(
    "output emptied||: > out.bin"
    "output emptied and filled again, no hole left||: > out.bin; cat other.bin > out.bin"
    "a second run on it, no lock to be had (ENOLCK)|37|run_second"
    "a second run on it, no lock to be had (EOPNOTSUPP)|95|run_second"
)
run_second() {
    TARNOVAL_TEST_IO_FAIL_FLOCK=$flock_error LD_PRELOAD="$TARNOVAL_IO_FAIL_LIB" \
        bounded 10 "$TARNOVAL" -S -I other.bin -O out.bin > second.out 2>&1 < /dev/null
    expect_eq "$what on $fs: the second run not refused" 0 "$?"
}
file_systems=(work)
for fs in tmpfs ramfs; do
    if mount_own "$fs" 16m "fs-$fs"; then
        file_systems+=("$fs")
    else
        echo "skipped: another writer on $fs (cannot mount one here)"
    fi
done
for fs in "${file_systems[@]}"; do
    dir=$WORK
    [ "$fs" = work ] || dir=$WORK/fs-$fs
    for row in "${writers[@]}"; do
        IFS='|' read -r what flock_error action <<< "$row"
        rm -f -- "${dir:?}"/in.bin "${dir:?}"/out.bin gate.reached gate.go
        cp master.bin "$dir/in.bin"
        [ "$dir" = "$WORK" ] || cp other.bin "$dir/other.bin"
        ( cd "$dir" && exec env TARNOVAL_TEST_IO_FAIL_FLOCK="$flock_error" TARNOVAL_TEST_IO_FAIL_NAME=out.bin \
            TARNOVAL_TEST_IO_FSYNC_GATE="$WORK/gate" LD_PRELOAD="$TARNOVAL_IO_FAIL_LIB" \
            timeout -k 1 20 "$TARNOVAL" -S -K -I in.bin -O out.bin > "$WORK/writer.out" 2> "$WORK/writer.err" < /dev/null ) &
        pid=$!
        poll_until 15 test -e gate.reached
        [ -e gate.reached ] || give_up "$what on $fs: the run never reached its sync"
        ( cd "$dir" && eval "$action" )
        touch gate.go
        reap "$pid" 20
        expect_eq "$what on $fs: status" 1 "$?"
        check "$what on $fs: input kept" cmp -s master.bin "$dir/in.bin"
        expect_eq "$what on $fs: said why" \
            "tarnoval: out.bin: the file was changed by another program during the copy"$'\n'"Input file in.bin not deleted: the copy is not complete." \
            "$(cat writer.err)"
    done
    rm -f -- "${dir:?}"/in.bin "${dir:?}"/out.bin
done

# Standard output's own file as the output, emptied in mid-run: the same
# reading back, over the range this run wrote.
cp master.bin in.bin
rm -f out.bin reads.log
TARNOVAL_TEST_SLOW_READ_NAME=in.bin TARNOVAL_TEST_SLOW_READ_MS=40 TARNOVAL_TEST_SLOW_READ_CHUNK=16384 \
    TARNOVAL_TEST_SLOW_READ_LOG="$WORK/reads.log" LD_PRELOAD="$TARNOVAL_IO_FAIL_LIB" \
    timeout -k 1 20 "$TARNOVAL" -S -K -I in.bin -O /dev/stdout > out.bin 2> stdout_emptied.err < /dev/null &
pid=$!
poll_until 6 read_begun reads.log 4
: > out.bin
reap "$pid" 20
expect_eq "standard output's file emptied in mid-run: status" 1 "$?"
check "standard output's file emptied in mid-run: input kept" cmp -s master.bin in.bin
check "standard output's file emptied in mid-run: reported" \
    grep -qxF "tarnoval: /dev/stdout: the file was changed by another program during the copy" stdout_emptied.err

# --- an input cut below its size during the pass: a failed read, with
# -K or without ---
for keep in "" -K; do
    cp master.bin in.bin
    rm -f out.bin reads.log
    TARNOVAL_TEST_SLOW_READ_NAME=in.bin TARNOVAL_TEST_SLOW_READ_MS=40 TARNOVAL_TEST_SLOW_READ_CHUNK=16384 \
        TARNOVAL_TEST_SLOW_READ_LOG="$WORK/reads.log" LD_PRELOAD="$TARNOVAL_IO_FAIL_LIB" \
        timeout -k 1 20 "$TARNOVAL" -S $keep -I in.bin -O out.bin > shrunk.out 2> shrunk.err < /dev/null &
    pid=$!
    poll_until 6 read_begun reads.log 3
    truncate -s 200000 in.bin
    reap "$pid" 20
    expect_eq "input cut in mid-pass (${keep:-no -K}): status" 1 "$?"
    check "input cut in mid-pass (${keep:-no -K}): reported" \
        grep -qxF "tarnoval: in.bin: the file ended before its size" shrunk.err
    check "input cut in mid-pass (${keep:-no -K}): input kept" test -e in.bin
done

# --- an input that ends before its size is a failed read ---
cp master.bin in.bin
rm -f out.bin
TARNOVAL_TEST_IO_FAIL_NAME=in.bin TARNOVAL_TEST_IO_EOF_AFTER=300000 LD_PRELOAD="$TARNOVAL_IO_FAIL_LIB" \
    bounded 10 "$TARNOVAL" -S -K -I in.bin -O out.bin > short.out 2> short.err < /dev/null
expect_eq "input ends before its size: status" 1 "$?"
check "input ends before its size: input kept" cmp -s master.bin in.bin
check "input ends before its size: reported" grep -qxF "tarnoval: in.bin: the file ended before its size" short.err
expect_eq "a file of /proc, whose size is no promise: status" 0 \
    "$(bounded 10 "$TARNOVAL" -S -I /proc/self/status -O proc.out > /dev/null 2>&1 < /dev/null; echo $?)"
# The copy took the input's mode, 0444, which only root may write over.
rm -f proc.out
# The kernel's own files state a size they need not hold: a sysfs file
# states a page and holds a line; a /proc file with a size of its own is
# ended early by the preload library. Each is copied as far as it goes.
sys_file=/sys/devices/system/cpu/online
if [ "$(stat -c %s "$sys_file")" -gt "$(wc -c < "$sys_file")" ]; then
    run sysfs -S -I "$sys_file" -O sys.out
    expect_eq "a sysfs file shorter than its stated size: status" 0 "$status"
    expect_eq "a sysfs file shorter than its stated size: the copy" "$(LC_ALL=C tr a-z A-Z < "$sys_file")" "$(cat sys.out)"
    expect_eq "a sysfs file shorter than its stated size: nothing said" "" "$(cat sysfs.err)"
else
    echo "skipped: $sys_file holds its stated size here"
fi
proc_file=
for candidate in /proc/cmdline /proc/config.gz /proc/kcore; do
    if [ -r "$candidate" ] && [ "$(stat -c %s "$candidate" 2>/dev/null || echo 0)" -gt 100 ]; then proc_file=$candidate; break; fi
done
if [ -n "$proc_file" ]; then
    TARNOVAL_TEST_IO_FAIL_NAME=$proc_file TARNOVAL_TEST_IO_EOF_AFTER=100 LD_PRELOAD="$TARNOVAL_IO_FAIL_LIB" \
        bounded 10 "$TARNOVAL" -S -I "$proc_file" -O proc.out > proc.log 2> proc.err < /dev/null
    expect_eq "a /proc file ending before its stated size: status" 0 "$?"
    check "a /proc file ending before its stated size: copied as far as it went" \
        cmp -s proc.out <(head -c 100 "$proc_file" | LC_ALL=C tr a-z A-Z)
    expect_eq "a /proc file ending before its stated size: nothing said" "" "$(cat proc.err)"
else
    echo "skipped: no /proc file states a size here"
fi
# tmpfs lives in memory but holds regular files: one that ends before its
# size is a failed read there as on a disk (in a mount namespace of its own).
mkdir memory
unshare -m sh -c 'mount -t tmpfs tarnoval-test memory && cp master.bin memory/in.bin || exit
    TARNOVAL_TEST_IO_FAIL_NAME=memory/in.bin TARNOVAL_TEST_IO_EOF_AFTER=300000 LD_PRELOAD="$1" \
        timeout -k 1 10 "$2" -S -K -I memory/in.bin -O memory.out > memory.log 2> memory.err < /dev/null
    echo $? > memory.status
    if cmp -s master.bin memory/in.bin; then echo kept > memory.kept; fi' _ "$TARNOVAL_IO_FAIL_LIB" "$TARNOVAL" 2>/dev/null
if [ -e memory.status ]; then
    expect_eq "tmpfs input ends before its size: status" 1 "$(cat memory.status)"
    check "tmpfs input ends before its size: input kept" test -e memory.kept
    check "tmpfs input ends before its size: reported" \
        grep -qxF "tarnoval: memory/in.bin: the file ended before its size" memory.err
else
    echo "skipped: tmpfs input (cannot mount a tmpfs in a mount namespace here)"
fi
# --- a new output gets the input's permission bits under the umask; an existing one keeps its own ---
#   input mode | umask | output before the run (mode, or none) | output mode afterwards
# (set-user-ID, set-group-ID and sticky bits are not carried, as cp does not)
modes=("600|022|none|600" "640|022|none|640" "644|077|none|600" "755|022|none|755" "600|022|664|664"
       "400|022|none|400" "666|002|none|664" "777|000|none|777" "4755|022|none|755" "2750|027|none|750"
       "1777|000|none|777" "644|077|666|666" "600|000|644|644")
for entry in "${modes[@]}"; do
    IFS='|' read -r in_mode mask before after <<< "$entry"
    what="input $in_mode, umask $mask, output ${before/none/new}"
    rm -f in.bin out.bin
    cp master.bin in.bin
    chmod "$in_mode" in.bin
    if [ "$before" != none ]; then : > out.bin; chmod "$before" out.bin; fi
    ( umask "$mask"; exec timeout -k 1 10 "$TARNOVAL" -S -I in.bin -O out.bin > mode.out 2>&1 < /dev/null )
    expect_eq "$what: status" 0 "$?"
    expect_eq "$what: output mode" "$after" "$(stat -c %a out.bin)"
done
# A new output made from an input that is no regular file (its own mode is
# 640 for the FIFO, 600 for a pipe) gets 0666 under the umask.
#   input | umask | output mode afterwards
for entry in "fifo|022|644" "fifo|077|600" "pipe|002|664" "pipe|000|666"; do
    IFS='|' read -r kind mask after <<< "$entry"
    what="$kind input, umask $mask, output new"
    rm -f out.bin in.fifo
    if [ "$kind" = fifo ]; then
        mkfifo -m 640 in.fifo
        timeout 10 sh -c "printf abc > in.fifo" &
        ( umask "$mask"; exec timeout -k 1 10 "$TARNOVAL" -S -I in.fifo -O out.bin > mode.out 2>&1 < /dev/null )
    else
        printf abc | ( umask "$mask"; exec timeout -k 1 10 "$TARNOVAL" -S -I /dev/stdin -O out.bin > mode.out 2>&1 )
    fi
    expect_eq "$what: status" 0 "$?"
    expect_eq "$what: the copy" ABC "$(cat out.bin)"
    expect_eq "$what: output mode" "$after" "$(stat -c %a out.bin)"
done
rm -f in.fifo

finish
