# The executable refuses to run when a byte of its code or text has
# changed, and survives every usual way of stripping it and the post-link
# steps of distributions (a new build id, a relocated dynamic section).
# Needs TARNOVAL_NO_PROC_LIB (a preload library that hides /proc).
. "$(dirname "$0")/lib.sh"
: "${TARNOVAL_NO_PROC_LIB:?}"
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
cd "$WORK"
printf 'abc' > in.txt

# runs BINARY LABEL: a -S conversion must succeed.
runs() {
    rm -f out.txt
    bounded 5 "./$1" -S -I in.txt -O out.txt </dev/null >"$1.out" 2>&1
    expect_eq "$2: status 0" 0 $?
    expect_eq "$2: converts" "ABC" "$(cat out.txt 2>/dev/null)"
    check "$2: no integrity message" sh -c "! grep -q 'Integrity check' '$1.out'"
}

# refused BINARY LABEL: status 1, the damage named, no file touched.
refused() {
    rm -f out.txt
    bounded 5 "./$1" -S -I in.txt -O out.txt </dev/null >"$1.out" 2>"$1.err"
    expect_eq "$2: status 1" 1 $?
    check "$2: says it was changed" grep -qF "Integrity check failed: this copy of Tarnoval has been changed or damaged." "$1.out"
    check "$2: the reason on standard error" \
        grep -qxF "tarnoval: integrity check failed: the program has been changed or damaged" "$1.err"
    check "$2: touches no file" test ! -e out.txt
}

# set_byte FILE OFFSET: adds one to the byte at OFFSET.
set_byte() {
    local byte
    byte=$(od -An -tu1 -j "$2" -N1 "$1" | tr -d ' ')
    printf "\\$(printf '%03o' $(( (byte + 1) % 256 )))" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none
}

# file_offset_of_text FILE: where .text lies in FILE.
file_offset_of_text() {
    readelf -W -S "$1" | sed -n 's/^ *\[ *[0-9]*\] \.text  *PROGBITS  *[0-9a-f]* \([0-9a-f]*\) .*/\1/p' |
        { read -r offset; echo $((16#${offset:-0})); }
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
code_offset=$(readelf -W -s sealed | awk '$8 ~ /^_ZN3app12convert_passE/ { print $2, $3; exit }' | {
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

# The post-link steps of distributions: a new build id (what the debuginfo
# step of RPM-based ones does), a new run path and loader (how Nix-style ones
# relocate every program; the dynamic section and the loader's name move).
if command -v debugedit >/dev/null && command -v patchelf >/dev/null; then
    cp sealed rebuilt-id
    debugedit -i --build-id-seed=tarnoval-5.0-1 rebuilt-id >/dev/null
    check "build id rewritten: bytes changed" sh -c "! cmp -s sealed rebuilt-id"
    runs rebuilt-id "build id rewritten"
    loader=$(readelf -W -l sealed | sed -n 's/.*\[Requesting program interpreter: \(.*\)\]/\1/p')
    mkdir -p "$WORK/a-store-path-longer-than-the-old-one/lib"
    ln -s "$loader" "$WORK/a-store-path-longer-than-the-old-one/lib/loader.so"
    cp sealed relocated
    patchelf --set-rpath "$WORK/a-store-path-longer-than-the-old-one/lib:/opt/elsewhere/lib" relocated
    patchelf --set-interpreter "$WORK/a-store-path-longer-than-the-old-one/lib/loader.so" relocated
    check "relocated: run path set" sh -c "readelf -d relocated | grep -q 'a-store-path-longer-than-the-old-one'"
    runs relocated "new run path and loader"
    cp relocated relocated-stripped
    strip relocated-stripped
    runs relocated-stripped "relocated, then stripped"
    # The same text and code, wherever the relocation put them in the file.
    cp relocated relocated-altered-text
    set_byte relocated-altered-text "$(grep -obaF 'PLEASE WAIT' relocated | head -n 1 | cut -d: -f1)"
    refused relocated-altered-text "relocated, changed text"
    cp relocated relocated-altered-code
    set_byte relocated-altered-code \
        $(( ${code_offset:-0} + $(file_offset_of_text relocated) - $(file_offset_of_text sealed) ))
    refused relocated-altered-code "relocated, changed code"
else
    fail "debugedit and patchelf are missing (tools/setup_deps.sh test installs them)"
fi

# The check reads the mapped program, not its file: no /proc needed, and a
# program its user may run but not read (mode 0711) runs.
rm -f out.txt
LD_PRELOAD="$TARNOVAL_NO_PROC_LIB" bounded 5 ./stripped1 -S -I in.txt -O out.txt </dev/null >noproc.out 2>&1
expect_eq "no /proc: status 0" 0 $?
expect_eq "no /proc: converts" "ABC" "$(cat out.txt 2>/dev/null)"
rm -f out.txt
LD_PRELOAD="$TARNOVAL_NO_PROC_LIB" bounded 5 ./altered-text -S -I in.txt -O out.txt </dev/null >noproc-altered.out 2>&1
expect_eq "no /proc, changed text: status 1" 1 $?
check "no /proc, changed text: says it was changed" grep -qF "Integrity check failed" noproc-altered.out
check "no /proc, changed text: touches no file" test ! -e out.txt
# Started through the dynamic loader, the program is mapped by the loader.
loader=$(readelf -W -l sealed | sed -n 's/.*\[Requesting program interpreter: \(.*\)\]/\1/p')
if [ -x "$loader" ]; then
    runs_through_loader() {
        rm -f out.txt
        bounded 5 "$loader" "./$1" -S -I in.txt -O out.txt </dev/null >"$1-loader.out" 2>&1
    }
    runs_through_loader stripped1
    expect_eq "through the loader: status 0" 0 $?
    expect_eq "through the loader: converts" "ABC" "$(cat out.txt 2>/dev/null)"
    runs_through_loader altered-code
    expect_eq "through the loader, changed code: status 1" 1 $?
fi
# Standard output as the output: the refusal and its contact lines go to standard error.
bounded 5 ./altered-text -S -I in.txt -O /dev/stdout </dev/null >altered-stdout.out 2>altered-stdout.err
expect_eq "changed text, -O /dev/stdout: status 1" 1 $?
check "changed text, -O /dev/stdout: nothing on standard output" test ! -s altered-stdout.out
check "changed text, -O /dev/stdout: said on standard error" grep -qF "Integrity check failed" altered-stdout.err

if [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null; then
    chmod 0711 "$WORK"
    cp sealed execute-only
    chmod 0711 execute-only
    bounded 5 setpriv --reuid=65534 --regid=65534 --clear-groups ./execute-only -S -I in.txt -O /dev/null \
        </dev/null >exec-only.out 2>&1
    expect_eq "execute-only, another user: status 0" 0 $?
    check "execute-only: no integrity message" sh -c "! grep -q 'Integrity check' exec-only.out"
else
    echo "SKIP: the execute-only case needs root and setpriv"
fi
finish
