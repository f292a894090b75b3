# The Windows program under wine, as a person meets it: in a tmux pane of
# 80x25 (the pane is its console) and through pipes and files. The final
# screen's cells and the bar's colour, both usage waits ended by keys, the
# closing block, -S through a pipe (the copy against tr), -K deleting and
# keeping a read-only input, the same-file refusal, a missing input,
# Ctrl-C during a long run, and a copy of the program with one byte of its
# text changed. Its wine prefix is its own, under $WORK.
#
# Needs TARNOVAL (tarnoval.exe), TARNOVAL_WINE and the contact lines.
. "$(dirname "$0")/lib.sh"
: "${TARNOVAL_WINE:?} ${TARNOVAL_CONTACT_NAME:?} ${TARNOVAL_CONTACT_ADDRESS:?}"
: "${TARNOVAL_CONTACT_TOWN:?} ${TARNOVAL_CONTACT_PHONE:?}"
prefix_script=$(cd "$(dirname "$0")/../support" && pwd)/wine_prefix.sh
cd "$WORK"
export WINEPREFIX=$WORK/wine-prefix WINEDEBUG=-all
# The prefix's server goes before $WORK does.
trap 'bash "$prefix_script" cleanup "$WINEPREFIX" "$TARNOVAL_WINE"; cleanup' EXIT
bash "$prefix_script" setup "$WINEPREFIX" "$TARNOVAL_WINE" || give_up "no wine prefix"
cp "$TARNOVAL" tarnoval.exe
wine=$TARNOVAL_WINE

# run NAME ARGS...: the program with stdout to NAME.stdout, stderr to NAME.err
# (both files, so no console), its status in $status.
run() {
    local name=$1
    shift
    bounded 60 "$wine" ./tarnoval.exe "$@" > "$name.stdout" 2> "$name.err" < /dev/null
    status=$?
}

head3=$'Questions or suggestions regarding Tarnoval should be directed\nto the author\n'"$TARNOVAL_CONTACT_NAME"$'\n'
block="$head3$TARNOVAL_CONTACT_ADDRESS"$'\n'"$TARNOVAL_CONTACT_TOWN"$'\n\n'"$TARNOVAL_CONTACT_PHONE"$'\n\n'

# --- -S through a pipe: the copy is tr's, to the byte; the text is plain,
# ends with the summary and the closing block ---
for i in $(seq 0 255); do printf "\\$(printf '%03o' "$i")"; done > all.bin
for _ in $(seq 1 300); do cat all.bin; printf 'The quick brown fox, 0123456789!\r\n'; done > in.bin
changed=$(LC_ALL=C tr -dc a-z < in.bin | wc -c)
bounded 60 "$wine" ./tarnoval.exe -S -I in.bin -O out.bin < /dev/null 2> pipe.err | cat > pipe.out
expect_eq "pipe: status" 0 "${PIPESTATUS[0]}"
LC_ALL=C tr a-z A-Z < in.bin > expected.bin
check "pipe: the copy is tr's, to the byte" cmp -s expected.bin out.bin
check "pipe: the changed count" grep -qxF "Number of byte(s) change          $changed" pipe.out
check "pipe: no escape byte, no carriage return" sh -c "! LC_ALL=C grep -q \$(printf '[\\033\\r]') pipe.out"
expect_eq "pipe: the text ends with the closing block" "${block}X" "$(tail -c ${#block} pipe.out; echo X)"
expect_eq "pipe: nothing on standard error" "" "$(cat pipe.err)"

# --- standard output's own file named as the output: wine gives the
# inherited handle no volume serial number, so the two cannot be told
# apart; the run refuses rather than take its text into the copy ---
printf 'some text\n' > std_in.txt
bounded 60 "$wine" ./tarnoval.exe -S -I std_in.txt -O std_out.txt > std_out.txt 2> std_out.err < /dev/null
expect_eq "standard output's file: status" 1 "$?"
check "standard output's file: the reason" \
    grep -qxF "tarnoval: std_out.txt: it may be standard output's file, which the system does not tell" std_out.err
check "standard output's file: none of the program's text in it" test ! -s std_out.txt
check "standard output's file: the input untouched" grep -qxF 'some text' std_in.txt

# --- early ends: a missing input, the same file under two names ---
run missing -S -I missing.txt -O x.out
expect_eq "missing input: status" 1 "$status"
check "missing input: the message" grep -qxF " Failed to open input file missing.txt." missing.stdout
check "missing input: the reason" grep -q '^tarnoval: missing.txt: .' missing.err
check "missing input: no output made" test ! -e x.out
printf 'same file\n' > same.txt
ln same.txt same-link.txt
for output in same.txt same-link.txt; do
    run same -S -I same.txt -O "$output"
    expect_eq "same file as $output: status" 1 "$status"
    check "same file as $output: the reason" grep -qxF "tarnoval: $output: it is the input file itself" same.err
    expect_eq "same file as $output: the input untouched" "same file" "$(cat same.txt)"
done

