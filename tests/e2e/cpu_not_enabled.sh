# The program on a processor that has AVX2 where the system has not
# enabled it: qemu's emulated Haswell without XSAVE, where the C library
# has AVX2 present but not active and its instructions are illegal. The
# copy is made whole and right there, the changed bytes counted, with and
# without the display.
. "$(dirname "$0")/lib.sh"
cd "$WORK"
command -v qemu-x86_64 > /dev/null || give_up "qemu-x86_64 is missing (tools/setup_deps.sh installs qemu-user)"

# Every byte value, and letters across many 32-byte stripes and a tail.
{
    for ((i = 0; i < 256; i++)); do printf "\\$(printf %03o "$i")"; done
    head -c 300000 /dev/urandom
    head -c 70001 /dev/zero | tr '\0' m
} > in.bin
LC_ALL=C tr a-z A-Z < in.bin > expected.bin
letters=$(LC_ALL=C tr -cd a-z < in.bin | wc -c)

for options in "-S" ""; do
    label="no XSAVE${options:+, $options}"
    rm -f out.bin
    bounded 60 qemu-x86_64 -cpu Haswell,-xsave "$TARNOVAL" $options -I in.bin -O out.bin < /dev/null > run.out 2> run.err
    expect_eq "$label: status" 0 "$?"
    check "$label: the copy right" cmp -s expected.bin out.bin
    check "$label: the changed bytes counted" grep -qE "^Number of byte\(s\) change +$letters\$" run.out
    expect_eq "$label: nothing on standard error" "" "$(grep -v 'warning: TCG' run.err)"
done

finish
