# Odd file names: each works, or fails with the ordinary message; a message
# shows a plain name as typed, and a name's control bytes never act on the
# terminal.
. "$(dirname "$0")/lib.sh"
cd "$WORK"

printf 'mixed Case text, \xc3\xa9t\xc3\xa9\n\x00\xff end\n' > sample
LC_ALL=C tr a-z A-Z < sample > sample.expected
contact_head="Questions or suggestions regarding Tarnoval should be directed"

# Nested directories give a name of 4,000 bytes and more that the system
# accepts; one component longer than 255 bytes it rejects.
component=$(printf 'd%.0s' $(seq 200))
long_dir=.
for _ in $(seq 19); do long_dir=$long_dir/$component; done
mkdir -p "$long_dir"
long_name=$long_dir/$component.txt
too_long_component=$(printf 'c%.0s' $(seq 300))

names=("with space.txt" $'line\nfeed.txt' "-dash.txt" "--" $'bad\xff\xfeutf8\xc3.txt' $'esc\e[2J\e[31mred.txt'
       "$long_name")
check "long name: more than 4,000 bytes" test "${#long_name}" -gt 4000

# --- each name works, as input and as output (detached arguments) ---
for name in "${names[@]}"; do
    shown=$(printf '%q' "$name" | head -c 60)
    cp -- sample "$name"
    rm -f -- "$name.out"
    bounded 5 "$TARNOVAL" -S -I "$name" -O "$name.out" > run.out 2>&1 < /dev/null
    expect_eq "$shown: status" 0 "$?"
    check "$shown: converted bytes" cmp -s -- sample.expected "$name.out"
    check "$shown: no complaint about the option" bash -c "! grep -q 'Invalid argument' run.out"
done

# --- the ordinary message, the name byte for byte, through a pipe (a name
# whose bytes a terminal could take for controls, or that are not UTF-8,
# shows otherwise: names_shown.sh) ---
for name in "with space.txt" "-dash.txt" "--" "$long_name" "$too_long_component" "$long_dir/$long_dir/x"; do
    shown=$(printf '%q' "$name" | head -c 60)
    bounded 5 "$TARNOVAL" -S -I "missing/$name" -O out.txt > run.out 2> run.err < /dev/null
    expect_eq "missing $shown: status" 1 "$?"
    expect_eq "missing $shown: message with the name as given" \
        " Failed to open input file missing/$name."$'\n'"$contact_head" "$(sed -n '/^ Failed/,/^Questions/p' run.out)"
    check "missing $shown: no output file made" test ! -e out.txt
done
# One component too long for the system: the open fails, the ordinary way.
: > existing
for args in "-I $too_long_component -O out.txt" "-I existing -O $too_long_component"; do
    which=input
    [ "${args#-I existing}" = "$args" ] || which=output
    bounded 5 "$TARNOVAL" -S $args > run.out 2>&1 < /dev/null
    expect_eq "component over 255 bytes as $which: status" 1 "$?"
    check "component over 255 bytes as $which: message" grep -qxF " Failed to open $which file $too_long_component." run.out
done

# --- on a terminal: the name's bytes shown, its escapes inert ---
for mode in -S ""; do
    # A fresh server each time: a new one on the socket of a server that is
    # still going down can die with it.
    TMUX_SOCKET="tarnoval-e2e-$$-name$mode"
    term_start 80 25 "printf 'before\n'; '$TARNOVAL' $mode -I \$'missing\\e[2J\\e[31mred\\xff' -O out.txt"
    if term_wait_for "[exit 1]" 20; then
        check "terminal ($mode): earlier text not cleared by the name" term_wait_for "before" 1
        check "terminal ($mode): message still on the screen" term_wait_for " Failed to open input file missing" 1
        check "terminal ($mode): the name's text shown" term_wait_for "[31mred" 1
        check "terminal ($mode): no colour turned on by the name" bash -c "! tmux -L '$TMUX_SOCKET' capture-pane -p -e -t e2e | grep -qF $'\\e[31m'"
    fi
    term_stop
done

# --- a name in a line printed while the screen is the program's (the
# input -K keeps, said at the end): its bell shows as a glyph, as its
# escape does, and rings nothing ---
bell_name=$'kept\a\e[31mbell.txt'
cp sample "$bell_name"
chmod 444 "$bell_name"
TMUX_SOCKET="tarnoval-e2e-$$-name-owned"
term_start 80 25 "while [ ! -e owned.raw ]; do sleep 0.05; done; '$TARNOVAL' -K -I \$'kept\\a\\e[31mbell.txt' -O out.txt"
term_record "$WORK/owned.raw"
if term_wait_for "[exit 0]" 20; then
    check "name on the owned screen: its line shown" term_wait_for "not deleted: it is write-protected." 1
    check "name on the owned screen: no bell byte reached the terminal" bash -c "! grep -qaF $'\a' owned.raw"
fi
term_stop

finish
