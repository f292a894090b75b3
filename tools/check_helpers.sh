# Counted checks for the test and check scripts, which source this file:
# a FAIL line on standard error for each failed check, and a result line.
# CHECK_LABEL, when set, heads every failure and the result line.
failures=0
checks=0

fail() {
    echo "FAIL: ${CHECK_LABEL:+$CHECK_LABEL: }$*" >&2
    failures=$((failures + 1))
}

# check DESCRIPTION COMMAND...: runs COMMAND, counts a failure if it fails.
check() {
    local description=$1
    shift
    checks=$((checks + 1))
    if ! "$@"; then fail "$description"; fi
}

# expect_eq DESCRIPTION EXPECTED ACTUAL
expect_eq() {
    checks=$((checks + 1))
    if [ "$2" != "$3" ]; then
        fail "$1"
        printf '  expected: %q\n  actual:   %q\n' "$2" "$3" >&2
    fi
}

# check_result: prints the result line; true when nothing failed.
check_result() {
    echo "${CHECK_LABEL:+$CHECK_LABEL: }$((checks - failures)) passed, $failures failed"
    [ "$failures" -eq 0 ]
}

# write_every_byte_input FILE: a text with lines, every byte value 0 to 255
# and no final line feed, for the checks of the conversion against tr.
write_every_byte_input() {
    {
        printf 'Hello, World: abc xyz ABC 0123 {}[]`~\r\n'
        write_byte_values
        printf 'the quick brown fox jumps over the lazy dog'
    } >"$1"
}

# write_byte_values: every byte value, 0 to 255, once, on standard output.
write_byte_values() {
    local value
    for value in $(seq 0 255); do printf "\\$(printf '%03o' "$value")"; done
}
