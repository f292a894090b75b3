# GNU screen in its default setup: TERM=screen, whose entry has an
# alternate screen, while screen itself ignores it (altscreen off). The
# run must show once there too, its closing block followed by the shell's
# next line. Screen runs in a tmux pane, which is its terminal (tmux's
# variables unset, as for screen on a terminal of its own); what its
# window shows, its scrollback included, comes from its hardcopy (which
# keeps ASCII only whole: the checks look for ASCII text).
. "$(dirname "$0")/lib.sh"
command -v screen > /dev/null || { fail "GNU screen is not installed (tools/setup_deps.sh test)"; finish; }
cd "$WORK"
printf 'some text\n' > in.txt
: > screenrc  # the default setup: nothing but the system's own file (UTF-8 with -U)
screen_sessions=()
trap 'for s in "${screen_sessions[@]}"; do screen -S "$s" -X quit > /dev/null 2>&1; done; cleanup' EXIT

# screen_start COLUMNS ROWS COMMAND: COMMAND in a new screen session, in
# a tmux pane of that size.
screen_start() {
    SCREEN_SESSION="tarnoval-e2e-$$-${#screen_sessions[@]}"
    screen_sessions+=("$SCREEN_SESSION")
    printf '%s\n' "$3" > "$SCREEN_SESSION.sh"
    term_start "$1" "$2" "env -u TMUX -u TMUX_PANE LC_ALL=C.UTF-8 screen -U -S '$SCREEN_SESSION' -c '$WORK/screenrc' bash --norc --noprofile '$WORK/$SCREEN_SESSION.sh'"
}
# screen_text: screen's window, its scrollback first.
screen_text() {
    rm -f -- "${WORK:?}/hardcopy"
    screen -S "$SCREEN_SESSION" -X hardcopy -h "$WORK/hardcopy" > /dev/null 2>&1 &&
        poll_until 2 test -e "$WORK/hardcopy" && cat "$WORK/hardcopy"
}
screen_shows() { screen_text | grep -qF -- "$1"; }
count() { screen_text | grep -cF -- "$1"; }

for rows in 25 20; do
    label="GNU screen, 80x$rows"
    screen_start 80 "$rows" "echo the line before the run; TERM=screen '$TARNOVAL' -I in.txt -O out.txt; echo \"[exit \$?]\"; exec sleep 3600"
    if poll_until 15 screen_shows "[exit 0]"; then
        expect_eq "$label: the header once" 1 "$(count 'DATE LAST REVISED')"
        expect_eq "$label: the frame's estimate line once" 1 "$(count 'Estimated Time')"
        expect_eq "$label: the count line once" 1 "$(count 'Number of byte(s) change')"
        expect_eq "$label: the closing block once, the shell's line below it" \
            "Please include the command line and the messages||[exit 0]" \
            "$(screen_text | grep -A2 'Please include' | sed 's/ *$//' | tr '\n' '|' | sed 's/|$//')"
    else
        fail "$label: the run never ended"
        screen_text >&2
    fi
    screen -S "$SCREEN_SESSION" -X quit > /dev/null 2>&1
    term_stop
done

# The usage pages in windows too short for them, a key after each (sent
# to screen's window): each page's text and its prompt once.
for rows in 20 10; do
    label="GNU screen, 80x$rows, the usage pages"
    screen_start 80 "$rows" "TERM=screen '$TARNOVAL'; echo \"[exit \$?]\"; exec sleep 3600"
    if poll_until 15 screen_shows "Press any key to continue:"; then
        screen -S "$SCREEN_SESSION" -X stuff x
        poll_until 5 screen_shows "Introduction" || fail "$label: the second page never shown"
        screen -S "$SCREEN_SESSION" -X stuff y
        if poll_until 5 screen_shows "[exit 0]"; then
            expect_eq "$label: the first page once" 1 "$(count 'Example usage: Tarnoval [options ].')"
            expect_eq "$label: the second page once" 1 "$(count 'them on a new output file. files must be ASCII files.')"
            expect_eq "$label: a prompt for each page" 2 "$(count 'Press any key to continue:')"
        else
            fail "$label: the run never ended"
        fi
    else
        fail "$label: the first prompt never shown"
    fi
    screen -S "$SCREEN_SESSION" -X quit > /dev/null 2>&1
    term_stop
done

finish
