# The usage pages wait for a key only where a person sees the prompt and
# can press one. With TERM=dumb each page stands before its wait; keys
# come from the terminal, never from redirected input; with no terminal,
# or with standard output in a pipe or a file, nothing waits.
. "$(dirname "$0")/lib.sh"
cd "$WORK"
helpers=()
trap 'kill "${helpers[@]}" 2>/dev/null; cleanup' EXIT

# held_fifo NAME TEXT: a FIFO that gives TEXT, then stays open and silent.
held_fifo() {
    rm -f "$1"
    mkfifo "$1"
    ( printf '%s' "$2"; exec sleep 60 ) > "$1" &
    helpers+=($!)
}

# waits_for_key LABEL TEXT: TEXT is not on the screen half a second on.
waits_for_key() {
    sleep 0.5
    expect_eq "$1" "" "$(term_screen | grep -F -- "$2")"
}

# pages_one_key_each LABEL: page 1 stands and waits, a key brings page 2,
# which stands and waits, a key ends the run.
pages_one_key_each() {
    term_wait_for "Press any key to continue:" 5 || return
    check "$1: page 1 whole before its wait" term_wait_for "  -S                     To turn Fast & Stealth Mode on." 1
    waits_for_key "$1: page 1 waits for a key (input bytes are no keys)" "Introduction"
    term_keys x
    term_wait_for "Introduction" 5 || return
    check "$1: page 2 whole before its wait" term_wait_for "them on a new output file. files must be ASCII files." 1
    waits_for_key "$1: page 2 waits for a key" "to the author"
    term_keys y
    check "$1: the second key ends the run" term_wait_for "[status 0]" 5
    expect_terminal_back "$1"
}

# --- standard output a pipe on a terminal: the pipe may lead anywhere
# (| wc -l), so nothing waits; the pages still arrive whole ---
held_fifo keys.fifo xy
term_start 80 25 "{ '$TARNOVAL' < keys.fifo; echo \"[status \$?]\"; } | cat"
if check "through a pipe: no wait" term_wait_for "[status 0]" 5; then
    expect_eq "through a pipe: both prompts shown" 2 "$(term_screen -S - | grep -c 'Press any key to continue:')"
fi
term_stop

# --- TERM=dumb: plain text on the terminal itself ---
held_fifo keys.fifo xy
term_start 80 25 "TERM=dumb '$TARNOVAL' < keys.fifo; echo \"[status \$?]\""
pages_one_key_each "TERM=dumb"
term_stop

# --- standard output a file: nobody sees the prompts, nothing waits ---
term_start 80 25 "'$TARNOVAL' > pages.txt; echo \"[status \$?]\""
if check "into a file: no wait" term_wait_for "[status 0]" 5; then
    expect_eq "into a file: both prompts in it" 2 "$(grep -c 'Press any key to continue:' pages.txt)"
fi
term_stop

# --- no terminal at all, a silent pipe on standard input, output a pipe ---
held_fifo silent.fifo ""
began=$(date +%s%N)
setsid -w timeout 20 sh -c '{ "$0" < silent.fifo; echo "[status $?]"; } | cat > silent.out' "$TARNOVAL" < /dev/null
took_ms=$((($(date +%s%N) - began) / 1000000))
check "no terminal: no wait (${took_ms} ms)" test "$took_ms" -lt 5000
expect_eq "no terminal: status" "[status 0]" "$(tail -n 1 silent.out)"
expect_eq "no terminal: both pages" 2 "$(grep -c 'Press any key to continue:' silent.out)"
check "no terminal: the contact block" grep -qF "to the author" silent.out

finish
