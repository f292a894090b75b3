# The run sequence as a plain process: messages to the byte, exit
# statuses, and what happens to the files, for each way a run can end.
. "$(dirname "$0")/lib.sh"
cd "$WORK"

banner=$'\nTarnoval version 5.0\nPLEASE WAIT........\n\n'
head3=$'Questions or suggestions regarding Tarnoval should be directed\nto the author\n'
# The first contact line is a build setting: take it from the complete block.
printf 'abc' > sample.txt
bounded 5 "$TARNOVAL" -S -I sample.txt -O sample.out > complete.txt 2>&1
contact_name=$(sed -n '/^to the author$/{n;p;q}' complete.txt)

# run NAME ARGS...: stdout to NAME.out, stderr to NAME.err, status to $status.
run() {
    local name=$1
    shift
    bounded 5 "$TARNOVAL" "$@" > "$name.out" 2> "$name.err" < /dev/null
    status=$?
}

# --- early ends: message, the first three contact lines, status; the
# reason of an open failure (expected_err) on standard error ---
early_end_case() {
    local name=$1 expected_status=$2 message=$3
    shift 3
    run "$name" "$@"
    expect_eq "$name: status" "$expected_status" "$status"
    local expected="$banner$message$head3$contact_name"$'\n'$'\n'"$head3$contact_name"
    expect_eq "$name: output begins with message and contact head" "$expected" "$(head -c ${#expected} "$name.out")"
    expect_eq "$name: standard error" "${expected_err:-}" "$(cat "$name.err")"
}
no_input='tarnoval: no input file name (-I)' no_output='tarnoval: no output file name (-O)'
expected_err=$no_input early_end_case no_names 2 $'You Did not enter a input file name\n\n' -S
expected_err=$no_input early_end_case only_output 2 $'You Did not enter a input file name\n\n' -O x.out
expected_err=$no_input early_end_case empty_input_arg 2 $'You Did not enter a input file name\n\n' -I "" -O x.out
expected_err=$no_output early_end_case no_output 2 $'You Did not enter a output file name\n\n' -I sample.txt
expected_err=$no_input early_end_case plain_argument 2 $'You Did not enter a input file name\n\n' sample.txt -I sample.txt
expected_err='tarnoval: nothing-here: No such file or directory' early_end_case missing_input 1 $' Failed to open input file nothing-here.\n' -I nothing-here -O x.out
check "missing input: no output file created" test ! -e x.out
mkdir adir
expected_err='tarnoval: adir: Is a directory' early_end_case directory_input 1 $' Failed to open input file adir.\n' -I adir -O x.out
check "directory input: no output file created" test ! -e x.out
expected_err='tarnoval: no/such/dir/x: No such file or directory' early_end_case output_in_missing_dir 1 $' Failed to open output file no/such/dir/x.\n' -I sample.txt -O no/such/dir/x

# --- the same file as input and output is refused before it is emptied ---
printf 'keep me' > precious.txt
ln -s precious.txt soft.txt
ln precious.txt hard.txt
for alias in precious.txt soft.txt hard.txt ./precious.txt; do
    run same_file -S -K -I precious.txt -O "$alias"
    expect_eq "same file via $alias: status" 1 "$status"
    check "same file via $alias: refusal message" grep -qF " Failed to open output file $alias." same_file.out
    check "same file via $alias: reason given" grep -qF "It is the input file itself" same_file.out
    check "same file via $alias: the reason on standard error" grep -qxF \
        "tarnoval: $alias: it is the input file itself" same_file.err
    expect_eq "same file via $alias: input untouched" "keep me" "$(cat precious.txt)"
done

