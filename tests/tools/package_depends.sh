# The package's dependencies read from a program (cmake/package_depends.sh):
# a library that no package holds is refused by name, a program on the C
# library alone depends on libc6 at the version of its newest symbol, and
# a static program on nothing.
set -u
repo=$(cd "$(dirname "$0")/../.." && pwd)
command -v dpkg-query >/dev/null || { echo "no dpkg here: skipped"; exit 77; }
: "${TARNOVAL_CXX:?TARNOVAL_CXX must name the C++ compiler}"
CHECK_LABEL=package_depends
. "$repo/tools/check_helpers.sh"

work=$(mktemp -d "${TMPDIR:-/tmp}/tarnoval-depends-test.XXXXXX")
trap 'rm -rf -- "${work:?}"' EXIT
cd "$work" || exit 1
depends() { bash "$repo/cmake/package_depends.sh" "$@" 2>"$work/stderr"; }

# A library of its own beside the program, found through its run path: the
# loader finds it, no package holds it.
printf 'int private_answer() { return 42; }\n' >private.cpp
printf 'int private_answer();\nint main() { return private_answer() == 42 ? 0 : 1; }\n' >main.cpp
"$TARNOVAL_CXX" -shared -fPIC -Wl,-soname,libtarnovalprivate.so.1 -o libtarnovalprivate.so.1 private.cpp &&
    "$TARNOVAL_CXX" -o private_user main.cpp ./libtarnovalprivate.so.1 -Wl,-rpath,'$ORIGIN' ||
    { echo "FAIL: the fixtures could not be built" >&2; exit 1; }
check "the private library's user runs" ./private_user
depends private_user >"$work/out"
expect_eq "a library no package holds: refused" 1 "$?"
expect_eq "a library no package holds: nothing printed" "" "$(cat "$work/out")"
check "a library no package holds: named" grep -qF "needs libtarnovalprivate.so.1" "$work/stderr"

# The C library alone: libc6, at least at the newest GLIBC_ version the
# program's symbols ask for.
printf '#include <cstdio>\nint main() { std::puts("x"); return 0; }\n' >plain.cpp
"$TARNOVAL_CXX" -static-libstdc++ -static-libgcc -o plain plain.cpp
newest=$(readelf -V -W plain | grep -o 'Name: GLIBC_[0-9.]*' | sed 's/.*GLIBC_//' | sort -V | tail -n 1)
glibc_user_depends=$(depends plain)
expect_eq "the C library alone: status" 0 "$?"
check "the C library alone: libc6 first, versioned" grep -qE '^libc6 \(>= [0-9.]+\)$' <<<"$glibc_user_depends"
version=$(sed -n 's/^libc6 (>= \(.*\))$/\1/p' <<<"$glibc_user_depends")
check "the C library alone: at least GLIBC_$newest, its newest symbol version ($version)" \
    dpkg --compare-versions "${version:-0}" ge "${newest:-99}"

if "$TARNOVAL_CXX" -static -o static plain.cpp 2>/dev/null; then
    expect_eq "a static program: no dependency" "" "$(depends static)"
fi

check_result
