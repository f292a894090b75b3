# A run started in the background of an interactive shell leaves the
# terminal alone (screen, cursor and modes), is never stopped for touching
# it, and finishes. Brought to the foreground it takes the screen; stopped
# and sent back with bg it lets go again and still finishes.
. "$(dirname "$0")/lib.sh"
cd "$WORK"
helpers=()
trap 'kill "${helpers[@]}" 2>/dev/null; cleanup' EXIT
esc=$'\033'

head -c 20000000 /dev/zero | tr '\0' 'a' > big.txt
term_start 80 25 "PS1='$ ' bash --norc --noprofile -i"
term_wait_for '$' 5
term_keys "stty -g > modes.before" Enter

# --- a whole run and the usage pages in the background ---
term_record "$WORK/pane.raw"
poll_until 5 test -e pane.raw
term_keys "'$TARNOVAL' -T -I big.txt -O big.up & wait \$!; echo \"[run status \$?]\"" Enter
check "background run: finishes" term_wait_for "[run status 0]" 15
check "background run: whole copy" cmp -s big.up <(tr a A < big.txt)
term_keys "'$TARNOVAL' & wait \$!; echo \"[usage status \$?]\"" Enter
check "background usage pages: no wait for a key" term_wait_for "[usage status 0]" 5
term_keys "stty -g > modes.after" Enter
wait_for_file modes.after
check "background: terminal modes untouched" cmp -s modes.before modes.after
expect_terminal_back "background"
expect_eq "background: never the alternate screen" "" "$(grep -aoF "${esc}[?1049h" pane.raw | head -1)"
expect_eq "background: never the cursor hidden" "" "$(grep -aoF "${esc}[?25l" pane.raw | head -1)"
check "background: -T still rings the bell" grep -qaF $'\a' pane.raw

# --- a stalled run: background, foreground, Ctrl-Z, bg, the end ---
mkfifo in.fifo
( printf 'some text'; exec sleep 60 ) > in.fifo &
writer=$!
helpers+=($writer)
rm -f modes.after
term_keys "'$TARNOVAL' -I in.fifo -O in.up &" Enter
if wait_for_file in.up; then
    sleep 0.3
    expect_terminal_back "stalled in the background"
    term_keys "jobs > jobs.running" Enter
    wait_for_file jobs.running
    check "stalled in the background: running, not stopped" grep -q Running jobs.running
    term_keys "fg" Enter
    check "fg: the progress screen" term_wait_for "100%" 5
    expect_eq "fg: screen taken" 1 "$(term_flag alternate_on)"
    expect_eq "fg: cursor hidden" 0 "$(term_flag cursor_flag)"
    term_keys C-z
    if term_wait_for "Stopped" 5; then
        expect_terminal_back "Ctrl-Z"
        term_keys "bg" Enter
        sleep 0.5
        term_keys "jobs > jobs.bg" Enter
        wait_for_file jobs.bg
        check "bg: running again, not stopped" grep -q Running jobs.bg
        expect_terminal_back "bg"
        kill "$writer"
        term_keys "wait %1; echo \"[stalled status \$?]\"; stty -g > modes.after" Enter
        check "bg: finishes" term_wait_for "[stalled status 0]" 10
        expect_eq "bg: whole copy" "SOME TEXT" "$(cat in.up)"
        wait_for_file modes.after
        check "bg: terminal modes as found" cmp -s modes.before modes.after
        expect_terminal_back "bg, after the end"
    fi
else
    fail "the stalled run did not start"
    term_screen >&2
fi
term_stop

finish
