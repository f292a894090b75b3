#!/usr/bin/env bash
# Cross-builds the program for another architecture with a plain toolchain
# file and runs it there under qemu's user-mode emulation: the conversion
# against tr, the seal of a stripped and of a changed copy, an open failure,
# and with --large a sparse input over 2 GiB.
#
#   tools/check_cross.sh aarch64|armhf [--large]
#
# Builds in build/ARCH (the CMake preset of that name). Needs the packages
# g++-aarch64-linux-gnu or g++-arm-linux-gnueabihf, and qemu-user
# (tools/setup_deps.sh ci installs them).
set -u

repo=$(cd "$(dirname "$0")/.." && pwd)
arch=${1:-}
large=0
[ "${2:-}" = --large ] && large=1
case $arch in
    aarch64) triple=aarch64-linux-gnu qemu=qemu-aarch64 ;;
    armhf) triple=arm-linux-gnueabihf qemu=qemu-arm ;;
    *) echo "usage: $0 aarch64|armhf [--large]" >&2; exit 2 ;;
esac
#   tool | the Debian package that has it
for row in "$triple-g++|g++-$triple" "$triple-strip|binutils-$triple" "$qemu|qemu-user" "cmake|cmake" "readelf|binutils"; do
    tool=${row%%|*}
    command -v "$tool" >/dev/null || { echo "missing tool: $tool (Debian: apt-get install ${row#*|})" >&2; exit 1; }
done

CHECK_LABEL=$arch
. "$repo/tools/check_helpers.sh"
# The caller's job count, else one per processor this process may use.
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}

work=$(mktemp -d "${TMPDIR:-/tmp}/tarnoval-cross.XXXXXX")
trap 'rm -rf "$work"' EXIT

build="$repo/build/$arch"
(cd "$repo" && cmake --preset "$arch" >"$work/configure.log" 2>&1 && cmake --build --preset "$arch" >"$work/build.log" 2>&1) || {
    cat "$work/configure.log" "$work/build.log" 2>/dev/null | tail -n 40 >&2
    echo "$arch: the cross build failed" >&2
    exit 1
}
binary="$build/tarnoval"
export QEMU_LD_PREFIX="/usr/$triple"
run() { "$qemu" "$@" </dev/null; }

case $arch in
    aarch64) machine=AArch64 ;;
    armhf) machine=ARM ;;
esac
check "built for $arch" sh -c "readelf -h '$binary' | grep -q 'Machine: *$machine\$'"

write_every_byte_input "$work/input.bin"
LC_ALL=C tr a-z A-Z <"$work/input.bin" >"$work/expected.bin"
lower=$(LC_ALL=C tr -cd a-z <"$work/input.bin" | wc -c)

run "$binary" -S -I "$work/input.bin" -O "$work/out-s.bin" >"$work/stdout-s" 2>&1
expect_eq "-S run: status" 0 $?
check "-S run: output equals tr" cmp -s "$work/expected.bin" "$work/out-s.bin"
check "-S run: count line" grep -q "^Number of byte(s) change          $lower\$" "$work/stdout-s"
run "$binary" -I "$work/input.bin" -O "$work/out-d.bin" >"$work/stdout-d" 2>&1
expect_eq "display run: status" 0 $?
check "display run: output equals tr" cmp -s "$work/expected.bin" "$work/out-d.bin"

run "$binary" -S -I "$work/missing" -O "$work/never" >"$work/stdout-m" 2>"$work/stderr-m"
expect_eq "missing input: status" 1 $?
check "missing input: no output file" test ! -e "$work/never"
check "missing input: the reason" grep -qF "tarnoval: $work/missing: No such file or directory" "$work/stderr-m"

# The seal, written on this machine into the target's executable, survives
# the target's strip and still catches a changed byte of text.
cp "$binary" "$work/stripped"
"$triple-strip" --remove-section=.comment --remove-section=.note --strip-unneeded "$work/stripped"
check "strip changed the bytes" sh -c "! cmp -s '$binary' '$work/stripped'"
run "$work/stripped" -S -I "$work/input.bin" -O "$work/out-strip.bin" >"$work/stdout-strip" 2>&1
expect_eq "stripped copy: status" 0 $?
check "stripped copy: output equals tr" cmp -s "$work/expected.bin" "$work/out-strip.bin"
cp "$binary" "$work/altered"
offset=$(grep -obaF 'PLEASE WAIT' "$work/altered" | head -n 1 | cut -d: -f1)
check "message text found" test -n "$offset"
printf 'Q' | dd of="$work/altered" bs=1 seek="${offset:-0}" conv=notrunc status=none
run "$work/altered" -S -I "$work/input.bin" -O "$work/out-altered.bin" >"$work/stdout-altered" 2>&1
expect_eq "changed copy: status" 1 $?
check "changed copy: refused" grep -qF "Integrity check failed" "$work/stdout-altered"
check "changed copy: no output file" test ! -e "$work/out-altered.bin"

if [ "$large" -eq 1 ]; then
    # Just over 2 GiB, sparse, with letters at both ends: a 32-bit offset
    # without large-file support cannot open or measure it.
    big="$work/big.bin"
    printf 'abc' >"$big"
    truncate -s $((2 * 1024 * 1024 * 1024 + 4096 - 3)) "$big"
    printf 'xyz' >>"$big"
    run "$binary" -S -I "$big" -O "$work/big-out.bin" >"$work/stdout-big" 2>&1
    expect_eq "over 2 GiB: status" 0 $?
    check "over 2 GiB: count line" grep -q '^Number of byte(s) change          6$' "$work/stdout-big"
    expect_eq "over 2 GiB: output length" "$(stat -c %s "$big")" "$(stat -c %s "$work/big-out.bin" 2>/dev/null)"
    expect_eq "over 2 GiB: first bytes" "ABC" "$(head -c 3 "$work/big-out.bin" 2>/dev/null)"
    expect_eq "over 2 GiB: last bytes" "XYZ" "$(tail -c 3 "$work/big-out.bin" 2>/dev/null)"
    rm -f -- "${work:?}/big-out.bin"
fi

check_result
