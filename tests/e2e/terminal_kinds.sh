# How each kind of terminal is drawn on, by what reaches a real terminal
# (tmux). One with an alternate screen: the banner stands on the normal
# screen until the screen is taken, and after the run the normal screen
# shows the run once, below what the user had there.
. "$(dirname "$0")/lib.sh"
cd "$WORK"
printf 'some text\n' > in.txt

# count TEXT: how often a line of the pane, its history included, holds TEXT.
count() { term_screen -S - | grep -cF -- "$1"; }

# expect_run_once LABEL: the normal screen after a run holds the user's
# line, the run's screen once and no banner.
expect_run_once() {
    expect_eq "$1: the user's line kept" 1 "$(count 'the line before the run')"
    expect_eq "$1: no banner left above the final screen" 0 "$(count 'Tarnoval version 5.0')"
    expect_eq "$1: PLEASE WAIT once" 1 "$(count 'PLEASE WAIT........')"
    expect_eq "$1: the header once" 1 "$(count 'DATE LAST REVISED')"
    expect_eq "$1: the count line once" 1 "$(count 'Number of byte(s) change')"
    # Below it the row the program started on, then the screen's first
    # row (empty) and its title.
    expect_eq "$1: the run's screen right below the user's line" "the line before the run|||TARNOVAL 5.0" \
        "$(term_screen -S - | grep -A3 'the line before the run' | sed 's/ *$//' | tr '\n' '|' | cut -c1-38)"
    expect_terminal_back "$1"
}

# --- an alternate screen, an input opened at once ---
for rows in 25 20; do
    term_start 80 "$rows" "echo the line before the run; '$TARNOVAL' -I in.txt -O out.txt"
    term_wait_for "[exit 0]" 10 && expect_run_once "alternate screen, 80x$rows"
    term_stop
done

# --- an open that waits (a FIFO without a writer): the banner is seen
# meanwhile, on the normal screen ---
mkfifo slow.fifo
term_start 80 25 "echo the line before the run; '$TARNOVAL' -I slow.fifo -O out.txt"
if term_wait_for "PLEASE WAIT" 10; then
    expect_eq "slow open: the normal screen meanwhile" 0 "$(term_flag alternate_on)"
    expect_eq "slow open: the banner stands meanwhile" 1 "$(term_screen | grep -cF 'Tarnoval version 5.0')"
    bounded 5 sh -c 'printf "some text\n" > slow.fifo'
    term_wait_for "[exit 0]" 10 && expect_run_once "slow open"
fi
term_stop

finish
