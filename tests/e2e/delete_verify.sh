# -K deletes the input only when the copy, read back after its sync, is the
# upper case of the input as it stands then, and it deletes the very file
# it compared. Other programs that act while the run decides are met every
# time: the preload library holds the run at its sync, its reading back,
# its rename and its unlink until the other program has acted.
# In a mount namespace of its own: the file systems it mounts (tmpfs,
# ramfs, small ext4 images) are seen by nothing else, and go with it.
if [ -z "${TARNOVAL_E2E_PRIVATE_MOUNTS:-}" ] && unshare -m --propagation private true 2>/dev/null; then
    TARNOVAL_E2E_PRIVATE_MOUNTS=1 exec unshare -m --propagation private bash "$0" "$@"
fi
. "$(dirname "$0")/lib.sh"
cd "$WORK"
WORK=$(pwd -P)
: "${TARNOVAL_IO_FAIL_LIB:?TARNOVAL_IO_FAIL_LIB must name the I/O fault preload library}"
: "${TARNOVAL_MAP_WRITER:?TARNOVAL_MAP_WRITER must name the mapped writer}"
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"

# About 600 KB of text and binary bytes, a copy of the same size with other
# bytes, and what the copy of the first must hold.
{ for i in $(seq 1 2000); do printf 'line %d of the quick brown fox, Ünïcödé bytes\r\n' "$i"; done
  head -c 500000 /dev/urandom; } > master.bin
LC_ALL=C tr a-z A-Z < master.bin > expected.bin
LC_ALL=C tr a-y b-z < master.bin > other.bin

# The file systems to try: the one of the temporary folder, and a tmpfs and
# a ramfs of our own where they can be mounted.
file_systems=(work)
if [ -n "${TARNOVAL_E2E_PRIVATE_MOUNTS:-}" ]; then
    for fs in tmpfs ramfs; do
        if mount_own "$fs" 64m "fs-$fs"; then
            file_systems+=("$fs")
        else
            echo "skipped: $fs (cannot mount one here)"
        fi
    done
else
    echo "skipped: tmpfs and ramfs (no mount namespace of our own)"
fi
folder_of() { if [ "$1" = work ]; then echo "$WORK/fs-work"; else echo "$WORK/fs-$1"; fi; }
mkdir fs-work

# one_byte_changed A B: A and B have one size and differ in exactly one byte.
one_byte_changed() {
    [ "$(stat -c %s "$1" 2>/dev/null)" = "$(stat -c %s "$2" 2>/dev/null)" ] && [ "$(cmp -l "$1" "$2" 2>/dev/null | wc -l)" = 1 ]
}
# entries DIR: the names in DIR, sorted, on one line.
entries() { (cd "$1" && LC_ALL=C ls -A | tr '\n' ' '); }
# flip_byte FILE OFFSET: the byte at OFFSET becomes another one, the size kept.
flip_byte() {
    local value
    value=$(od -An -tu1 -j "$2" -N1 "$1" | tr -d ' ')
    printf "\\$(printf '%03o' $((value ^ 1)))" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none
}
# reached_or_gone GATE PID: the run reached GATE, or has ended without.
reached_or_gone() { [ -e "$1.reached" ] || process_gone "$2"; }

# start_held DIR GATE_VARIABLE ARGS...: starts the program in DIR with the
# preload's GATE_VARIABLE set to the gate $WORK/gate, watching out.bin;
# its output in $WORK/held.out and held.err, its process in $pid. Waits
# until the run is at the gate (or has ended without reaching it).
start_held() {
    local dir=$1 variable=$2
    shift 2
    rm -f -- "${WORK:?}"/gate.reached "${WORK:?}"/gate.go
    ( cd "$dir" && exec env "$variable=$WORK/gate" TARNOVAL_TEST_IO_FAIL_NAME=out.bin \
        LD_PRELOAD="$TARNOVAL_IO_FAIL_LIB" timeout -k 1 30 "$TARNOVAL" "$@" \
        > "$WORK/held.out" 2> "$WORK/held.err" < /dev/null ) &
    pid=$!
    poll_until 20 reached_or_gone "$WORK/gate" "$pid" || give_up "a held run neither reached its gate nor ended"
}
# release_held: lets the held run go on; its status in $status.
release_held() {
    touch "$WORK/gate.go"
    reap "$pid" 30
    status=$?
}

