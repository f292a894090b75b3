# While a write waits for a full pipe (a FIFO whose reader has stopped
# reading), the screen is still answered: a resize is redrawn, a break
# ends the run, and a run brought to the foreground with fg takes the
# screen.
. "$(dirname "$0")/lib.sh"
cd "$WORK"
helpers=()
trap 'kill "${helpers[@]}" 2>/dev/null; cleanup' EXIT

head -c 8000000 /dev/zero | tr '\0' 'a' > big.txt  # far more than a pipe holds
# stalled_reader FIFO: a reader that opens FIFO and never reads.
stalled_reader() {
    rm -f "$1"
    mkfifo "$1"
    sleep 60 < "$1" &
    helpers+=($!)
}
right_edge_shown() { term_screen | sed -n 8p | grep -qF '╗'; }

# --- a resize while the write waits: the frame is drawn again ---
stalled_reader out.fifo
rm -f pid
term_start 80 25 "sh -c 'echo \$\$ > pid; exec \"$TARNOVAL\" -I big.txt -O out.fifo'"
if term_wait_for "100%" 10 && wait_for_file pid; then
    # Until the write waits for the full pipe.
    poll_until 5 waits_in "$(cat pid)" pipe_write
    tmux -L "$TMUX_SOCKET" resize-window -t e2e -x 50 -y 25
    sleep 0.5
    tmux -L "$TMUX_SOCKET" resize-window -t e2e -x 80 -y 25
    # The cut columns come back only by a redraw.
    poll_until 2 right_edge_shown
    check "resize during a blocked write: redrawn" right_edge_shown
    check "resize during a blocked write: still running" kill -0 "$(cat pid)"
    term_keys C-c
    check "Ctrl-C during a blocked write: ends the run" term_wait_for "[exit 1]" 5
    expect_terminal_back "Ctrl-C during a blocked write"
else
    fail "the stalled run did not start"
fi
term_stop

# --- fg while the write waits: the screen is taken ---
stalled_reader out.fifo
term_start 80 25 "PS1='$ ' bash --norc --noprofile -i"
term_wait_for '$' 5
term_keys "'$TARNOVAL' -I big.txt -O out.fifo &" Enter
sleep 1  # the pipe is full by now, the run in the background
expect_eq "background, blocked write: the screen left alone" 0 "$(term_flag alternate_on)"
term_keys "fg" Enter
check "fg during a blocked write: the progress screen" term_wait_for "100%" 5
expect_eq "fg during a blocked write: screen taken" 1 "$(term_flag alternate_on)"
term_stop

finish
