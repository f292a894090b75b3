# A plain build as a newcomer or a packager's nocheck build makes it: no
# test framework, an install prefix of its own. The configure says the unit
# tests are left out (the end-to-end tests are there), and the install
# under the prefix holds the program, whose contact block names the README
# there, the bash completion (which offers the options and file names after
# -I and -O, or attached to them), the news and the licence, and none of
# the Debian package's own files. An install under another prefix warns
# that the program names the configured one's README.
# Needs TARNOVAL_SOURCE_DIR and TARNOVAL_CXX (the compiler of the build).
source "$(dirname "$0")/lib.sh"
: "${TARNOVAL_SOURCE_DIR:?}" "${TARNOVAL_CXX:?}"

build="$WORK/build"
prefix="$WORK/prefix with space"
if ! cmake -S "$TARNOVAL_SOURCE_DIR" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER="$TARNOVAL_CXX" \
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_INSTALL_PREFIX="$prefix" >"$WORK/configure.log" 2>&1; then
    cat "$WORK/configure.log" >&2
    fail "configure without GoogleTest"
    finish
fi
check "configure: says the unit tests are left out" \
    grep -qF "GoogleTest not found (Debian: libgtest-dev): the unit tests are left out, the end-to-end tests are built" "$WORK/configure.log"
if ! { cmake --build "$build" -j2 && cmake --install "$build"; } >"$WORK/build.log" 2>&1; then
    cat "$WORK/build.log" >&2
    fail "build and install without GoogleTest"
    finish
fi

ctest --test-dir "$build" -N >"$WORK/tests.list" 2>&1
check "without GoogleTest: the end-to-end tests are there" grep -qE ' e2e\.run_sequence$' "$WORK/tests.list"
expect_eq "without GoogleTest: no unit test, only the scripts" "" \
    "$(grep -E 'Test +#[0-9]+: ' "$WORK/tests.list" | grep -vE ': (e2e\.[a-z_]+|tools\.[a-z_]+|layers)$')"

docs="$prefix/share/doc/tarnoval"
bounded 5 "$prefix/bin/tarnoval" -S </dev/null >"$WORK/missing-names.out" 2>&1
expect_eq "installed program: missing names, status 2" 2 $?
check "contact block: the README under the prefix" grep -qxF "See $docs/README.md" "$WORK/missing-names.out"
check "that README is there" test -f "$docs/README.md"
check "news installed" test -f "$docs/NEWS"
check "licence installed" cmp -s "$TARNOVAL_SOURCE_DIR/LICENSE" "$docs/LICENSE"
check "no Debian copyright or changelog" test ! -e "$docs/copyright" -a ! -e "$docs/changelog.gz"
check "install under the configured prefix: no warning" sh -c "! grep -qF 'contact block names' '$WORK/build.log'"

# Installed under another prefix than the configured one (as a packager's
# cmake --install --prefix /usr), the program would name a README that is
# not there: the install says so.
other="$WORK/other prefix"
cmake --install "$build" --prefix "$other" >"$WORK/other.log" 2>&1
expect_eq "install under another prefix: status" 0 $?
check "install under another prefix: warns that the contact block names the configured README" \
    grep -qF "CMake Warning" "$WORK/other.log"
check "install under another prefix: the README named and the prefix" \
    sh -c "tr -s ' \n' ' ' <'$WORK/other.log' | grep -qF \"names $docs/README.md, where this install (prefix $other) puts no README\""

completion="$prefix/share/bash-completion/completions/tarnoval"
check "bash completion installed" test -f "$completion"
mkdir -p "$WORK/files" && : >"$WORK/files/alpha.txt" && : >"$WORK/files/beta.txt"
# complete WORD...: what the completion offers for the last word, one a line.
complete_words() {
    (cd "$WORK/files" && bash -c '
        source "$1"; shift
        COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1))
        _tarnoval; printf "%s\n" "${COMPREPLY[@]}" | sort' _ "$completion" "$@")
}
expect_eq "completion: option letters" "-I -K -O -S -T" "$(complete_words tarnoval - | tr '\n' ' ' | sed 's/ $//')"
expect_eq "completion: long options first" "--help --version" "$(complete_words tarnoval -- | tr '\n' ' ' | sed 's/ $//')"
expect_eq "completion: a file after -I" "alpha.txt" "$(complete_words tarnoval -I al)"
expect_eq "completion: a file after -o" "beta.txt" "$(complete_words tarnoval -I alpha.txt -o b)"
expect_eq "completion: a file after a cluster ending in I" "alpha.txt beta.txt" \
    "$(complete_words tarnoval -kI '' | tr '\n' ' ' | sed 's/ $//')"
expect_eq "completion: no file after -K" "" "$(complete_words tarnoval -K al)"
mkdir "$WORK/files/backup"
#   words typed | what is offered
attached=("-Ial|-Ialpha.txt" "-ob|-obackup/ -obeta.txt" "-kTObe|-kTObeta.txt" "-ikal|" "-Kal|")
for row in "${attached[@]}"; do
    IFS='|' read -r typed offered <<<"$row"
    expect_eq "completion: a name attached, $typed" "$offered" "$(complete_words tarnoval "$typed" | tr '\n' ' ' | sed 's/ $//')"
done
finish
