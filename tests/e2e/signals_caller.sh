# Signals as the caller set them: a SIGINT that the caller ignored stays
# ignored (trap '' INT, a script's background job); SIGTTIN and SIGTTOU
# sent to a foreground run stop it with the terminal given back, and it
# takes the screen again on fg.
. "$(dirname "$0")/lib.sh"
cd "$WORK"
helpers=()
trap 'kill "${helpers[@]}" 2>/dev/null; cleanup' EXIT

# --- SIGINT ignored by the caller: breaks spare the run ---
mkfifo in.fifo
exec 7<> in.fifo  # held open: the pass waits for more
( trap '' INT; exec "$TARNOVAL" -S -I in.fifo -O out.txt ) > spared.out 2>&1 < /dev/null 7>&- &
pid=$!
printf 'abc' >&7
poll_until 5 file_reads out.txt ABC
kill -INT "$pid"
kill -INT "$pid"
sleep 0.3
check "SIGINT ignored by the caller: the run goes on" kill -0 "$pid"
printf 'def' >&7
exec 7>&-
poll_until 5 process_gone "$pid"
kill -KILL "$pid" 2>/dev/null
reap "$pid" 20
expect_eq "SIGINT ignored by the caller: status" 0 "$?"
expect_eq "SIGINT ignored by the caller: whole copy" ABCDEF "$(cat out.txt)"
check "SIGINT ignored by the caller: no break message" bash -c '! grep -q Control-Break spared.out'

# --- SIGTTOU and SIGTTIN to a foreground run: given back, stopped, taken again ---
rm -f in.fifo
mkfifo in.fifo
( printf 'some text'; exec sleep 60 ) > in.fifo &
writer=$!
helpers+=($writer)
term_start 80 25 "PS1='$ ' bash --norc --noprofile -i"
term_wait_for '$' 5
term_keys "'$TARNOVAL' -I in.fifo -O in.up & echo \$! > pid; fg" Enter
if term_wait_for "100%" 5 && wait_for_file pid; then
    for signal in TTOU TTIN; do
        kill -"$signal" "$(cat pid)"
        if check "SIG$signal: stopped" term_wait_for "Stopped" 5; then
            expect_terminal_back "SIG$signal"
            term_keys "clear; fg" Enter
            check "SIG$signal, fg: the progress screen again" term_wait_for "100%" 5
            expect_eq "SIG$signal, fg: screen taken" 1 "$(term_flag alternate_on)"
        fi
    done
    kill "$writer"
    check "after the stops: finishes" term_wait_for "Please include" 10
    expect_eq "after the stops: whole copy" "SOME TEXT" "$(cat in.up)"
else
    fail "the stalled run did not start"
fi
term_stop

finish