# --- completed runs ---
printf 'Hello' > hello.txt
printf 'old contents that are longer' > existing.out
run hello -S -I hello.txt -O existing.out
expect_eq "Hello: status" 0 "$status"
expect_eq "Hello: converted, existing output emptied first" "HELLO" "$(cat existing.out)"
check "Hello: count line" grep -qxF "Number of byte(s) change          4" hello.out
check "Hello: elapsed line" grep -qxE "Elapsed Time Tarnoval         --->  0 Minute\(s\) and [0-9]+ Second\(s\)" hello.out
expect_eq "Hello: banner, line feed, elapsed, count in order" \
    "$(printf '\nElapsed Time Tarnoval         --->  0 Minute(s) and 0 Second(s)\nNumber of byte(s) change          4\n')" \
    "$(sed -n '5,7p' hello.out | sed 's/and [0-9]* Second/and 0 Second/')"

# --- each option letter in either case, alone and in clusters ---
# options | display off (the elapsed-time summary) | input deleted | beeped
printf 'Mixed case' > letters.txt
letter_cases=("-S|1|0|0" "-s|1|0|0" "-K|0|1|0" "-k|0|1|0" "-T|0|0|1" "-t|0|0|1"
              "-kts|1|1|1" "-KTS|1|1|1" "-s -k -t|1|1|1" "-tS|1|0|1" "-Ks|1|1|0")
for entry in "${letter_cases[@]}"; do
    IFS='|' read -r options display_off deleted beeped <<< "$entry"
    cp letters.txt in.txt
    rm -f out.txt letters.wav
    # shellcheck disable=SC2086  # the options are words of their own
    TARNOVAL_SPEAKER_WAV="$WORK/letters.wav" run letters $options -I in.txt -O out.txt
    expect_eq "$options: status" 0 "$status"
    expect_eq "$options: copy made" "MIXED CASE" "$(cat out.txt)"
    expect_eq "$options: display off" "$display_off" "$(grep -c '^Elapsed Time Tarnoval ' letters.out)"
    expect_eq "$options: input deleted" "$deleted" "$(if [ -e in.txt ]; then echo 0; else echo 1; fi)"
    # Three tones of 250 ms in all are some 22 kB of samples.
    expect_eq "$options: beeped" "$beeped" "$(if [ "$(stat -c %s letters.wav 2>/dev/null || echo 0)" -gt 10000 ]; then echo 1; else echo 0; fi)"
done

printf 'second' > b.txt
run last_name_counts -S -I hello.txt -i b.txt -o last.out
expect_eq "two input names: the last one counts" "SECOND" "$(cat last.out)"

: > empty.txt
run empty_run -S -I empty.txt -O empty.out
expect_eq "empty input: status" 0 "$status"
is_empty_file() { [ -f "$1" ] && [ ! -s "$1" ]; }
check "empty input: empty output" is_empty_file empty.out
check "empty input: count 0" grep -qxF "Number of byte(s) change          0" empty_run.out

run rejected_option -S -x -I hello.txt -O r.out
expect_eq "rejected option: run goes on" 0 "$status"
expect_eq "rejected option: one report line" "get command line option: Invalid argument" "$(cat rejected_option.err)"

# Names of any length the system accepts; a name it rejects fails to open.
long_dir=$(printf 'd%.0s' $(seq 1 200))/$(printf 'e%.0s' $(seq 1 200))
mkdir -p "$long_dir"
long_name="$long_dir/$(printf 'f%.0s' $(seq 1 200)).txt"
printf 'long' > "$long_name"
run long_name -S -I "$long_name" -O "$long_name.out"
expect_eq "name of 600 characters: converted" "LONG" "$(cat "$long_name.out" 2>/dev/null)"
too_long=$(printf 'g%.0s' $(seq 1 300))
run too_long -S -I "$too_long" -O x.out
expect_eq "name the system rejects: status" 1 "$status"
check "name the system rejects: ordinary message" grep -qF " Failed to open input file $too_long." too_long.out

# --- read and write failures are reported and fail the run ---
run full -S -I hello.txt -O /dev/full
expect_eq "write failure: status" 1 "$status"
check "write failure: names the file and the reason on standard error" \
    grep -qxF "tarnoval: /dev/full: No space left on device" full.err
check "write failure: no reason mixed into standard output" bash -c "! grep -qF 'No space left' full.out"

finish
