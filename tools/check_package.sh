#!/usr/bin/env bash
# Builds the Debian package with the package target (which leaves it in the
# build directory), inspects it, checks it with lintian, installs it with
# dpkg and runs the installed program on a file.
#
#   tools/check_package.sh [BUILD_DIR] [--system]
#
# BUILD_DIR (default build/package, the package preset's) is configured as a
# release build for /usr without the test framework. By default the package goes into a throwaway dpkg root,
# which needs no privileges and leaves the machine alone. --system installs
# it for real with dpkg -i (as root), runs /usr/bin/tarnoval and removes the
# package again.
set -u

repo=$(cd "$(dirname "$0")/.." && pwd)
build="$repo/build/package"
system=0
for arg in "$@"; do
    case $arg in
        --system) system=1 ;;
        -*) echo "unknown option: $arg" >&2; exit 2 ;;
        *) build=$arg ;;
    esac
done

. "$repo/tools/check_helpers.sh"
# The caller's job count, else one per processor this process may use.
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}

work=$(mktemp -d "${TMPDIR:-/tmp}/tarnoval-package.XXXXXX")
installed_system=0
cleanup() {
    if [ "$installed_system" -eq 1 ]; then dpkg -r tarnoval >/dev/null 2>&1; fi
    rm -rf "$work"
}
trap cleanup EXIT

for tool in cmake cpack dpkg dpkg-deb groff gzip; do
    command -v "$tool" >/dev/null || { echo "missing tool: $tool" >&2; exit 1; }
done

# --- build the package: the package target leaves it in the build directory ---
# Configured as a packager's nocheck build would be: no test framework at
# hand, so the configure notes it and leaves the unit tests out.
cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr -DBUILD_TESTING=ON \
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON >"$work/configure.log" 2>&1 || {
    cat "$work/configure.log" >&2
    echo "configuring without GoogleTest failed" >&2
    exit 1
}
check "configure without GoogleTest: says the unit tests are left out" \
    grep -qF "GoogleTest not found (Debian: libgtest-dev): the unit tests are left out" "$work/configure.log"
