# The pass through the real binary against tr on random files whose sizes
# fall on and around the block sizes a pass may use and their multiples,
# read from a regular file and from a pipe (short reads).
. "$(dirname "$0")/lib.sh"
cd "$WORK"

# Letter-heavy text and arbitrary bytes, cut to each size.
LC_ALL=C tr -dc 'a-zA-Z \n\r{}`@[' < /dev/urandom | head -c 3200000 > text.pool
head -c 3200000 /dev/urandom > bytes.pool

# compare NAME: the output NAME.out and the log NAME.log against tr on NAME.
compare() {
    local name=$1 status=$2
    expect_eq "$name: status" 0 "$status"
    check "$name: bytes as tr gives them" cmp -s <(LC_ALL=C tr a-z A-Z < "$name") "$name.out"
    local count
    count=$(LC_ALL=C tr -cd a-z < "$name" | wc -c)
    check "$name: count line $count" grep -qxF "Number of byte(s) change          $count" "$name.log"
}

sizes=(1 63 64 65 4095 4096 4097)
for block in 65536 262144 1048576; do
    for multiple in 1 2 3; do
        size=$((block * multiple))
        if [ "$size" -le 3200000 ]; then sizes+=($((size - 1)) "$size" $((size + 1))); fi
    done
done

kind=0
for size in "${sizes[@]}"; do
    pool=text.pool
    if [ $((kind % 2)) -eq 1 ]; then pool=bytes.pool; fi
    kind=$((kind + 1))
    name="$pool.$size"
    head -c "$size" "$pool" > "$name"
    bounded 5 "$TARNOVAL" -S -I "$name" -O "$name.out" > "$name.log" 2>&1 < /dev/null
    compare "$name" $?
done

# From a pipe the reads come in pieces of any size.
for pool in text.pool bytes.pool; do
    cat "$pool" | bounded 10 "$TARNOVAL" -S -I /dev/stdin -O "$pool.out" > "$pool.log" 2>&1
    compare "$pool" $?
done

finish
