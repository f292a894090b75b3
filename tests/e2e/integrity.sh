# The executable refuses to run when a byte the loader maps has changed,
# survives every usual way of stripping it, finds itself without /proc, and
# says so plainly when it cannot read itself at all.
# Needs TARNOVAL_NO_PROC_LIB (a preload library that hides /proc).
. "$(dirname "$0")/lib.sh"
: "${TARNOVAL_NO_PROC_LIB:?}"
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
cd "$WORK"
printf 'abc' > in.txt

# runs BINARY LABEL: a -S conversion must succeed.
runs() {
    rm -f out.txt
    "./$1" -S -I in.txt -O out.txt </dev/null >"$1.out" 2>&1
    expect_eq "$2: status 0" 0 $?
    expect_eq "$2: converts" "ABC" "$(cat out.txt 2>/dev/null)"
    check "$2: no integrity message" sh -c "! grep -q 'Integrity check' '$1.out'"
}

# refused BINARY LABEL: status 1, the damage named, no file touched.
refused() {
    rm -f out.txt
    "./$1" -S -I in.txt -O out.txt </dev/null >"$1.out" 2>&1
    expect_eq "$2: status 1" 1 $?
    check "$2: says it was changed" grep -qF "Integrity check failed: this copy of Tarnoval has been changed or damaged." "$1.out"
    check "$2: touches no file" test ! -e out.txt
}

# set_byte FILE OFFSET: adds one to the byte at OFFSET.
set_byte() {
    local byte
    byte=$(od -An -tu1 -j "$2" -N1 "$1" | tr -d ' ')
    printf "\\$(printf '%03o' $(( (byte + 1) % 256 )))" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none
}

cp "$TARNOVAL" sealed
runs sealed "sealed copy"