# --- names beyond ASCII: reach the files as typed (UTF-16 through wmain,
# UTF-8 in the records) and are shown so in the messages ---
printf 'gr\xc3\xbc\xc3\x9fe\n' > 'grüße.txt'
LC_ALL=C.UTF-8 run unicode -S -K -I 'grüße.txt' -O 'Übersicht.out'
expect_eq "unicode names: status" 0 "$status"
expect_eq "unicode names: the copy under its name" $'GR\xc3\xbc\xc3\x9fE' "$(cat 'Übersicht.out' 2>/dev/null)"
check "unicode names: the input deleted" test ! -e 'grüße.txt'
LC_ALL=C.UTF-8 run unicode_missing -S -I 'fehlt-ä.txt' -O x.out
check "unicode names: the name in the message" grep -qxF " Failed to open input file fehlt-ä.txt." unicode_missing.stdout

# --- -K: deletes the input after a complete copy; keeps a read-only one ---
printf 'delete me\n' > delete.txt
run delete -S -K -I delete.txt -O delete.out
expect_eq "-K: status" 0 "$status"
check "-K: the input is gone" test ! -e delete.txt
expect_eq "-K: the copy" "DELETE ME" "$(cat delete.out)"
printf 'keep me\n' > readonly.txt
chmod a-w readonly.txt
run readonly -S -K -I readonly.txt -O readonly.out
expect_eq "-K read-only: status" 0 "$status"
check "-K read-only: the input stays" file_reads readonly.txt "keep me"
check "-K read-only: told why" grep -qxF "Input file readonly.txt not deleted: it is write-protected." readonly.err
expect_eq "-K read-only: the copy" "KEEP ME" "$(cat readonly.out)"

# --- one changed byte of the program's text: refused before any file ---
cp tarnoval.exe altered.exe
text_at=$(grep -obaF 'PLEASE WAIT' altered.exe | head -n 1 | cut -d: -f1)
check "message text found in the program" test -n "$text_at"
printf 'p' | dd of=altered.exe bs=1 seek="${text_at:-0}" conv=notrunc status=none
bounded 60 "$wine" ./altered.exe -S -I in.bin -O altered.out > altered.stdout 2> altered.err < /dev/null
expect_eq "altered program: status" 1 "$?"
check "altered program: says so" \
    grep -qF "Integrity check failed: this copy of Tarnoval has been changed or damaged." altered.stdout
check "altered program: the reason on standard error" \
    grep -qxF "tarnoval: integrity check failed: the program has been changed or damaged" altered.err
check "altered program: touches no file" test ! -e altered.out

# --- in the pane: the final screen's cells and the bar's colour ---
head -c 3000000 /dev/zero | tr '\0' 'a' > screen.txt
term_start 80 25 "'$wine' ./tarnoval.exe -I screen.txt -O screen.out"
term_wait_for "[exit 0]" 60
screen=$(term_screen -S -)
check "screen: the title" grep -q '^TARNOVAL 5.0' <<<"$screen"
check "screen: the frame's top" grep -qF '             ╔═════╤════╤════╤════╤════╤════╤════╤════╤════╤════╗' <<<"$screen"
check "screen: a full bar" grep -qxF "             ║$(printf '█%.0s' $(seq 1 50))║" <<<"$screen"
check "screen: the elapsed time" grep -q '^             ║Elapsed Time  *[0-9]* Min  *[0-9]* Sec  *║$' <<<"$screen"
check "screen: the changed count" grep -qF "Number of byte(s) change          3000000" <<<"$screen"
check "screen: the closing block" grep -qxF "to the author" <<<"$screen"
expect_eq "screen: the copy" 3000000 "$(tr -dc A < screen.out | wc -c)"
term_stop

# --- Ctrl-C during a long run: the bar in bright yellow while it runs,
# then the break's message and status 1 (a sparse input, read to NUL) ---
truncate -s 64G long.bin
term_start 80 25 "'$wine' ./tarnoval.exe -I long.bin -O NUL"
bar_seen() { tmux -L "$TMUX_SOCKET" capture-pane -p -e -t e2e | grep -qE $'\e\\[(93|1;33)m(\e\\[[0-9;]*m)*█'; }
check "long run: the bar in bright yellow" poll_until 60 bar_seen
term_keys C-c
term_wait_for "[exit 1]" 30
check "long run: the break told" grep -qF "Control-Break pressed.  Program aborting ..." <<<"$(term_screen)"
term_stop

# --- the usage waits: a letter, then a letter; an arrow ends both ---
term_start 80 25 "'$wine' ./tarnoval.exe"
term_wait_for "Press any key to continue:" 30
check "usage: page 1" grep -qxF "Example usage: Tarnoval [options ]." <<<"$(term_screen | sed 's/ *$//')"
term_keys x
term_wait_for "Introduction" 10
term_keys y
term_wait_for "[exit 0]" 10
term_stop
term_start 80 25 "'$wine' ./tarnoval.exe"
term_wait_for "Press any key to continue:" 30
term_keys Up
term_wait_for "[exit 0]" 10
check "usage: an arrow ended both waits" grep -qF "Introduction" <<<"$(term_screen)"
term_stop

finish
