# The closing block through a pipe, to the byte: after a completed run,
# after each early end (where its first three lines come twice) and after
# the usage pages.
. "$(dirname "$0")/lib.sh"
cd "$WORK"
: "${TARNOVAL_CONTACT_NAME:?} ${TARNOVAL_CONTACT_ADDRESS:?} ${TARNOVAL_CONTACT_TOWN:?} ${TARNOVAL_CONTACT_PHONE:?}"

banner=$'\nTarnoval version 5.0\nPLEASE WAIT........\n\n'
head3=$'Questions or suggestions regarding Tarnoval should be directed\nto the author\n'"$TARNOVAL_CONTACT_NAME"$'\n'
block="$head3$TARNOVAL_CONTACT_ADDRESS"$'\n'"$TARNOVAL_CONTACT_TOWN"$'\n\n'"$TARNOVAL_CONTACT_PHONE"$'\n\n'

# run NAME ARGS...: stdout to NAME.out (compared with an X appended, so that
# trailing line feeds count), stderr to NAME.err, status to $status.
run() {
    local name=$1
    shift
    bounded 5 "$TARNOVAL" "$@" > "$name.out" 2> "$name.err" < /dev/null
    status=$?
    actual=$(cat "$name.out"; echo X)
}

printf 'abc' > abc.txt
# The clock held 1 ms after the start (a preload library): the summary reads
# 0 seconds however slow the machine.
TARNOVAL_TEST_CLOCK_JUMP_MS=1 LD_PRELOAD="$TARNOVAL_CLOCK_FAIL_LIB" \
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" run complete -S -I abc.txt -O abc.out
expect_eq "completed run: status" 0 "$status"
expect_eq "completed run: summary, empty line, block" \
    "$banner"$'\nElapsed Time Tarnoval         --->  0 Minute(s) and 0 Second(s)\nNumber of byte(s) change          3\n\n'"${block}X" \
    "$actual"
expect_eq "completed run: no standard error" "" "$(cat complete.err)"

# early_end NAME STATUS MESSAGE ARGS...
early_end() {
    local name=$1 expected_status=$2 message=$3
    shift 3
    run "$name" "$@"
    expect_eq "$name: status" "$expected_status" "$status"
    expect_eq "$name: head of the block, empty line, whole block" \
        "$banner$message$head3"$'\n'"${block}X" "$actual"
}
early_end no_input_name 2 $'You Did not enter a input file name\n\n' -S -T -K
early_end no_output_name 2 $'You Did not enter a output file name\n\n' -S -K -I abc.txt
early_end input_missing 1 $' Failed to open input file missing.txt.\n' -S -I missing.txt -O x.out
early_end output_unwritable 1 $' Failed to open output file no/dir/x.out.\n' -S -K -I abc.txt -O no/dir/x.out
check "early ends with -K: the input stays" test "$(cat abc.txt)" = abc

# Usage pages (no argument, standard input at its end): the block closes
# them. They own the screen, so standard output is its transcript, which
# leaves out the blank rows at the bottom.
run usage
expect_eq "usage pages: status" 0 "$status"
tail_text=$'Press any key to continue:\n\n\n\n'"$block"
tail_text=$(printf '%s' "$tail_text")  # without the trailing line feeds
usage_text=$(cat usage.out)
expect_eq "usage pages: end with the empty line and the block" "$tail_text" "${usage_text: -${#tail_text}}"
expect_eq "usage pages: the block once" 1 "$(grep -c '^to the author$' usage.out)"

finish
