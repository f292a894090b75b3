# The progress screen in a real terminal (tmux, 80x25): the frame and its
# ticks, the bar, the elapsed and estimate lines and the row of the count
# line, live and in the transcript left on the main screen; the same rows
# through a pipe; and terminal output that does not grow with the input.
. "$(dirname "$0")/lib.sh"
cd "$WORK"
: "${TARNOVAL_CLOCK_FAIL_LIB:?TARNOVAL_CLOCK_FAIL_LIB must name the clock preload library}"

# frame_row LEFT FILL TICK RIGHT: one frame row as the screen shows it, with
# TICK (if not empty) in columns 20, 25, ..., 60.
frame_row() {
    local row="             $1" column
    for ((column = 15; column <= 64; column++)); do
        if [ -n "$3" ] && [ $((column % 5)) -eq 0 ] && [ "$column" -ge 20 ] && [ "$column" -le 60 ]; then
            row+=$3
        else
            row+=$2
        fi
    done
    printf '%s' "$row$4"
}
# inner_row TEXT: a row of the frame holding TEXT from column 15, blanks
# after it (as the screen shows it, trailing blanks of the row cut).
inner_row() { printf '             ║%-50s║' "$1"; }

top=$(frame_row ╔ ═ ╤ ╗)
ticks=$(frame_row ╠ ═ ╧ ╣)
divider=$(frame_row ╠ ═ '' ╣)
bottom=$(frame_row ╚ ═ '' ╝)
empty_inner=$(inner_row '')
full_bar=$(printf '             ║'; for ((i = 0; i < 50; i++)); do printf █; done; printf ║)
scale='             0%                                              100%'
time_pattern='[0-9]+ Min  [0-9]+ Sec'

# rows_from TEXT: the program's screen rows, counted from the revision line
# (row 3), one per line; blank rows stay.
rows_from() {
    local date_line
    date_line=$(grep -n -m1 '^DATE LAST REVISED: ' <<<"$1" | cut -d: -f1)
    [ -n "$date_line" ] && tail -n "+$((date_line - 2))" <<<"$1"
}
row() { sed -n "${2}p" <<<"$1"; }

expect_row() {  # DESCRIPTION ROWS N EXPECTED
    expect_eq "$1: row $3" "$4" "$(row "$2" "$3")"
}
expect_row_like() {  # DESCRIPTION ROWS N EXTENDED-REGEX
    checks=$((checks + 1))
    if ! row "$2" "$3" | grep -qE -- "^$4\$"; then
        fail "$1: row $3 does not match $4"
        printf '  actual: %q\n' "$(row "$2" "$3")" >&2
    fi
}

# The fixed part of the screen, rows 6 to 18 (or to LAST, where later
# output has not overwritten it), apart from the bar row, the two lines of
# times and row 14.
expect_frame() {  # DESCRIPTION ROWS [LAST]
    local last=${3:-18} r
    expect_row "$1" "$2" 6 "PLEASE WAIT........"
    expect_row "$1" "$2" 7 "$scale"
    expect_row "$1" "$2" 8 "$top"
    expect_row "$1" "$2" 10 "$ticks"
    expect_row "$1" "$2" 12 "$divider"
    for ((r = 15; r <= last && r <= 17; r++)); do expect_row "$1" "$2" "$r" "$empty_inner"; done
    [ "$last" -lt 18 ] || expect_row "$1" "$2" 18 "$bottom"
}

# run_in_terminal NAME ARGS: runs the program in tmux and returns (in
# $screen) what the main screen holds afterwards, history included.
run_in_terminal() {
    term_start 80 25 "$TARNOVAL $2"
    term_wait_for "[exit " 10 || return 1
    screen=$(term_screen -S -)
    expect_terminal_back "$1"
    term_stop
}

for length in 0 1 3 100; do
    head -c "$length" /dev/zero | tr '\0' 'q' > "in$length"
done

# --- one byte: 100 % at once; both estimates in the one refresh; the cursor
# stays after the second, so the count line lands on row 14, over the frame.
if run_in_terminal one "-I in1 -O out1"; then
    rows=$(rows_from "$screen")
    # The closing block follows from row 16 on, over the frame.
    expect_frame one "$rows" 15
    expect_row one "$rows" 9 "$full_bar"
    expect_row_like one "$rows" 11 "             ║Elapsed Time     $time_pattern +║"
    expect_row_like one "$rows" 13 "             ║Estimated Time   $time_pattern +║"
    expect_row one "$rows" 14 "Number of byte(s) change          1$(for ((i = 36; i <= 64; i++)); do printf ═; done)╣"
    expect_eq "one: output" Q "$(cat out1)"