check "configure without GoogleTest: no unit test in the build" test ! -e "$build/tests/pc_model/CTestTestfile.cmake"
rm -f -- "${build:?}"/tarnoval_*.deb
cmake --build "$build" --target package >"$work/cpack.log" 2>&1 || {
    cat "$work/cpack.log" >&2
    echo "building the package failed" >&2
    exit 1
}
deb=$(ls "$build"/tarnoval_*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || { echo "the package target left no .deb in $build" >&2; exit 1; }
echo "package: $(basename "$deb")"

# --- inspect it ---
field() { dpkg-deb -f "$deb" "$1"; }
expect_eq "package name" "tarnoval" "$(field Package)"
expect_eq "package version" "5.0" "$(field Version)"
expect_eq "architecture" "$(dpkg --print-architecture)" "$(field Architecture)"
check "maintainer set" test -n "$(field Maintainer)"
check "description set" test -n "$(field Description)"

depends=$(field Depends)
echo "depends: $depends"
check "depends on the C library" grep -q 'libc6' <<<"$depends"
# newest_glibc DEB: the newest GLIBC_ symbol version its program needs.
newest_glibc() {
    rm -rf -- "${work:?}/versions"
    dpkg-deb -x "$1" "$work/versions"
    readelf --version-info --wide "$work/versions/usr/bin/tarnoval" | grep -o 'Name: GLIBC_[0-9.]*' |
        sed 's/.*GLIBC_//' | sort -V | tail -n 1
}
glibc=$(newest_glibc "$deb")
check "the program's symbol versions read (GLIBC_$glibc)" test -n "$glibc"
if command -v dpkg-shlibdeps >/dev/null && command -v file >/dev/null; then shlibdeps="with dpkg-shlibdeps"; else shlibdeps="read from the program"; fi
check "$shlibdeps: depends on libc6 (>= $glibc), the newest C library version the program needs" \
    grep -qF "libc6 (>= $glibc)" <<<"$depends"
check "the C++ runtime linked in, not a dependency" bash -c '! grep -q -e libstdc++6 -e libgcc-s1 <<<"$1"' _ "$depends"
# Every dependency must be met on this machine, or dpkg -i would refuse.
IFS=',' read -ra dependency_list <<<"$depends"
for dependency in "${dependency_list[@]}"; do
    read -r name op version <<<"$(sed 's/[()]//g' <<<"$dependency")"
    have=$(dpkg-query -W -f '${Version}' "$name" 2>/dev/null)
    if [ -z "$have" ]; then
        fail "dependency $name is not installed here"
    elif [ -n "${op:-}" ] && ! dpkg --compare-versions "$have" "$op" "$version"; then
        fail "dependency $name $op $version not met by $have"
    fi
    checks=$((checks + 1))
done

dpkg-deb -c "$deb" | awk '{print $1, $6}' >"$work/contents"
contains() { grep -qxF -- "$1" "$work/contents"; }
check "binary in /usr/bin, executable" contains "-rwxr-xr-x ./usr/bin/tarnoval"
check "compressed manual page" contains "-rw-r--r-- ./usr/share/man/man1/tarnoval.1.gz"
check "README in the documentation" contains "-rw-r--r-- ./usr/share/doc/tarnoval/README.md"
check "copyright file" contains "-rw-r--r-- ./usr/share/doc/tarnoval/copyright"
check "changelog" contains "-rw-r--r-- ./usr/share/doc/tarnoval/changelog.gz"
check "no upstream licence or news beside them" sh -c "! grep -qe '/LICENSE\$' -e '/NEWS\$' '$work/contents'"
check "bash completion" contains "-rw-r--r-- ./usr/share/bash-completion/completions/tarnoval"
check "nothing outside /usr" test -z "$(awk '{print $2}' "$work/contents" | grep -v '^\./$' | grep -v '^\./usr/')"

dpkg-deb -x "$deb" "$work/extracted"
check "copyright file carries the licence" grep -qF "Permission is hereby granted, free of charge" "$work/extracted/usr/share/doc/tarnoval/copyright"

# lintian, pedantic: no error and no warning (informational notes pass).
if command -v lintian >/dev/null; then
    lintian --pedantic --display-info "$deb" >"$work/lintian.log" 2>&1
    grep -E '^[EW]: ' "$work/lintian.log" >"$work/lintian-problems"
    check "lintian: no error, no warning" test ! -s "$work/lintian-problems"
    # Its hardening notes are only informational, but the flags are ours to keep.
    grep -E '^.: tarnoval: hardening-' "$work/lintian.log" >>"$work/lintian-problems"
    check "lintian: hardened (bind-now, fortify)" sh -c "! grep -q hardening- '$work/lintian-problems'"
    cat "$work/lintian-problems" >&2
else
    fail "lintian is missing (tools/setup_deps.sh ci installs it)"
fi
zcat "$work/extracted/usr/share/man/man1/tarnoval.1.gz" >"$work/tarnoval.1"
warnings=$(groff -man -ww -z "$work/tarnoval.1" 2>&1)
expect_eq "manual page clean under groff -man -ww -z" "" "$warnings"
command -v file >/dev/null && check "binary is stripped" sh -c "file -b '$work/extracted/usr/bin/tarnoval' | grep -q ', stripped'"

# The post-link steps of other distributions, on the packaged binary: a new
# build id (their debuginfo step), a new run path (their relocation of every
# program). The seal must hold after both.
packaged="$work/extracted/usr/bin/tarnoval"
if command -v debugedit >/dev/null && command -v patchelf >/dev/null; then
    cp "$packaged" "$work/rebuilt-id"
    debugedit -i --build-id-seed=tarnoval-5.0-1 "$work/rebuilt-id" >/dev/null
    check "build id rewritten" sh -c "! cmp -s '$packaged' '$work/rebuilt-id'"
    cp "$work/rebuilt-id" "$work/relocated"
    patchelf --set-rpath /opt/tarnoval-store/lib "$work/relocated"
    check "run path set" sh -c "readelf -d '$work/relocated' | grep -q /opt/tarnoval-store/lib"
    for binary in rebuilt-id relocated; do
        "$work/$binary" --version >"$work/$binary.out" 2>&1
        expect_eq "$binary: runs (the seal holds)" "0 tarnoval (Tarnoval) 5.0" "$? $(head -n 1 "$work/$binary.out")"
    done
else
    fail "debugedit and patchelf are missing (tools/setup_deps.sh ci installs them)"
fi

# --- install it and run the installed program ---
write_every_byte_input "$work/input.bin"
LC_ALL=C tr a-z A-Z <"$work/input.bin" >"$work/expected.bin"
lower=$(LC_ALL=C tr -cd a-z <"$work/input.bin" | wc -c)

# run_installed BINARY LABEL: converts the file with -S and with the display
# (through a pipe) and compares the bytes with tr.
run_installed() {
    local binary=$1 label=$2 status
    "$binary" -S -I "$work/input.bin" -O "$work/out-s.bin" </dev/null >"$work/stdout-s" 2>&1
    status=$?
    expect_eq "$label: -S run status" 0 "$status"
    check "$label: -S output equals tr" cmp -s "$work/expected.bin" "$work/out-s.bin"
    check "$label: count line" grep -q "^Number of byte(s) change          $lower\$" "$work/stdout-s"
    check "$label: the contact block names the installed README" \
        grep -qxF "See /usr/share/doc/tarnoval/README.md" "$work/stdout-s"
    "$binary" -I "$work/input.bin" -O "$work/out-d.bin" </dev/null >"$work/stdout-d" 2>&1
    status=$?
    expect_eq "$label: display run status" 0 "$status"
    check "$label: display output equals tr" cmp -s "$work/expected.bin" "$work/out-d.bin"
    "$binary" -s -i "$work/missing" -o "$work/never" </dev/null >/dev/null 2>&1
    status=$?
    expect_eq "$label: missing input status" 1 "$status"
    check "$label: no output for a missing input" test ! -e "$work/never"
}

root="$work/root"
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
: >"$root/var/lib/dpkg/status"
: >"$root/var/lib/dpkg/available"
# The throwaway root holds no libraries, so dependencies are checked above
# against this machine instead.
dpkg_root() { dpkg --root="$root" --log=/dev/null --force-not-root --force-depends "$@"; }
if dpkg_root -i "$deb" >"$work/dpkg.log" 2>&1; then
    checks=$((checks + 1))
    check "dpkg lists the package installed" \
        sh -c "dpkg-query --admindir='$root/var/lib/dpkg' -W -f '\${Status}' tarnoval | grep -qx 'install ok installed'"
    check "installed binary present" test -x "$root/usr/bin/tarnoval"
    run_installed "$root/usr/bin/tarnoval" "throwaway root"
    dpkg_root -r tarnoval >>"$work/dpkg.log" 2>&1
    check "removal leaves no file of the package" test ! -e "$root/usr/bin/tarnoval" -a ! -e "$root/usr/share/man/man1/tarnoval.1.gz"
else
    cat "$work/dpkg.log" >&2
    fail "dpkg -i into a throwaway root"
fi

if [ "$system" -eq 1 ]; then
    if [ "$(id -u)" -ne 0 ]; then
        fail "--system needs root"
    elif dpkg -i "$deb" >"$work/dpkg-system.log" 2>&1; then
        installed_system=1
        checks=$((checks + 1))
        run_installed /usr/bin/tarnoval "system"
        if command -v man >/dev/null; then
            check "man finds the page" sh -c 'man -w tarnoval | grep -q "/usr/share/man/man1/tarnoval.1.gz"'
        fi
        dpkg -r tarnoval >>"$work/dpkg-system.log" 2>&1 && installed_system=0
        check "package removed" test ! -e /usr/bin/tarnoval
    else
        cat "$work/dpkg-system.log" >&2
        fail "dpkg -i on the system"
    fi
fi

# --- the other ways of finding the dependencies ---
# With dpkg-shlibdeps on PATH, and the file utility that CPack runs it
# through, the package takes dpkg-shlibdeps' answer; without either it
# reads the program's libraries and symbol versions itself. Both must give
# the same: the build directory is packaged again with one of the two
# hidden, then as at first.
# path_without TOOL: a PATH of links to every other program on PATH.
path_without() {
    local hidden="$work/path-without-$1" dir tool name
    mkdir -p "$hidden"
    IFS=':' read -ra path_dirs <<<"$PATH"
    for dir in "${path_dirs[@]}"; do
        for tool in "$dir"/*; do
            name=${tool##*/}
            [ "$name" = "$1" ] || [ -e "$hidden/$name" ] || ln -s "$tool" "$hidden/$name" 2>/dev/null
        done
    done
    printf '%s' "$hidden"
}
# without TOOL COMMAND...: runs COMMAND where TOOL cannot be found. CPack
# looks for the file utility beyond PATH too, so as root that one is
# hidden in a private mount namespace, /dev/null bound over it there.
without() {
    local tool=$1 path
    shift
    path=$(command -v "$tool")
    if [ "$tool" = file ] && [ "$(id -u)" -eq 0 ] && unshare -m true 2>/dev/null; then
        unshare -m sh -c 'mount --bind /dev/null "$0" && exec "$@"' "$path" "$@"
    else
        PATH=$(path_without "$tool") "$@"
    fi
}
# repackage LOG [PREFIX...]: configures the build directory anew for the
# tools it finds and builds the package, the commands run under PREFIX.
repackage() {
    local log=$1
    shift
    "$@" sh -c 'cmake -S "$0" -B "$1" -UTARNOVAL_DPKG_SHLIBDEPS -UTARNOVAL_FILE_UTILITY >"$2" 2>&1 &&
        cmake --build "$1" --target package >>"$2" 2>&1' "$repo" "$build" "$log"
}
if command -v dpkg-shlibdeps >/dev/null && command -v file >/dev/null; then
    for hidden_tool in dpkg-shlibdeps file; do
        if repackage "$work/repackage-$hidden_tool.log" without "$hidden_tool"; then
            hidden_depends=$(dpkg-deb -f "$deb" Depends)
            echo "depends without $hidden_tool: $hidden_depends"
            expect_eq "without $hidden_tool: the same as dpkg-shlibdeps gives" "$depends" "$hidden_depends"
            check "without $hidden_tool: read from the program" grep -qF "package: Depends: $depends (read from the program)" "$work/repackage-$hidden_tool.log"
        else
            cat "$work/repackage-$hidden_tool.log" >&2
            fail "packaging without $hidden_tool"
        fi
    done
    check "without file: the configure says it is missing" \
        grep -qF "the file utility it needs here is not (Debian: file)" "$work/repackage-file.log"
    repackage "$work/repackage-again.log" || { cat "$work/repackage-again.log" >&2; fail "packaging again with dpkg-shlibdeps"; }
    expect_eq "with dpkg-shlibdeps again: the same dependency as first" "$depends" "$(dpkg-deb -f "$deb" Depends)"
    check "with dpkg-shlibdeps again: its answer taken" sh -c "! grep -qF '(read from the program)' '$work/repackage-again.log'"
else
    echo "note: dpkg-shlibdeps (dpkg-dev) or file is not installed: only the way without them was checked"
fi

check_result