# --- the input changed after it was read, its times unmoved ---
# A program with the input mapped shared and writable changes a byte once
# the pass has read it: the page was dirty already, so the kernel moves
# neither the modification nor the change time. Only the input read back
# beside the copy shows it. The copy is what was read, and stays.
for fs in "${file_systems[@]}"; do
    what="a mapped writer changes the input after the pass, on $fs"
    dir=$(folder_of "$fs")
    rm -f -- "${dir:?}"/in.bin "${dir:?}"/out.bin map.mapped map.write map.written
    cp master.bin "$dir/in.bin"
    "$TARNOVAL_MAP_WRITER" "$dir/in.bin" 1000 "$WORK/map" &
    writer=$!
    poll_until 10 test -e map.mapped || give_up "$what: the writer never mapped the input"
    start_held "$dir" TARNOVAL_TEST_IO_FSYNC_GATE -S -K -I in.bin -O out.bin
    check "$what: the run reached its sync" test -e gate.reached
    before=$(stat -c '%.9Y %.9Z' "$dir/in.bin")
    touch map.write
    reap "$writer" 10
    check "$what: the writer changed the byte" test -e map.written
    expect_eq "$what: the input's times did not move" "$before" "$(stat -c '%.9Y %.9Z' "$dir/in.bin")"
    release_held
    expect_eq "$what: status" 0 "$status"
    check "$what: the input kept as it stands" one_byte_changed master.bin "$dir/in.bin"
    check "$what: the copy is of what was read" cmp -s expected.bin "$dir/out.bin"
    expect_eq "$what: said why" "Input file in.bin not deleted: it changed during the copy." "$(cat held.err)"
    rm -f -- "${dir:?}"/in.bin "${dir:?}"/out.bin
done

# --- a same-size rewrite right after the read, within one step of a
# file system's coarse clock ---
# ramfs moves its times in steps of some milliseconds: the preload rewrites
# one byte as the read gives the end of the input, and the run counts only
# where the rewrite left the times as they were (tried again otherwise).
if [[ " ${file_systems[*]} " == *" ramfs "* ]]; then
    what="a same-size rewrite within the clock's step, on ramfs"
    dir=$(folder_of ramfs)
    found=0
    head -c 20000 master.bin > short.bin
    head -c 20000 expected.bin > short.expected
    for attempt in $(seq 1 40); do
        rm -f -- "${dir:?}"/in.bin "${dir:?}"/out.bin rewrite.log
        cp short.bin "$dir/in.bin"
        ( cd "$dir" && exec env TARNOVAL_TEST_IO_FAIL_NAME=in.bin TARNOVAL_TEST_IO_REWRITE_AT_END=100 \
            TARNOVAL_TEST_IO_LOG="$WORK/rewrite.log" LD_PRELOAD="$TARNOVAL_IO_FAIL_LIB" \
            timeout -k 1 10 "$TARNOVAL" -S -K -I in.bin -O out.bin > "$WORK/rewrite.out" 2> "$WORK/rewrite.err" < /dev/null )
        status=$?
        if grep -q '^times kept' rewrite.log 2>/dev/null; then found=1; break; fi
    done
    if [ "$found" = 1 ]; then
        expect_eq "$what: status" 0 "$status"
        check "$what: the input kept as it stands" one_byte_changed short.bin "$dir/in.bin"
        check "$what: the copy is of what was read" cmp -s short.expected "$dir/out.bin"
        expect_eq "$what: said why" "Input file in.bin not deleted: it changed during the copy." "$(cat rewrite.err)"
    else
        echo "skipped: $what (every rewrite of 40 moved the times)"
    fi
    rm -f -- "${dir:?}"/in.bin "${dir:?}"/out.bin
fi

