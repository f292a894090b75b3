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
