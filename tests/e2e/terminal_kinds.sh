# How each kind of terminal is drawn on, by what reaches a real terminal
# (tmux). One with an alternate screen: the banner stands on the normal
# screen until the screen is taken, and after the run the normal screen
# shows the run once, below what the user had there. A VT52, which reads
# no ANSI sequence: only its own (checked byte by byte, as tmux does not
# read them), and ASCII.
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
    # On the row the program started on, the screen's first row (empty),
    # then its title.
    expect_eq "$1: the run's screen right below the user's line" "the line before the run||TARNOVAL 5.0" \
        "$(term_screen -S - | grep -A2 'the line before the run' | sed 's/ *$//' | tr '\n' '|' | cut -c1-37)"
    expect_terminal_back "$1"
}

# --- an alternate screen, an input opened at once ---
for rows in 25 20; do
    term_start 80 "$rows" "echo the line before the run; '$TARNOVAL' -I in.txt -O out.txt"
    term_wait_for "[exit 0]" 10 && expect_run_once "alternate screen, 80x$rows"
    term_stop
done

# --- options rejected before the screen is taken: their reasons on
# standard error are no part of the final screen, and stay above it, every
# one of them ---
term_start 80 25 "echo the line before the run; '$TARNOVAL' -x -I in.txt -y -O out.txt"
if term_wait_for "[exit 0]" 10; then
    expect_eq "rejected options: both reasons kept" 2 "$(count 'get command line option: Invalid argument')"
    expect_eq "rejected options: no banner left above the final screen" 0 "$(count 'Tarnoval version 5.0')"
    expect_eq "rejected options: the run's screen right below them" \
        "Invalid argument|Invalid argument||TARNOVAL 5.0" \
        "$(term_screen -S - | grep -A4 'the line before the run' | sed -e 1d -e 's/ *$//' -e 's/^get command line option: //' | tr '\n' '|' | cut -c1-47)"
fi
term_stop

# --- an open that waits (a FIFO without a writer): the banner is seen
# meanwhile, on the normal screen ---
mkfifo slow.fifo
term_start 80 25 "echo the line before the run; '$TARNOVAL' -I slow.fifo -O out.txt"
if term_wait_for "PLEASE WAIT" 10; then
    expect_eq "slow open: the banner stands meanwhile" 1 "$(term_screen | grep -cF 'Tarnoval version 5.0')"
    bounded 5 sh -c 'printf "some text\n" > slow.fifo'
    term_wait_for "[exit 0]" 10 && expect_run_once "slow open"
fi
term_stop

# --- what is not the program's: another program's line while the banner
# stands, and keys typed ahead meanwhile. The end erases none of the
# user's lines and leaves no banner, whatever moved the cursor ---
mkfifo go.fifo
term_start 80 25 "echo the line before the run; (read go < go.fifo; echo OTHER LINE) & '$TARNOVAL' -I slow.fifo -O out.txt; wait"
if term_wait_for "PLEASE WAIT" 10; then
    bounded 5 sh -c 'echo go > go.fifo'
    term_wait_for "OTHER LINE" 5
    term_keys -l "typed ahead"
    sleep 0.3  # no event to wait for: keys that are not echoed show nothing
    bounded 5 sh -c 'printf "some text\n" > slow.fifo'
    term_wait_for "[exit 0]" 10 && expect_run_once "another program's line and keys typed while the banner stands"
fi
term_stop

# --- only the sequences a kind's terminfo entry lists: colours where it
# has them (the bright ones with 16 or more), the cursor hidden and shown
# only with civis and cnorm. The entries come from the system's terminal
# database; a kind it lacks is skipped ---
# sgr_parameters FILE: every parameter of the SGR sequences FILE holds.
sgr_parameters() { LC_ALL=C perl -0777 -ne 'print "$_\n" for map { split /;/ } /\e\[([0-9;]*)m/g' "$1" | sort -un; }
for term in vt100 vt102 vt220 ansi cons25 linux pcansi wsvt25 sun xterm xterm-mono xterm-256color; do
    if ! infocmp "$term" > /dev/null 2>&1; then
        echo "note: no terminfo entry for $term here, skipped"
        continue
    fi
    colours=$(tput -T "$term" colors 2> /dev/null || echo -1)
    raw="$WORK/kind-$term.raw"
    term_start 80 25 "while [ ! -e '$raw' ]; do sleep 0.05; done; TERM=$term '$TARNOVAL' -I in.txt -O out.txt"
    term_record "$raw"
    if term_wait_for "[exit 0]" 10; then
        parameters=$(sgr_parameters "$raw" | tr '\n' ' ')
        if [ "$colours" -lt 8 ]; then
            expect_eq "TERM=$term (no colours): no colour" "" "$(sgr_parameters "$raw" | awk '$1 >= 30 && $1 <= 49 || $1 >= 90' | tr '\n' ' ')"
        elif [ "$colours" -lt 16 ]; then
            expect_eq "TERM=$term ($colours colours): no bright colour" "" "$(sgr_parameters "$raw" | awk '$1 >= 90' | tr '\n' ' ')"
            check "TERM=$term ($colours colours): the bar in yellow" grep -qw 33 <<<"$parameters"
        else
            check "TERM=$term ($colours colours): the bar in bright yellow" grep -qw 93 <<<"$parameters"
        fi
        if infocmp -1 "$term" | grep -q '^[[:space:]]civis='; then
            check "TERM=$term (civis): the cursor hidden" grep -qaF $'\e[?25l' "$raw"
        else
            expect_eq "TERM=$term (no civis): the cursor never hidden or shown" 0 "$(grep -acF $'\e[?25' "$raw")"
        fi
    fi
    term_stop
done

# vt52_stray FILE: what FILE holds besides printable ASCII, the line ends,
# the bell and a VT52's own sequences (ESC Y row column, ESC H, ESC J).
vt52_stray() {
    LC_ALL=C perl -0777 -ne 's/\e(?:Y[\x20-\x7e]{2}|[HJ])//g; s/[\x20-\x7e\r\n\a]//g; print' "$1" | od -An -c | head -3
}
for rows in 25 20; do
    label="TERM=vt52, 80x$rows"
    term_start 80 "$rows" "while [ ! -e vt52-$rows.raw ]; do sleep 0.05; done; TERM=vt52 '$TARNOVAL' -I in.txt -O out.txt"
    term_record "$WORK/vt52-$rows.raw"
    if term_wait_for "[exit 0]" 10; then
        raw=vt52-$rows.raw
        expect_eq "$label: nothing but ASCII and the VT52's own sequences" "" "$(vt52_stray "$raw")"
        check "$label: drawn with ESC Y addressing" grep -qaF $'\eY' "$raw"
        check "$label: the frame in ASCII" grep -qaF '+=====+====+====+' "$raw"
        check "$label: the count line" grep -qaF 'Number of byte(s) change' "$raw"
        check "$label: the last contact line" grep -qaF 'Please include the command line and the messages' "$raw"
    fi
    term_stop
done

finish
