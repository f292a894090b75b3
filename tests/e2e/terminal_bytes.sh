# What reaches a terminal is right for that terminal: the bytes follow the
# locale's character set (a Latin-1 locale made with localedef in a folder
# of the test's own), and a terminal type without an alternate screen is
# drawn on in place, the final screen left once.
. "$(dirname "$0")/lib.sh"
cd "$WORK"

# c1_bytes FILE: how many bytes 0x80-0x9F FILE holds (controls to Latin-1).
c1_bytes() { LC_ALL=C tr -cd '\200-\237' < "$1" | wc -c; }

name=$'caf\xc3\xa9.txt'  # the name as a UTF-8 shell would type it
printf 'some text\n' > "$name"
mkdir locales
if ! localedef -i en_US -f ISO-8859-1 locales/en_US.ISO-8859-1 2> localedef.err; then
    fail "localedef could not make a Latin-1 locale: $(cat localedef.err)"
    finish
fi
latin1="LOCPATH='$WORK/locales' LC_ALL=en_US.ISO-8859-1"

# --- a Latin-1 locale on a terminal: no C1 byte, an ASCII frame and bar,
# the name's own character as Latin-1 has it ---
term_start 80 25 "while [ ! -e latin1.raw ]; do sleep 0.05; done; $latin1 '$TARNOVAL' -I 'missing $name' -O out.txt; $latin1 '$TARNOVAL' -I '$name' -O out.txt"
term_record "$WORK/latin1.raw"
if term_wait_for "[exit 0]" 10; then
    expect_eq "Latin-1: no byte a Latin-1 terminal takes for a control" 0 "$(c1_bytes latin1.raw)"
    check "Latin-1: the frame in ASCII" grep -qaF '+=====+====+====+' latin1.raw
    check "Latin-1: the bar in ASCII" grep -qaF '|##################################################|' latin1.raw
    check "Latin-1: the count line" grep -qaF 'Number of byte(s) change          8' latin1.raw
    check "Latin-1: the name in Latin-1" grep -qaF $'input file missing caf\xe9.txt.' latin1.raw
    check "Latin-1: the name in Latin-1 on standard error too" grep -qaF $'tarnoval: missing caf\xe9.txt: No such' latin1.raw
fi
term_stop
# The same through a pipe: the transcript in the locale's characters too.
eval "$latin1 bounded 5 '$TARNOVAL' -I '$name' -O out.txt" < /dev/null > latin1.out
expect_eq "Latin-1 through a pipe: no C1 byte" 0 "$(c1_bytes latin1.out)"
check "Latin-1 through a pipe: the frame in ASCII" grep -qaF '+=====+====+' latin1.out

# --- the character set is named by LC_ALL, then LC_CTYPE, then LANG, each
# only when not empty; a name that says UTF-8 is drawn in UTF-8 ---
while IFS='|' read -r label environment frame; do
    eval "LOCPATH='$WORK/locales' $environment bounded 5 '$TARNOVAL' -I '$name' -O out.txt" < /dev/null > chosen.out
    check "locale from $label" grep -qF "$frame" chosen.out
done << 'CASES'
LC_ALL|LC_ALL=en_US.ISO-8859-1 LC_CTYPE=C.UTF-8 LANG=C.UTF-8|+=====+====+
LC_CTYPE, LC_ALL empty|LC_ALL= LC_CTYPE=en_US.ISO-8859-1 LANG=C.UTF-8|+=====+====+
LANG, the others empty|LC_ALL= LC_CTYPE= LANG=en_US.ISO-8859-1|+=====+====+
LC_ALL saying UTF-8|LC_ALL=C.UTF-8 LC_CTYPE=en_US.ISO-8859-1 LANG=en_US.ISO-8859-1|╔═════╤════╤
CASES

# --- the C locale keeps UTF-8, which nearly every terminal there is ---
LC_ALL=C bounded 5 "$TARNOVAL" -I "$name" -O out.txt < /dev/null > c.out
check "C locale: the frame in UTF-8" grep -qF '╔═════╤════╤' c.out

# --- TERM without an alternate screen: drawn in place, the final screen once ---
for term in linux vt100 linux-16color; do
    term_start 80 25 "while [ ! -e $term.raw ]; do sleep 0.05; done; TERM=$term '$TARNOVAL' -I '$name' -O out.txt"
    term_record "$WORK/$term.raw"
    if term_wait_for "[exit 0]" 10; then
        expect_eq "TERM=$term: no alternate screen asked for" "" "$(grep -aoF $'\e[?1049h' "$term.raw" | head -1)"
        expect_eq "TERM=$term: the final screen once" 1 "$(term_screen -S - | grep -c 'Number of byte(s) change')"
        expect_eq "TERM=$term: the frame once" 1 "$(term_screen -S - | grep -c '╚════')"
        expect_eq "TERM=$term: the prompt's line right below the closing block" \
            "Please include the command line and the messages||[exit 0]" \
            "$(term_screen -S - | grep -A2 'Please include' | tr '\n' '|' | sed 's/|$//')"
        expect_terminal_back "TERM=$term"
    fi
    term_stop
done

finish
