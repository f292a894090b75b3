# Installing: cmake --install, plain and with --strip, must give a binary
# whose seal still holds (nothing seals it again after the strip), the
# manual page, the README, the licence, the news and the bash completion;
# and the manual
# page must be clean under groff's warnings and mandoc's lint.
# Needs TARNOVAL_BUILD_DIR (the build tree) and TARNOVAL_SOURCE_DIR.
source "$(dirname "$0")/lib.sh"
: "${TARNOVAL_BUILD_DIR:?}" "${TARNOVAL_SOURCE_DIR:?}"

man_source="$TARNOVAL_SOURCE_DIR/man/tarnoval.1"
printf 'Hello, World!\r\nabc\0xyz\x1a\xe9t\xc3\xa9 {lower} `~\n' >"$WORK/in.txt"
LC_ALL=C tr a-z A-Z <"$WORK/in.txt" >"$WORK/expected.txt"

for mode in plain strip; do
    prefix="$WORK/prefix-$mode"
    strip_flag=()
    [ "$mode" = strip ] && strip_flag=(--strip)
    if ! cmake --install "$TARNOVAL_BUILD_DIR" --prefix "$prefix" "${strip_flag[@]}" >"$WORK/install-$mode.log" 2>&1; then
        cat "$WORK/install-$mode.log" >&2
        fail "$mode: cmake --install failed"
        continue
    fi
    installed="$prefix/bin/tarnoval"
    check "$mode: binary installed" test -x "$installed"
    if [ "$mode" = strip ]; then
        # Stripping must really have changed the bytes, or this proves nothing
        # about sealing after the strip.
        check "strip: installed binary differs from the built one" sh -c "! cmp -s '$TARNOVAL' '$installed'"
    fi

    rm -f -- "${WORK:?}/out.txt"
    bounded 5 "$installed" -S -I "$WORK/in.txt" -O "$WORK/out.txt" </dev/null >"$WORK/stdout-$mode" 2>&1
    status=$?
    expect_eq "$mode: installed binary runs a -S conversion" 0 "$status"
    check "$mode: converted bytes equal tr" cmp -s "$WORK/expected.txt" "$WORK/out.txt"
    check "$mode: no integrity refusal" sh -c "! grep -q 'Integrity check failed' '$WORK/stdout-$mode'"

    page=$(find "$prefix/share/man/man1" -name 'tarnoval.1*' 2>/dev/null | head -n 1)
    if [ -z "$page" ]; then
        fail "$mode: manual page not installed in share/man/man1"
    else
        case $page in
            *.gz) zcat "$page" >"$WORK/page" ;;
            *) cp "$page" "$WORK/page" ;;
        esac
        check "$mode: installed manual page is the source page" cmp -s "$man_source" "$WORK/page"
    fi
    check "$mode: licence installed" cmp -s "$TARNOVAL_SOURCE_DIR/LICENSE" "$prefix/share/doc/tarnoval/LICENSE"
    check "$mode: news installed" cmp -s "$TARNOVAL_SOURCE_DIR/NEWS" "$prefix/share/doc/tarnoval/NEWS"
    check "$mode: the Debian package's own documents left to it" \
        test ! -e "$prefix/share/doc/tarnoval/copyright" -a ! -e "$prefix/share/doc/tarnoval/changelog.gz"
    check "$mode: bash completion installed" test -f "$prefix/share/bash-completion/completions/tarnoval"
    if [ -f "$TARNOVAL_SOURCE_DIR/README.md" ]; then
        check "$mode: README installed" cmp -s "$TARNOVAL_SOURCE_DIR/README.md" "$prefix/share/doc/tarnoval/README.md"
    fi
done

if command -v groff >/dev/null; then
    warnings=$(groff -man -ww -z "$man_source" 2>&1)
    expect_eq "manual page clean under groff -man -ww -z" "" "$warnings"
else
    fail "groff is missing (Debian package groff-base): cannot check the manual page"
fi

if command -v mandoc >/dev/null; then
    lint=$(mandoc -T lint "$man_source" 2>&1)
    expect_eq "manual page clean under mandoc -T lint" "" "$lint"
else
    fail "mandoc is missing (Debian package mandoc): cannot lint the manual page"
fi

finish
