# No prompt is waited on where nobody sees it: a pipe may lead anywhere
# (| wc -l) or close (| head -1); a run without a controlling terminal
# (setsid) is in the foreground of none; in a short window the rows that
# hold the prompt are shown. A name's escape never acts on the terminal,
# on whatever descriptor it reaches it.
. "$(dirname "$0")/lib.sh"
cd "$WORK"

# --- pipes that show nothing, on a terminal: no wait ---
for pipe in "wc -l" "head -1"; do
    term_start 80 25 "'$TARNOVAL' | $pipe; echo \"[status \${PIPESTATUS[0]}]\""
    check "| $pipe: no wait for a key" term_wait_for "[status 0]" 5
    term_stop
done

# --- setsid: keys would compete with the shell's; nothing waits ---
term_start 80 25 "setsid -w '$TARNOVAL'; echo \"[status \$?]\""
check "setsid: no wait for a key" term_wait_for "[status 0]" 5
check "setsid: the pages shown" term_wait_for "Introduction" 1
term_stop

# --- a 20-row window: each prompt is shown, and each waits ---
term_start 80 20 "'$TARNOVAL'"
if term_wait_for "Press any key to continue:" 5; then
    term_keys x
    check "20 rows: the second page's prompt shown" term_wait_for "them on a new output file." 5
    expect_eq "20 rows: both prompts on the screen" 2 "$(term_screen | grep -c 'Press any key to continue:')"
    sleep 0.5
    expect_eq "20 rows: the second prompt waits" "" "$(term_screen | grep -F 'to the author')"
    term_keys y
    check "20 rows: the second key ends the pages" term_wait_for "[exit 0]" 5
    expect_terminal_back "20 rows"
fi
term_stop

# --- a run that reads no key opens no terminal for keys ---
# Its controlling terminal is the pane's; standard input, output and error
# are redirected, and the input is a FIFO held open, so that it waits.
mkfifo quiet.fifo
cat > quiet.sh <<'SCRIPT'
exec 7<> quiet.fifo
"$TARNOVAL" -S -I quiet.fifo -O quiet.out < /dev/null > quiet.log 2>&1 7>&- &
echo $! > quiet.pid
wait
SCRIPT
term_start 80 25 "TARNOVAL='$TARNOVAL' bash quiet.sh"
if wait_for_file quiet.pid 5 && poll_until 5 grep -q 'PLEASE WAIT' quiet.log; then
    expect_eq "no key read: no terminal opened" "" \
        "$(for fd in /proc/"$(cat quiet.pid)"/fd/*; do readlink "$fd"; done | grep -E '^/dev/(tty|pts)')"
    kill "$(cat quiet.pid)"
    check "no key read: the run ended" term_wait_for "[exit " 5
fi
term_stop

# --- an escape sequence in a name: shown, never obeyed ---
# The name switches to the alternate screen and hides the cursor if a
# terminal gets its bytes.
printf '%s' $'\e[?1049h\e[?25lx' > name
cat > run.sh <<'SCRIPT'
name=$(cat name)
case $1 in
    redirected) "$TARNOVAL" -I "$name" -O out.txt > /dev/null ;;   # the reason line on standard error
    stdout) "$TARNOVAL" -S -I "$name" -O /dev/stdout ;;  # all text on standard error
esac
SCRIPT
for path in redirected stdout; do
    term_start 80 25 "TARNOVAL='$TARNOVAL' bash run.sh $path"
    if term_wait_for "[exit " 10; then
        expect_terminal_back "escape in a name, $path"
        check "escape in a name, $path: shown as text" term_wait_for "←[?1049h←[?25lx" 1
    fi
    term_stop
done

finish
