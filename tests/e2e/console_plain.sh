# Off a terminal only plain text arrives, of a size that does not grow
# with the input; on a terminal, TERM=dumb and NO_COLOR are honoured and
# the user's cursor style is never touched.
. "$(dirname "$0")/lib.sh"
cd "$WORK"
esc=$'\033'

# --- usage pages through a pipe: the transcript, rows as on the screen ---
bounded 5 "$TARNOVAL" < /dev/null > usage.out 2> usage.err
expect_eq "pipe: status" 0 "$?"
expect_eq "pipe: no escape byte" "" "$(od -An -c usage.out | grep -F '033')"
expect_eq "pipe: no standard error" "" "$(cat usage.err)"
expect_eq "pipe: row 6" "Example usage: Tarnoval [options ]." "$(sed -n 6p usage.out)"
expect_eq "pipe: row 12" "Press any key to continue:" "$(sed -n 12p usage.out)"
expect_eq "pipe: row 15, its blanks kept" "Introduction  " "$(sed -n 15p usage.out)"
expect_eq "pipe: row 22" "Press any key to continue:" "$(sed -n 22p usage.out)"
expect_eq "pipe: rows 13 and 14 empty" $'\n' "$(sed -n 13,14p usage.out)"$'\n'
# Byte-exact: the blanks the texts end with, and nothing the screen
# added (cells never written, blank rows below the cursor).
expect_eq "pipe: only the texts' own trailing blanks" \
    "$(printf '%s\n' 'DATE LAST REVISED: Mar 21 1994 ' 'Introduction  ')" \
    "$(grep ' $' usage.out)"
expect_eq "pipe: ends with the contact block's empty line" 'messages\n\n' \
    "$(tail -c 10 usage.out | od -An -c | tr -d ' ')"
check "pipe: contact block present" grep -qF "to the author" usage.out

# Standard input closed: the key waits end at once, the same text.
bounded 5 "$TARNOVAL" <&- > closed.out 2> closed.err
expect_eq "stdin closed: status" 0 "$?"
check "stdin closed: same transcript" cmp -s usage.out closed.out
expect_eq "stdin closed: no standard error" "" "$(cat closed.err)"

# Bytes on standard input are no keys: the same pages, nothing waits.
printf 'ab' | bounded 5 "$TARNOVAL" > keys.out
expect_eq "bytes on standard input: status" 0 "$?"
check "bytes on standard input: same transcript" cmp -s usage.out keys.out

# --- a run with the progress screen: plain, bounded output ---
head -c 20000 /dev/zero | tr '\0' 'a' > small.txt
head -c 3000000 /dev/zero | tr '\0' 'b' > large.txt
bounded 10 "$TARNOVAL" -I small.txt -O small.up < /dev/null > small.out
bounded 10 "$TARNOVAL" -I large.txt -O large.up < /dev/null > large.out
expect_eq "progress through a pipe: no escape byte" "" "$(cat small.out large.out | od -An -c | grep -F '033')"
check "progress through a pipe: frame as UTF-8 box drawing" grep -qF "╔═════╤" large.out
# The final screen is longer than the 25 rows, so its top has scrolled off:
# those lines too keep the blanks their text ends with and gain none, and
# every line ends in a line feed alone, the last an empty one.
expect_eq "progress through a pipe: only the texts' own trailing blanks, scrolled-off lines too" \
    "DATE LAST REVISED: Mar 21 1994 " "$(grep ' $' small.out)"
expect_eq "progress through a pipe: no carriage return" 0 "$(tr -cd '\r' < small.out | wc -c)"
expect_eq "progress through a pipe: ends with the contact block's empty line" 'messages\n\n' \
    "$(tail -c 10 small.out | od -An -c | tr -d ' ')"
small_size=$(wc -c < small.out)
large_size=$(wc -c < large.out)
check "progress through a pipe: output size independent of input size ($small_size, $large_size)" \
    test $((large_size - small_size)) -le 4 -a $((small_size - large_size)) -le 4

# --- in a terminal ---
head -c 200000 /dev/zero | tr '\0' 'c' > term.txt

# NO_COLOR set and not empty turns colour off; empty, it counts as unset
# (on a kind whose entry lists 16 colours and more).
# Every run is an ordinary one: the terminal's modes are as found after it.
#   what | environment | colour
colour_cases=("NO_COLOR unset|env -u NO_COLOR|yes" "NO_COLOR empty|env NO_COLOR=|yes"
              "NO_COLOR=1|env NO_COLOR=1|no" "NO_COLOR=0|env NO_COLOR=0|no")
n=0
for entry in "${colour_cases[@]}"; do
    IFS='|' read -r what environment colour <<< "$entry"
    n=$((n + 1))
    rm -f modes.before modes.after
    term_start 80 25 "while [ ! -e run$n.raw ]; do sleep 0.05; done; stty -g > modes.before; \
TERM=xterm-256color $environment '$TARNOVAL' -I term.txt -O term.up; status=\$?; stty -g > modes.after; (exit \$status)"
    term_record "$WORK/run$n.raw"
    term_wait_for "[exit 0]" 20
    term_stop
    check "$what: the screen owned" grep -qF "${esc}[?1049h" "run$n.raw"
    check "$what: cursor hidden and shown" grep -qF "${esc}[?25h" "run$n.raw"
    check "$what: terminal modes as found" cmp -s modes.before modes.after
    if [ "$colour" = yes ]; then
        check "$what: the bar in yellow" grep -qF "${esc}[0;93m" "run$n.raw"
    else
        expect_eq "$what: no colour sequence" "" "$(grep -aoE "${esc}\[[0-9;]*m" "run$n.raw" | grep -vxF "${esc}[0m" | head -1)"
    fi
    expect_eq "$what: cursor style never changed" "" "$(grep -aoE "${esc}\[[0-9]* q" "run$n.raw" | head -1)"
done

term_start 80 25 "while [ ! -e dumb.raw ]; do sleep 0.05; done; TERM=dumb '$TARNOVAL'"
term_record "$WORK/dumb.raw"
term_wait_for "Press any key to continue:" 10
expect_terminal_back "TERM=dumb, while waiting"
term_keys x y
if term_wait_for "[exit 0]" 5; then
    check "TERM=dumb: transcript shown" term_wait_for "Introduction" 1
    expect_eq "TERM=dumb: no escape byte" "" "$(od -An -c dumb.raw | grep -F '033')"
fi
term_stop

finish