fi

# --- three bytes: the last refresh parks the cursor on row 21.
if run_in_terminal three "-I in3 -O out3"; then
    rows=$(rows_from "$screen")
    expect_frame three "$rows"
    expect_row three "$rows" 9 "$full_bar"
    expect_row_like three "$rows" 11 "             ║Elapsed Time     $time_pattern +║"
    expect_row_like three "$rows" 13 "             ║Estimated Time   $time_pattern +║"
    expect_row three "$rows" 14 "$divider"
    expect_row three "$rows" 22 "Number of byte(s) change          3"
fi

# --- empty input: no refresh at all, the frame stays empty.
if run_in_terminal empty "-I in0 -O out0"; then
    rows=$(rows_from "$screen")
    expect_frame empty "$rows"
    for r in 9 11 13; do expect_row empty "$rows" "$r" "$empty_inner"; done
    expect_row empty "$rows" 14 "$divider"
    expect_row empty "$rows" 22 "Number of byte(s) change          0"
fi

# --- the same runs through a pipe: the same rows, as plain text. The clock
# is held 1 ms after the start (a preload library), so that both runs show
# the same times however slow the machine (an estimate shown over a longer
# one leaves characters of it behind).
held_clock="TARNOVAL_TEST_CLOCK_JUMP_MS=1 LD_PRELOAD=$TARNOVAL_CLOCK_FAIL_LIB ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
for length in 0 1 3 100; do
    term_start 80 25 "$held_clock $TARNOVAL -I in$length -O out$length"
    term_wait_for "[exit " 10
    on_terminal=$(rows_from "$(term_screen -S -)" | sed '/^\[exit /,$d')
    term_stop
    through_pipe=$(rows_from "$(env $held_clock timeout -k 1 5 "$TARNOVAL" -I "in$length" -O "out$length" < /dev/null | cat)")
    # The terminal's rows lose the blanks the text ends with.
    normal() { sed -E "s/ +\$//" <<<"$1"; }
    expect_eq "pipe, $length bytes: same rows as the terminal" "$(normal "$on_terminal")" "$(normal "$through_pipe")"
    checks=$((checks + 1))
    if bounded 5 "$TARNOVAL" -I "in$length" -O "out$length" < /dev/null | grep -q $'\x1b'; then
        fail "pipe, $length bytes: an escape byte reached the pipe"
    fi
done

# --- live, while the program waits on a FIFO input that stalls: the owned
# screen, the frame cell by cell, the elapsed line and no bar (a FIFO has
# no length to measure).
mkfifo in.fifo
term_start 80 25 "$TARNOVAL -I in.fifo -O out.fifo"
exec 3<>in.fifo
printf 'hello' >&3
if term_wait_for "Elapsed Time" 20; then
    live=$(rows_from "$(term_screen)")
    expect_frame live "$live"
    expect_row live "$live" 9 "$empty_inner"
    expect_row_like live "$live" 11 "             ║Elapsed Time     $time_pattern +║"
    expect_row live "$live" 13 "$empty_inner"
    expect_eq "live: alternate screen" 1 "$(term_flag alternate_on)"
    expect_eq "live: cursor hidden" 0 "$(term_flag cursor_flag)"
fi
exec 3>&-
term_wait_for "[exit 0]" 20
expect_eq "live: output" HELLO "$(cat out.fifo)"
term_stop

# --- the bytes written to the terminal depend on the time the screen is
# shown, not on the size of the input.
if command -v script > /dev/null; then
    head -c 1000000 /dev/zero | tr '\0' 'x' > small.in
    head -c 50000000 /dev/zero | tr '\0' 'x' > large.in
    TERM=xterm bounded 10 script -qec "$TARNOVAL -I small.in -O small.out" /dev/null < /dev/null > small.tty
    TERM=xterm bounded 10 script -qec "$TARNOVAL -I large.in -O large.out" /dev/null < /dev/null > large.tty
    small=$(wc -c < small.tty)
    large=$(wc -c < large.tty)
    echo "terminal bytes: 1 MB input $small, 50 MB input $large"
    check "terminal output of a 50 MB run ($large bytes) close to that of a 1 MB run ($small)" \
        test "$large" -lt $((small + 4096))
    check "the 50 MB copy is whole" cmp -s large.out <(tr x X < large.in)
    rm -f small.in large.in small.out large.out
fi

finish