# --- the file deleted is the file compared ---
# Another file renamed over the input's name just before the run deletes:
# at its unlink (the input is out of the way under a name of the run's
# own by then, or it is still the input's name), or at its rename. The
# other file survives in every case, and nothing of the run's is left in
# the folder.
for fs in "${file_systems[@]}"; do
    dir=$(folder_of "$fs")
    what="another file renamed over the input's name at the unlink, on $fs"
    rm -f -- "${dir:?}"/*
    cp master.bin "$dir/in.bin"
    cp other.bin "$dir/newcomer"
    start_held "$dir" TARNOVAL_TEST_UNLINK_GATE -S -K -I in.bin -O out.bin
    check "$what: the run reached its unlink" test -e gate.reached
    mv "$dir/newcomer" "$dir/in.bin"
    release_held
    expect_eq "$what: status" 0 "$status"
    check "$what: the other file kept" cmp -s other.bin "$dir/in.bin"
    check "$what: the copy whole" cmp -s expected.bin "$dir/out.bin"
    expect_eq "$what: nothing said" "" "$(cat held.err)"
    expect_eq "$what: nothing else left" "in.bin out.bin " "$(entries "$dir")"

    what="another file renamed over the input's name as the run renames it, on $fs"
    rm -f -- "${dir:?}"/*
    cp master.bin "$dir/in.bin"
    cp other.bin "$dir/newcomer"
    start_held "$dir" TARNOVAL_TEST_RENAME_GATE -S -K -I in.bin -O out.bin
    if check "$what: the run renames the input before deleting it" test -e gate.reached; then
        ln "$dir/in.bin" "$dir/held"  # the input, kept under a name of the test's
        mv "$dir/newcomer" "$dir/in.bin"
        release_held
        expect_eq "$what: status" 0 "$status"
        check "$what: the other file back under the name" cmp -s other.bin "$dir/in.bin"
        check "$what: the input untouched" cmp -s master.bin "$dir/held"
        check "$what: the copy whole" cmp -s expected.bin "$dir/out.bin"
        expect_eq "$what: said why" "Input file in.bin not deleted: it was replaced during the copy." "$(cat held.err)"
        expect_eq "$what: nothing else left" "held in.bin out.bin " "$(entries "$dir")"
    else
        release_held
    fi
done

# A rename that the file system refuses (RENAME_NOREPLACE unknown to it):
# the input is not deleted without it, and the reason is told.
rm -f -- "${WORK:?}"/fs-work/*
cp master.bin fs-work/in.bin
(cd fs-work && TARNOVAL_TEST_IO_FAIL_RENAME=22 LD_PRELOAD="$TARNOVAL_IO_FAIL_LIB" \
    bounded 10 "$TARNOVAL" -S -K -I in.bin -O out.bin > "$WORK/refused.out" 2> "$WORK/refused.err" < /dev/null)
expect_eq "a refused rename: status" 0 "$?"
check "a refused rename: the input kept" cmp -s master.bin fs-work/in.bin
check "a refused rename: the copy whole" cmp -s expected.bin fs-work/out.bin
expect_eq "a refused rename: said why" "Input file in.bin not deleted: Invalid argument." "$(cat refused.err)"
expect_eq "a refused rename: nothing else left" "in.bin out.bin " "$(entries fs-work)"

# --- an append to the copy by another program during the final sync or
# the reading back is a change of the copy ---
#   what | the gate the run is held at
appends=("an append to the copy during its sync|TARNOVAL_TEST_IO_FSYNC_GATE"
         "an append to the copy during its reading back|TARNOVAL_TEST_READ_BACK_GATE")
for fs in "${file_systems[@]}"; do
    dir=$(folder_of "$fs")
    for row in "${appends[@]}"; do
        IFS='|' read -r what gate <<< "$row"
        what="$what, on $fs"
        rm -f -- "${dir:?}"/*
        cp master.bin "$dir/in.bin"
        start_held "$dir" "$gate" -S -K -I in.bin -O out.bin
        check "$what: the run reached the gate" test -e gate.reached
        printf 'x' >> "$dir/out.bin"
        release_held
        expect_eq "$what: status" 1 "$status"
        check "$what: the input kept" cmp -s master.bin "$dir/in.bin"
        expect_eq "$what: said why" \
            "tarnoval: out.bin: the file was changed by another program during the copy"$'\n'"Input file in.bin not deleted: the copy is not complete." \
            "$(cat held.err)"
    done
    rm -f -- "${dir:?}"/*
done

# --- one byte of the copy changed before it is read back keeps the input ---
# At the first and the last byte, at every offset of the first and the
# last stripes of 32 bytes, and around the edges of the blocks the pass
# and the reading back move (256 KiB, 1 MiB), for lengths around them.
#   length | offsets (end-N counts from the end)
block=$((256 * 1024))
changes=("1|0" "7|0 6" "8|0 7" "9|0 8" "33|0 31 32" "4097|4095 4096"
         "$((block - 1))|end-1" "$((block + 1))|$((block - 1)) $block"
         "$((4 * block + 3))|$((4 * block - 1)) $((4 * block)) end-1"
         "100000|$(seq -s ' ' 0 31) $(seq -s ' ' 99968 99999)")
head -c $((4 * block + 3)) /dev/urandom > long.bin
for row in "${changes[@]}"; do
    IFS='|' read -r length offsets <<< "$row"
    for offset in $offsets; do
        [[ $offset == end-* ]] && offset=$((length - ${offset#end-}))
        what="one byte of a $length-byte copy changed at $offset"
        rm -f -- "${WORK:?}"/fs-work/*
        head -c "$length" long.bin > fs-work/in.bin
        start_held fs-work TARNOVAL_TEST_IO_FSYNC_GATE -S -K -I in.bin -O out.bin
        [ -e gate.reached ] || fail "$what: the run never reached its sync"
        flip_byte fs-work/out.bin "$offset"
        release_held
        check "$what: the input kept" cmp -s <(head -c "$length" long.bin) fs-work/in.bin
        expect_eq "$what: status" 1 "$status"
        check "$what: reported" \
            grep -qxF "tarnoval: out.bin: the file was changed by another program during the copy" held.err
    done
done
rm -f -- "${WORK:?}"/fs-work/* long.bin
unmount_all

# --- room that a refused reservation took is given back ---
# ext4 keeps the blocks that a failed fallocate found before it ran out of
# room: a 64 MiB input onto a 32 MiB file system, the run ended by a read
# error after 1 MiB. Afterwards the copy holds no room beyond its size.
if [ -n "${TARNOVAL_E2E_PRIVATE_MOUNTS:-}" ] && command -v mkfs.ext4 > /dev/null; then
    truncate -s 32M small.img
    mkdir small
    if mkfs.ext4 -q -F small.img > /dev/null 2>&1 && mount -o loop small.img small 2>/dev/null; then
        mounted+=("$WORK/small")
        what="a reservation refused for lack of room, the run failing after 1 MiB"
        head -c $((64 * 1024 * 1024)) /dev/zero | tr '\0' 'q' > big.bin
        TARNOVAL_TEST_IO_FAIL_NAME=big.bin TARNOVAL_TEST_IO_FAIL_AFTER=1048576 TARNOVAL_TEST_IO_FAIL_ERRNO=5 \
            LD_PRELOAD="$TARNOVAL_IO_FAIL_LIB" bounded 30 "$TARNOVAL" -S -I big.bin -O small/out.bin > full.out 2> full.err < /dev/null
        expect_eq "$what: status" 1 "$?"
        check "$what: reported" grep -qxF "tarnoval: big.bin: Input/output error" full.err
        size=$(stat -c %s small/out.bin)
        held=$(($(stat -c '%b * %B' small/out.bin) - (size + 4095) / 4096 * 4096))
        check "$what: no room held beyond the copy (held $held bytes beyond its $size)" test "$held" -le 65536
        rm -f -- "${WORK:?}"/small/out.bin "${WORK:?}"/big.bin
        unmount_all
    else
        echo "skipped: a refused reservation (cannot make and mount an ext4 image here)"
    fi
else
    echo "skipped: a refused reservation (no mount namespace of our own, or no mkfs.ext4)"
fi

# --- an output folder its user may write but not read ---
# The copy is complete and synced, but its folder cannot be opened to sync
# the copy's name in it: the input stays, and nothing failed.
if [ "$(id -u)" = 0 ]; then
    chmod 755 "$WORK"
    mkdir -m 777 folder
    mkdir -m 733 wx
    cp master.bin folder/in.bin
    chmod 666 folder/in.bin
    what="an output folder of mode d-wx for its user"
    bounded 10 setpriv --reuid=65534 --regid=65534 --clear-groups \
        "$TARNOVAL" -S -K -I folder/in.bin -O wx/out.bin > wx.out 2> wx.err < /dev/null
    expect_eq "$what: status" 0 "$?"
    check "$what: the input kept" cmp -s master.bin folder/in.bin
    check "$what: the copy whole" cmp -s expected.bin wx/out.bin
    expect_eq "$what: said why" \
        "Input file folder/in.bin not deleted: the copy's folder $WORK/wx cannot be read to be synced." "$(cat wx.err)"
    chmod 700 "$WORK"
    rm -rf -- "${WORK:?}/folder" "${WORK:?}/wx"
else
    echo "skipped: an output folder of mode d-wx for another user (needs root)"
fi

finish
