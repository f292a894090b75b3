# A name's bytes that a terminal takes for a control never reach one, on
# any descriptor: each shows as the PC's glyph for it (a C1 character as
# ?), in the locale's character set, and the message's own line ends are
# its only ones. A byte of the locale's 8-bit set shows as that byte. One
# table: each name as the message shows it in a UTF-8 and in a Latin-1
# locale; every message that prints a name, through pipes and on a
# terminal, in both.
. "$(dirname "$0")/lib.sh"
cd "$WORK"

mkdir locales
if ! localedef -i en_US -f ISO-8859-1 locales/en_US.ISO-8859-1 2> localedef.err; then
    fail "localedef could not make a Latin-1 locale: $(cat localedef.err)"
    finish
fi

# label|name|shown in UTF-8|shown in Latin-1 (printf %b escapes)
# The PC's glyphs: ESC ←, BEL •, CR ♪, BS ◘, LF ◙, TAB ○, DEL ⌂; a byte
# that is not UTF-8 is its code page 437 glyph in a UTF-8 locale (0xE9 Θ).
rows=()
while IFS= read -r row; do rows+=("$row"); done << 'ROWS'
escape and bell|bad\e[31;7mRED\a|bad←[31;7mRED•|bad?[31;7mRED?
carriage return|cr\rover|cr♪over|cr?over
backspaces|bs\b\b\bX|bs◘◘◘X|bs???X
line feed|lf\nline|lf◙line|lf?line
tab|tab\tx|tab○x|tab?x
delete|del\x7fx|del⌂x|del?x
C1 in UTF-8|c1\xc2\x9bx|c1?x|c1?x
a Latin-1 letter|caf\xe9|cafΘ|caf\xe9
ROWS

mkdir kept names  # no folder "missing": no file can be made there
printf 'some text\n' > existing
for k in "${!rows[@]}"; do
    IFS='|' read -r _ name _ _ <<<"${rows[k]}"
    printf '%b' "$name" > "names/$k"
    cp existing "kept/$(cat "names/$k")"
    chmod 444 "kept/$(cat "names/$k")"
done

# The runs of one name (NAME, from file FILE): each message that prints a
# name. Run as `runs FILE PROGRAM`.
# The copy and the output are made anew each time: a new output takes the
# input's read-only mode, which only root may write over.
cat > runs.sh << 'RUNS'
name=$(cat "$1")
rm -f -- out.txt kept.copy
"$2" -S -I "missing/$name" -O out.txt
"$2" -S -I existing -O "missing/$name"
cp "kept/$name" kept.copy
"$2" -K -I "kept/$name" -O out.txt
RUNS

# expected_lines SHOWN: the lines the runs must print, one a line.
expected_lines() {
    printf '%s\n' " Failed to open input file missing/$1." "tarnoval: missing/$1: No such file or directory" \
        " Failed to open output file missing/$1." "tarnoval: missing/$1: No such file or directory" \
        "Input file kept/$1 not deleted: it is write-protected."
}

# stray_controls SET FILE: the bytes of FILE a terminal takes for a
# control, line feeds aside (C1 as SET encodes it).
stray_controls() {
    local c1='\xc2[\x80-\x9f]'
    [ "$1" = utf8 ] || c1='[\x80-\x9f]'
    LC_ALL=C perl -0777 -ne "print for /[\x00-\x09\x0b-\x1f\x7f]|$c1/g" "$2" | od -An -c | head -2
}

for locale in utf8 latin1; do
    case $locale in
        utf8) environment="LC_ALL=C.UTF-8" column=3 ;;
        latin1) environment="LOCPATH='$WORK/locales' LC_ALL=en_US.ISO-8859-1" column=4 ;;
    esac
    # --- through pipes: standard output and standard error apart ---
    for k in "${!rows[@]}"; do
        IFS='|' read -r label _ _ _ <<<"${rows[k]}"
        shown=$(printf '%b' "$(cut -d'|' -f"$column" <<<"${rows[k]}")")
        ( eval "$environment bounded 20 bash runs.sh 'names/$k' '$TARNOVAL'" < /dev/null | cat > pipe.out ) 2>&1 |
            cat > pipe.err
        expected_lines "$shown" > expected
        while IFS= read -r line; do
            expect_eq "$locale, pipe, $label: \"$line\" as often as printed" "$(LC_ALL=C grep -cxF -- "$line" expected)" \
                "$(cat pipe.out pipe.err | LC_ALL=C grep -cxF -- "$line")"
        done < expected
        expect_eq "$locale, pipe, $label: no control byte on standard output" "" "$(stray_controls $locale pipe.out)"
        expect_eq "$locale, pipe, $label: no control byte on standard error" "" "$(stray_controls $locale pipe.err)"
    done

    # --- on a terminal, every name in one pane; what reached it, byte by byte ---
    TMUX_SOCKET="tarnoval-e2e-$$-$locale"
    term_start 80 25 "while [ ! -e $locale.raw ]; do sleep 0.05; done; for k in ${!rows[*]}; do $environment bash runs.sh names/\$k '$TARNOVAL'; done"
    term_record "$WORK/$locale.raw"
    if term_wait_for "[exit 0]" 60; then
        for k in "${!rows[@]}"; do
            IFS='|' read -r label _ _ _ <<<"${rows[k]}"
            shown=$(printf '%b' "$(cut -d'|' -f"$column" <<<"${rows[k]}")")
            while IFS= read -r line; do
                check "$locale, terminal, $label: \"$line\" reached it" env LC_ALL=C grep -qaF -- "$line" "$locale.raw"
                if [ "$locale" = utf8 ]; then
                    check "$locale, terminal, $label: \"$line\" stands on a row of its own" \
                        bash -c "tmux -L '$TMUX_SOCKET' capture-pane -p -S - -t e2e | sed 's/ *\$//' | grep -qxF -- \"\$1\"" _ "$line"
                fi
            done < <(expected_lines "$shown")
        done
    fi
    term_stop
done

finish
