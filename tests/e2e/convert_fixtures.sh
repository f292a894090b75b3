# The conversion through the real binary on small fixture files, with tr as
# the oracle for the bytes and the count line; and failures in mid-pass.
. "$(dirname "$0")/lib.sh"
cd "$WORK"

# convert_case NAME: converts NAME with -S and checks status, bytes, count.
convert_case() {
    local name=$1
    printf 'left over from before, longer than some fixtures' > "$name.out"
    bounded 5 "$TARNOVAL" -S -I "$name" -O "$name.out" > "$name.log" 2>&1 < /dev/null
    expect_eq "$name: status" 0 "$?"
    LC_ALL=C tr a-z A-Z < "$name" > "$name.expected"
    check "$name: bytes as tr gives them" cmp "$name.expected" "$name.out"
    local count
    count=$(LC_ALL=C tr -cd a-z < "$name" | wc -c)
    check "$name: count line $count" grep -qxF "Number of byte(s) change          $count" "$name.log"
}

write_byte_values > all_bytes
printf 'one\r\ntwo\nthree\r\x1a\x00four\x00\x1a\r\n\n\rz\x1a' > line_ends
: > empty
printf 'q' > one_lower
printf 'Q' > one_upper
printf '\0' > one_zero
# Every byte value next to every other, across more than one vector.
for _ in $(seq 40); do cat all_bytes; done > all_bytes_repeated
for fixture in all_bytes line_ends empty one_lower one_upper one_zero all_bytes_repeated; do
    convert_case "$fixture"
done
expect_eq "empty: count is 0" "Number of byte(s) change          0" "$(grep '^Number' empty.log)"
expect_eq "all bytes: 26 changed" "Number of byte(s) change          26" "$(grep '^Number' all_bytes.log)"

# A read that fails: nothing is counted as a completed pass.
bounded 5 "$TARNOVAL" -S -I /proc/self/mem -O mem.out > mem.log 2>&1 < /dev/null
expect_eq "read failure: status" 1 "$?"
check "read failure: names the file and the reason" grep -qxF "tarnoval: /proc/self/mem: Input/output error" mem.log

# A write that fails after several blocks (file size limit, the signal
# ignored so that the write reports it): failure, and -K keeps the input.
head -c 3000000 /dev/urandom > big
cp big big.master
(trap '' XFSZ; ulimit -f 1000; exec timeout -k 1 10 "$TARNOVAL" -S -K -I big -O big.out > big.log 2>&1 < /dev/null)
expect_eq "write failure in mid-pass: status" 1 "$?"
check "write failure in mid-pass: reported" grep -qxF "tarnoval: big.out: File too large" big.log
check "write failure in mid-pass: input kept despite -K" cmp -s big.master big
check "write failure in mid-pass: what was written is converted" \
    cmp -s big.out <(LC_ALL=C tr a-z A-Z < big | head -c "$(stat -c %s big.out)")

finish
