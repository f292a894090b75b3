# The usage pages in a real terminal: rows, key waits, the screen given
# back with its transcript, smaller terminals, resize, stop and continue.
. "$(dirname "$0")/lib.sh"

page1_rows=(
    [6]="Example usage: Tarnoval [options ]."
    [7]="  -I <input file name>   To tell the utility the input file name."
    [8]="  -O <output file name>  To tell the utility the output file name."
    [9]="  -K                     To delete the input file on exit."
    [10]="  -T                     To beep on exit."
    [11]="  -S                     To turn Fast & Stealth Mode on."
    [12]="Press any key to continue:"
)
page2_rows=(
    [15]="Introduction"
    [16]="        As time goes by, more and more Mainframe Systems are being down"
    [17]="sized to run on PC's. One of the biggest setbacks are file with lowercase"
    [18]="letters. Most of the time you will want your file with all uppercase letters."
    [19]="Tarnoval will convert all the lowercase letters to uppercase letters and put"
    [20]="them on a new output file. files must be ASCII files."
    [22]="Press any key to continue:"
)

# start_usage COLUMNS ROWS: the program without arguments, its pid in $pid.
start_usage() {
    rm -f -- "${WORK:?}/pid"
    term_start "$1" "$2" "sh -c 'echo \$\$ > pid; exec \"$TARNOVAL\"'"
    term_wait_for "Press any key to continue:" 5
    pid=$(cat "$WORK/pid")
}

# --- 80x25: both pages at their rows, two keys end them ---
start_usage 80 25
expect_eq "80x25: screen owned" 1 "$(term_flag alternate_on)"
expect_eq "80x25: cursor hidden" 0 "$(term_flag cursor_flag)"
expect_eq "80x25: row 1 empty" "" "$(term_row 1)"
check "80x25: revision line on row 3" grep -q '^DATE LAST REVISED: Mar 21 1994' <<<"$(term_row 3)"
expect_rows "80x25 page 1" page1_rows
expect_eq "80x25: nothing below the first prompt yet" "" "$(term_screen | sed -n '13,25p' | tr -d ' \n')"
term_keys x
term_wait_for "Introduction" 5
expect_rows "80x25 page 2" page2_rows
expect_rows "80x25 page 2 keeps page 1" page1_rows
expect_eq "80x25: still owned on page 2" 1 "$(term_flag alternate_on)"
term_keys y
if term_wait_for "[exit 0]" 5; then
    expect_terminal_back "80x25 after exit"
    screen=$(term_screen -S -)
    check "80x25: transcript holds page 1" grep -qF "Example usage: Tarnoval [options ]." <<<"$screen"
    check "80x25: transcript holds page 2" grep -qF "them on a new output file. files must be ASCII files." <<<"$screen"
    check "80x25: transcript ends with the contact block" grep -qF "to the author" <<<"$screen"
    expect_eq "80x25: no trailing blanks in the transcript" "" "$(grep -n ' $' <<<"$screen" | head -3)"
fi
term_stop

# --- one extended key of the PC ends both waits, whichever it is (as
# tmux sends them: xterm's forms, modifiers in the parameters, Alt as a
# leading ESC); Ctrl-C is an ordinary key ---
ended() { term_screen | grep -qxF "[exit 0]"; }
for key in Up BTab C-Up M-Down S-Left C-Right F1 C-F1 M-F2 S-F5 C-F10 F11 F12 S-F12 IC DC C-DC Home M-End PPage \
    M-x M-a; do
    start_usage 80 25
    term_keys "$key"
    if poll_until 5 ended; then
        check "$key: page 2 was shown" term_wait_for "Introduction" 1
    else
        fail "$key: only one wait ended"
        term_keys y
    fi
    term_stop
done
start_usage 80 25
term_keys C-c
term_wait_for "Introduction" 5
term_keys C-c
check "Ctrl-C at the prompts: two keys, an ordinary end" term_wait_for "[exit 0]" 5
expect_eq "Ctrl-C at the prompts: no break message" "" "$(term_screen | grep -F 'Control-Break')"
term_stop

# --- 80x24: the bottom row is cut while running, the transcript is whole ---
start_usage 80 24
expect_rows "80x24 page 1" page1_rows
term_keys x
term_wait_for "Introduction" 5
expect_rows "80x24 page 2" page2_rows 24
term_keys y
if term_wait_for "[exit 0]" 5; then
    expect_terminal_back "80x24 after exit"
    transcript=$(term_screen -S - | sed -n '/^Example usage/,/^\[exit 0\]/p')
    expect_eq "80x24: transcript from page 1 to the end" \
        "Press any key to continue:" "$(sed -n 7p <<<"$transcript")"
    expect_eq "80x24: page 2 prompt in the transcript" \
        "Press any key to continue:" "$(sed -n 17p <<<"$transcript")"
    check "80x24: contact block in the transcript" grep -qF "to the author" <<<"$transcript"
fi
term_stop

# --- a resize redraws: the second prompt appears when the rows grow ---
start_usage 80 18
term_keys x
term_wait_for "Introduction" 5
expect_eq "18 rows: row 22 not shown" "" "$(term_row 22)"
tmux -L "$TMUX_SOCKET" resize-window -t e2e -x 90 -y 25
term_wait_row 22 "${page2_rows[22]}"
expect_rows "resized to 90x25" page2_rows
term_keys y
term_wait_for "[exit 0]" 5
term_stop

# --- stopped (as a shell's job): the terminal is given back; continued
# in the foreground: the screen comes back ---
term_start 80 25 "PS1='$ ' bash --norc --noprofile -i"
term_wait_for '$' 5
rm -f -- "${WORK:?}/pid"
term_keys "sh -c 'echo \$\$ > pid; exec \"$TARNOVAL\"'" Enter
if term_wait_for "Press any key to continue:" 5; then
    kill -TSTP "$(cat "$WORK/pid")"
    term_wait_for "Stopped" 5
    expect_terminal_back "stopped"
    term_keys "fg" Enter
    check "continued: screen owned again" term_wait_flag alternate_on 1 5
    term_wait_row 12 "${page1_rows[12]}"
    expect_rows "continued: page 1 redrawn" page1_rows
    term_keys x
    term_wait_for "Introduction" 5
    term_keys y
    # Keys typed before the program has ended may be taken by it, or
    # dropped with its type-ahead: the shell gets the line once it is gone.
    check "continued: the program ends" poll_until 10 process_gone "$(cat "$WORK/pid")"
    term_keys "echo status=\$?" Enter
    check "continued: keys still read, ordinary end" term_wait_for "status=0" 5
fi
term_stop

finish
