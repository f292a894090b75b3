# Terminal types drawn on in place (no alternate screen) in a window of
# fewer than 25 rows: every line the program prints reaches the terminal,
# those below the window too, after an ordinary run, a break, the usage
# pages and an unavailable clock; once, with the prompt on a line below.
. "$(dirname "$0")/lib.sh"
: "${TARNOVAL_CLOCK_FAIL_LIB:?TARNOVAL_CLOCK_FAIL_LIB must name the clock preload library}"
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
cd "$WORK"
printf 'some text\n' > in.txt

# count TEXT: how often a line of the pane, its history included, holds TEXT.
count() { term_screen -S - | grep -cF -- "$1"; }

# expect_closing LABEL: the closing block's last lines once each, and the
# shell's line right after the block's closing empty line.
expect_closing() {
    expect_eq "$1: the next to last contact line once" 1 "$(count 'Reports and patches are welcome')"
    expect_eq "$1: the last contact line once" 1 "$(count 'Please include the command line and the messages')"
    expect_eq "$1: the shell's line right below the block" \
        "Please include the command line and the messages||[exit $2]" \
        "$(term_screen -S - | grep -A2 'Please include' | tr '\n' '|' | sed 's/|$//')"
    expect_terminal_back "$1"
}

for term in linux vt100; do
    for rows in 24 20; do
        label="TERM=$term, 80x$rows"
        # --- an ordinary run ---
        term_start 80 "$rows" "TERM=$term '$TARNOVAL' -I in.txt -O out.txt"
        if term_wait_for "[exit 0]" 10; then
            expect_closing "$label, a run" 0
            expect_eq "$label, a run: the count line once" 1 "$(count 'Number of byte(s) change          8')"
        fi
        term_stop
    done

    label="TERM=$term, 80x20"
    # --- the usage pages, a key after each ---
    term_start 80 20 "TERM=$term '$TARNOVAL'"
    if term_wait_for "Press any key to continue:" 10; then
        term_keys x
        term_wait_for "Introduction" 5
        term_keys y
        term_wait_for "[exit 0]" 5 && expect_closing "$label, the usage pages" 0
    fi
    term_stop

    # --- a break while the pass waits on a FIFO ---
    rm -f in.fifo
    mkfifo in.fifo
    term_start 80 20 "TERM=$term '$TARNOVAL' -I in.fifo -O out.fifo"
    exec 3<>in.fifo
    printf hello >&3
    if term_wait_for "Elapsed Time" 10; then
        term_keys C-c
        if term_wait_for "[exit 1]" 10; then
            expect_closing "$label, a break" 1
            expect_eq "$label, a break: its message once" 1 "$(count 'Control-Break pressed.  Program aborting ...')"
        fi
    fi
    exec 3>&-
    term_stop

    # --- the clock gone at the first refresh (reading 2): its message on
    # row 21, below the window, then the abnormal end's line ---
    term_start 80 20 "TERM=$term TARNOVAL_TEST_CLOCK_FAIL_FROM=2 LD_PRELOAD='$TARNOVAL_CLOCK_FAIL_LIB' '$TARNOVAL' -I in.txt -O out.txt"
    if term_wait_for "[exit 3]" 10; then
        expect_eq "$label, no clock: the message and the abnormal end, one after the other" \
            "Processor time not available !|Abnormal program termination|[exit 3]" \
            "$(term_screen -S - | grep -A2 'Processor time not available' | sed 's/ *$//' | tr '\n' '|' | sed 's/|$//')"
        expect_terminal_back "$label, no clock"
    fi
    term_stop
done

finish