# Each way distributions strip a program keeps it running.
objcopy --only-keep-debug sealed sealed.debug
strips=(
    "debian helper|strip --remove-section=.comment --remove-section=.note --strip-unneeded"
    "plain strip|strip"
    "strip all|strip --strip-all"
    "debug link|objcopy --strip-debug --add-gnu-debuglink=sealed.debug"
)
n=0
for entry in "${strips[@]}"; do
    label=${entry%%|*}
    n=$((n + 1))
    cp sealed "stripped$n"
    ${entry#*|} "stripped$n"
    check "$label: bytes changed" sh -c "! cmp -s sealed stripped$n"
    runs "stripped$n" "$label"
done

# A changed byte of text (a message) and of code (a function that has not
# run when the check is made), in the sealed and in a stripped copy.
text_offset=$(grep -obaF 'PLEASE WAIT' sealed | head -n 1 | cut -d: -f1)
check "message text found" test -n "$text_offset"
code_offset=$(readelf -W -s sealed | awk '$8 == "_ZN3app12convert_passEv" { print $2, $3; exit }' | {
    read -r address size
    read -r section_address section_offset < <(readelf -W -S sealed |
        sed -n 's/^ *\[ *[0-9]*\] \.text  *PROGBITS  *\([0-9a-f]*\) \([0-9a-f]*\) .*/\1 \2/p')
    [ -n "${address:-}" ] && [ -n "${section_address:-}" ] &&
        echo $(( 16#$address - 16#$section_address + 16#$section_offset + size / 2 ))
})
check "code of the conversion pass found" test -n "$code_offset"
for kind in text code; do
    offset_var=${kind}_offset
    cp sealed "altered-$kind"
    set_byte "altered-$kind" "${!offset_var:-0}"
    refused "altered-$kind" "changed $kind"
    cp stripped1 "stripped-altered-$kind"
    # Stripping moves nothing the loader maps: the same offset holds the same byte.
    set_byte "stripped-altered-$kind" "${!offset_var:-0}"
    refused "stripped-altered-$kind" "stripped, changed $kind"
done

# No /proc: the program finds itself by the name it was started by.
rm -f out.txt
LD_PRELOAD="$TARNOVAL_NO_PROC_LIB" ./stripped1 -S -I in.txt -O out.txt </dev/null >noproc.out 2>&1
expect_eq "no /proc: status 0" 0 $?
expect_eq "no /proc: converts" "ABC" "$(cat out.txt 2>/dev/null)"
# Started under another name, it finds itself by the name the kernel was given.
rm -f out.txt
(LD_PRELOAD="$TARNOVAL_NO_PROC_LIB" exec -a tarnoval-elsewhere ./stripped1 -S -I in.txt -O out.txt </dev/null >noproc-name.out 2>&1)
expect_eq "no /proc, other argv[0]: status 0" 0 $?
expect_eq "no /proc, other argv[0]: converts" "ABC" "$(cat out.txt 2>/dev/null)"
# Neither /proc nor the name the kernel was given: argv[0], found along PATH.
mkdir bin hidden && cp stripped1 bin/tarnoval-on-path && cp stripped1 hidden/
rm -f out.txt
(PATH="$WORK/bin:$PATH" TARNOVAL_TEST_HIDE_PATH="$WORK/hidden/" LD_PRELOAD="$TARNOVAL_NO_PROC_LIB" \
    exec -a tarnoval-on-path "$WORK/hidden/stripped1" -S -I in.txt -O out.txt </dev/null >noproc-path.out 2>&1)
expect_eq "no /proc, no kernel name: status 0" 0 $?
expect_eq "no /proc, no kernel name: converts" "ABC" "$(cat out.txt 2>/dev/null)"
# Started through the dynamic loader, /proc/self/exe names the loader.
loader=$(readelf -W -l sealed | sed -n 's/.*\[Requesting program interpreter: \(.*\)\]/\1/p')
if [ -x "$loader" ]; then
    rm -f out.txt
    "$loader" ./stripped1 -S -I in.txt -O out.txt </dev/null >loader.out 2>&1
    expect_eq "through the loader: status 0" 0 $?
    expect_eq "through the loader: converts" "ABC" "$(cat out.txt 2>/dev/null)"
fi
rm -f out.txt
LD_PRELOAD="$TARNOVAL_NO_PROC_LIB" ./altered-text -S -I in.txt -O out.txt </dev/null >noproc-altered.out 2>&1
expect_eq "no /proc, changed text: status 1" 1 $?
check "no /proc, changed text: says it was changed" grep -qF "Integrity check failed" noproc-altered.out
check "no /proc, changed text: touches no file" test ! -e out.txt
# Standard output as the output: the refusal and its contact lines go to standard error.
./altered-text -S -I in.txt -O /dev/stdout </dev/null >altered-stdout.out 2>altered-stdout.err
expect_eq "changed text, -O /dev/stdout: status 1" 1 $?
check "changed text, -O /dev/stdout: nothing on standard output" test ! -s altered-stdout.out
check "changed text, -O /dev/stdout: said on standard error" grep -qF "Integrity check failed" altered-stdout.err

# Execute-only (mode 0711), run by a user who may not read it: nothing is
# known about the file, so it must not be called damaged.
if [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null; then
    chmod 0711 "$WORK"
    cp sealed execute-only
    chmod 0711 execute-only
    as_nobody() { setpriv --reuid=65534 --regid=65534 --clear-groups "$@"; }
    as_nobody ./execute-only -S -I in.txt -O /dev/null </dev/null >exec-only.out 2>exec-only.err
    expect_eq "execute-only: status 1" 1 $?
    check "execute-only: says it cannot read itself" \
        grep -qF "Integrity check not possible: Tarnoval cannot read its own executable file." exec-only.out
    check "execute-only: not called damaged" sh -c "! grep -qi 'damaged' exec-only.out exec-only.err"
    expect_eq "execute-only: the file and the reason on standard error" \
        "tarnoval: ./execute-only: Permission denied" "$(cat exec-only.err)"
    # The same user runs a readable copy: the refusal above is the mode's doing.
    chmod 0755 sealed
    as_nobody ./sealed -S -I in.txt -O /dev/null </dev/null >readable.out 2>&1
    expect_eq "readable copy, same user: status 0" 0 $?
else
    echo "SKIP: the execute-only case needs root and setpriv"
fi
finish
