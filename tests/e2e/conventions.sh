# The conventions users expect of a command-line program: --help and
# --version as the only argument, and the reason beside an open failure.
. "$(dirname "$0")/lib.sh"
cd "$WORK"

# run NAME ARGS...: runs the program with no terminal and no input; keeps
# standard output, standard error and the status.
run() {
    local name=$1
    shift
    bounded 5 "$TARNOVAL" "$@" </dev/null >"$name.out" 2>"$name.err"
    echo $? >"$name.status"
}

run help --help
expect_eq "--help: status 0" 0 "$(cat help.status)"
check "--help: the usage text on standard output" grep -qF "  -I <input file name>   To tell the utility the input file name." help.out
check "--help: every option" sh -c 'for o in -I -O -K -T -S --help --version; do grep -q "^  $o " help.out || exit 1; done'
expect_eq "--help: a usage line first" "Usage: tarnoval -I INPUT -O OUTPUT [-K] [-T] [-S]" "$(head -n 1 help.out)"
check "--help: -K deletes the input, and the case cannot be given back" \
    sh -c 'tr "\n" " " <help.out | grep -q "DELETES the input file.*cannot give the letter case back"'
check "--help: where to report problems, last" sh -c 'tail -n 2 help.out | head -n 1 | grep -q "^Report problems to .*:$"'
expect_eq "--help: nothing on standard error" "" "$(cat help.err)"
check "--help: no key prompt, no contact block" sh -c "! grep -qe 'Press any key' -e 'Questions or suggestions' help.out"

run version --version
expect_eq "--version: status 0" 0 "$(cat version.status)"
expect_eq "--version: the program's name, its package's and the version first" "tarnoval (Tarnoval) 5.0" "$(head -n 1 version.out)"
check "--version: then the copyright" sh -c 'sed -n 2p version.out | grep -q "^Copyright (C) [0-9]\{4\} ."'
check "--version: the licence" grep -q '^License MIT' version.out
check "--version: no warranty" grep -qxF "There is NO WARRANTY, to the extent permitted by law." version.out
expect_eq "--version: nothing on standard error" "" "$(cat version.err)"

# Their text is all they give: one that cannot be written is a failure.
for option in --help --version; do
    bounded 5 "$TARNOVAL" "$option" </dev/null >/dev/full 2>full.err
    expect_eq "$option > /dev/full: status 1" 1 "$?"
    expect_eq "$option > /dev/full: the reason on standard error" \
        "tarnoval: standard output: No space left on device" "$(cat full.err)"
done

# Anywhere else the long names are ordinary arguments of the scanner.
printf 'abc' >in.txt
run mixed -S -I in.txt -O out.txt --help
expect_eq "--help among others: an ordinary run" 0 "$(cat mixed.status)"
expect_eq "--help among others: converts" "ABC" "$(cat out.txt 2>/dev/null)"
check "--help among others: no usage text" sh -c "! grep -qF 'Example usage' mixed.out"
run version_first --version -S
expect_eq "--version among others: the scanner's run, no names" 2 "$(cat version_first.status)"
check "--version among others: says so" grep -qF "You Did not enter a input file name" version_first.out
run prefix --hel
check "a mere prefix is no --help" sh -c "! grep -qF 'Example usage' prefix.out"

# Open failures: the message as it was on standard output, the reason on
# standard error.
mkdir directory
printf 'x' >denied.txt
chmod 000 denied.txt
cases=(
    "missing input|-I missing.txt -O out2.txt| Failed to open input file missing.txt.|tarnoval: missing.txt: No such file or directory"
    "directory as input|-I directory -O out2.txt| Failed to open input file directory.|tarnoval: directory: Is a directory"
    "output in a missing folder|-I in.txt -O nowhere/out.txt| Failed to open output file nowhere/out.txt.|tarnoval: nowhere/out.txt: No such file or directory"
    "directory as output|-I in.txt -O directory| Failed to open output file directory.|tarnoval: directory: Is a directory"
)
cases+=("denied input|-I denied.txt -O out2.txt| Failed to open input file denied.txt.|tarnoval: denied.txt: Permission denied")
# Root may read any file, so as root (as in CI) the program runs as a user
# without rights for every case: its own copy, in a folder that user may
# pass through.
as_other=()
if [ "$(id -u)" -eq 0 ]; then
    check "setpriv at hand to run as another user" command -v setpriv
    chmod 0711 "$WORK"
    cp "$TARNOVAL" "$WORK/tarnoval"
    chmod 0755 "$WORK/tarnoval"
    as_other=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
for entry in "${cases[@]}"; do
    IFS='|' read -r label arguments message reason <<<"$entry"
    # shellcheck disable=SC2086
    if [ ${#as_other[@]} -gt 0 ]; then
        timeout -k 1 5 "${as_other[@]}" "$WORK/tarnoval" -S $arguments </dev/null >case.out 2>case.err
        echo $? >case.status
        grep -qxE "124|137" case.status && give_up "$label: still running after 5 s"
    else
        run case -S $arguments
    fi
    expect_eq "$label: status 1" 1 "$(cat case.status)"
    check "$label: the message on standard output" grep -qxF -- "$message" case.out
    expect_eq "$label: the reason on standard error" "$reason" "$(cat case.err)"
    check "$label: no output file" test ! -e out2.txt
done
finish
