# Terminal types drawn on in place (no alternate screen) in a window of
# fewer than 25 rows, or fewer than 80 columns: every line the program
# prints reaches the terminal whole, those below the window too, after an
# ordinary run, a break, the usage pages and an unavailable clock; once,
# with the prompt on a line below.
. "$(dirname "$0")/lib.sh"
: "${TARNOVAL_CLOCK_FAIL_LIB:?TARNOVAL_CLOCK_FAIL_LIB must name the clock preload library}"
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
cd "$WORK"
printf 'some text\n' > in.txt

# count TEXT: how often a line of the pane, its history included, holds TEXT.
count() { term_screen -S - | grep -cF -- "$1"; }
term_screen_has() { term_screen | grep -qF -- "$1"; }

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

    # --- the clock gone at the first refresh (reading 2): its message
    # below the frame (on row 21, below a window of 20), then the abnormal
    # end's line, then the shell's, all below the frame's last row ---
    for rows in 25 20; do
        term_start 80 "$rows" "TERM=$term TARNOVAL_TEST_CLOCK_FAIL_FROM=2 LD_PRELOAD='$TARNOVAL_CLOCK_FAIL_LIB' '$TARNOVAL' -I in.txt -O out.txt"
        if term_wait_for "[exit 3]" 10; then
            expect_eq "TERM=$term, 80x$rows, no clock: the message and the abnormal end, one after the other" \
                "Processor time not available !|Abnormal program termination|[exit 3]" \
                "$(term_screen -S - | grep -A2 'Processor time not available' | sed 's/ *$//' | tr '\n' '|' | sed 's/|$//')"
            expect_eq "TERM=$term, 80x$rows, no clock: the frame's last row whole" 1 \
                "$(term_screen -S - | grep -cx ' *╚══════════════════════════════════════════════════╝')"
            expect_eq "TERM=$term, 80x$rows, no clock: the shell's line below the frame" 1 \
                "$(term_screen -S - | sed -n '/╚/,$p' | grep -cx '\[exit 3\]')"
            expect_terminal_back "TERM=$term, 80x$rows, no clock"
        fi
        term_stop
    done
done

# --- the usage pages, a key after each, in windows too short for them:
# each page's text and its prompt reach the window once. What tmux shows
# for the linux and vt100 kinds; the bytes sent for a VT52, which tmux
# does not read ---
raw_has() { LC_ALL=C grep -qaF -- "$2" "$1"; }
for term in linux vt100 vt52; do
    for rows in 20 10; do
        label="TERM=$term, 80x$rows, the usage pages"
        raw="$WORK/usage-$term-$rows.raw"
        term_start 80 "$rows" "while [ ! -e '$raw' ]; do sleep 0.05; done; TERM=$term '$TARNOVAL'"
        term_record "$raw"
        if poll_until 10 raw_has "$raw" "Press any key to continue:"; then
            term_keys x
            poll_until 5 raw_has "$raw" "Introduction" || fail "$label: the second page never sent"
            term_keys y
            if term_wait_for "[exit 0]" 5; then
                for line in "Example usage: Tarnoval [options ]." "  -S                     To turn Fast & Stealth Mode on." \
                    "Introduction" "them on a new output file. files must be ASCII files."; do
                    if [ "$term" = vt52 ]; then
                        # The text after a run of blanks: a frame skips blank cells.
                        expect_eq "$label: \"${line##*  }\" sent once" 1 "$(LC_ALL=C grep -aoF -- "${line##*  }" "$raw" | wc -l)"
                    else
                        expect_eq "$label: \"$line\" once" 1 "$(term_screen -S - | sed 's/ *$//' | grep -cxF -- "$line")"
                    fi
                done
                if [ "$term" = vt52 ]; then
                    expect_eq "$label: a prompt sent for each page" 2 "$(LC_ALL=C grep -aoF 'Press any key to continue:' "$raw" | wc -l)"
                else
                    expect_closing "$label" 0
                    expect_eq "$label: a prompt for each page" 2 "$(count 'Press any key to continue:')"
                fi
            fi
        else
            fail "$label: the first page never sent"
        fi
        term_stop
    done
done

# --- widths: a VT52 has no automatic margins, so the program breaks a
# line longer than the window (a 300-character name); an in-place kind
# narrower than 80 columns gets every closing line whole ---
long=$(printf 'n%.0s' $(seq 300))
term_start 80 25 "while [ ! -e vt52.raw ]; do sleep 0.05; done; TERM=vt52 '$TARNOVAL' -I missing/$long -O out.txt"
term_record "$WORK/vt52.raw"
if term_wait_for "[exit 1]" 10; then
    # What a VT52 shows, its sequences taken out, as lines cut at column 80.
    LC_ALL=C perl -pe 's/\e(?:Y..|[HJ])//g; s/\r//g' vt52.raw > vt52.lines
    expect_eq "TERM=vt52, a long name: no line wider than the window" "" "$(awk 'length > 80' vt52.lines | head -1)"
    expect_eq "TERM=vt52, a long name: the message whole over its lines" 1 \
        "$(tr -d '\n' < vt52.lines | grep -cF " Failed to open input file missing/$long.")"
fi
term_stop
for term in linux vt100; do
    label="TERM=$term, 60x25"
    term_start 60 25 "TERM=$term '$TARNOVAL' -I in.txt -O out.txt"
    if term_wait_for "[exit 0]" 10; then
        expect_closing "$label" 0
        expect_eq "$label: the contact block's first line whole" \
            "Questions or suggestions regarding Tarnoval should be direct|ed" \
            "$(term_screen -S - | grep -A1 '^Questions or' | sed 's/ *$//' | tr '\n' '|' | sed 's/|$//')"
    fi
    term_stop
done

finish
