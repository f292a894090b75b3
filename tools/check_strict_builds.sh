#!/usr/bin/env bash
# Strict builds a distribution or another toolchain makes:
#   - Debian's build flags (dpkg-buildflags: fortify, stack protector, relro,
#     bind-now, format checks) with warnings as errors and the shared C++
#     runtime, as a distribution's package would build it, and the test suite;
#   - clang with its own C++ library, libc++, with warnings as errors, the
#     runtime linked in and shared (the program only: Debian's GoogleTest is
#     built against libstdc++).
# Of each program, the package dependencies read from it
# (cmake/package_depends.sh) must name the package of every library it
# loads, be met here, and agree with dpkg-shlibdeps where that is installed.
# Builds in build/strict-dpkg, build/strict-libcxx and build/strict-libcxx-shared.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
cd "$repo"
# The caller's job counts, else one per processor this process may use.
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$(nproc)}
CHECK_LABEL=strict
. tools/check_helpers.sh

work=$(mktemp -d "${TMPDIR:-/tmp}/tarnoval-strict.XXXXXX")
trap 'rm -rf -- "${work:?}"' EXIT
# dpkg-shlibdeps reads the package's name from debian/control.
mkdir "$work/debian"
printf 'Source: tarnoval\n\nPackage: tarnoval\nArchitecture: any\n' >"$work/debian/control"

# check_depends BINARY LABEL PATTERN...: the dependencies read from BINARY
# hold a term matching each extended PATTERN, each term is met on this
# machine, and dpkg-shlibdeps (when installed) gives the same. The
# dependencies are left in $depends.
check_depends() {
    local binary=$1 label=$2 term name op version have pattern
    depends=
    shift 2
    if ! depends=$(bash cmake/package_depends.sh "$binary"); then
        fail "$label: no package dependencies could be read from the program"
        return
    fi
    echo "$label: Depends: $depends"
    for pattern in "$@"; do
        check "$label: a dependency $pattern" grep -qE "(^|, )$pattern(,|$)" <<<"$depends"
    done
    IFS=',' read -ra terms <<<"$depends"
    for term in "${terms[@]}"; do
        read -r name op version <<<"$(sed 's/[()]//g' <<<"$term")"
        have=$(dpkg-query -W -f '${Version}' "$name" 2>/dev/null || true)
        check "$label: $term met here ($name ${have:-not installed})" \
            sh -c '[ -n "$1" ] && { [ -z "$2" ] || dpkg --compare-versions "$1" "$2" "$3"; }' _ "$have" "${op:-}" "${version:-}"
    done
    if command -v dpkg-shlibdeps >/dev/null; then
        expect_eq "$label: the same as dpkg-shlibdeps gives" "shlibs:Depends=$depends" \
            "$(cd "$work" && dpkg-shlibdeps -O "$binary" 2>/dev/null)"
    fi
}

echo "+ Debian build flags, warnings as errors, shared C++ runtime, with the tests"
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
LDFLAGS="$(dpkg-buildflags --get LDFLAGS)" \
    cmake -S . -B build/strict-dpkg -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARNOVAL_WERROR=ON \
        -DTARNOVAL_STATIC_CXX_RUNTIME=OFF >/dev/null
cmake --build build/strict-dpkg
check "Debian flags build: the shared C++ runtime is linked" sh -c "readelf -d build/strict-dpkg/tarnoval | grep -q 'NEEDED.*libstdc++'"
check_depends "$repo/build/strict-dpkg/tarnoval" "GCC's shared runtime" 'libc6 \(>= [0-9.]+\)' 'libstdc\+\+6 \(>= [0-9.]+\)'
check "Debian flags build: the test suite" sh -c "cd build/strict-dpkg && ctest --output-on-failure </dev/null"

# libcxx_build DIR LABEL [CMAKE-ARGUMENT...]: the program with clang and
# libc++; it must convert a line.
libcxx_build() {
    local dir=$1 label=$2
    shift 2
    CXX=clang++ CXXFLAGS="-stdlib=libc++" LDFLAGS="-stdlib=libc++" \
        cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARNOVAL_WERROR=ON -DBUILD_TESTING=OFF "$@" >/dev/null
    cmake --build "$dir"
    printf 'Hello, abc xyz\n' >"$dir/sample.txt"
    "$dir/tarnoval" -S -I "$dir/sample.txt" -O "$dir/sample.out" </dev/null >/dev/null || true
    expect_eq "$label: converts" "HELLO, ABC XYZ" "$(cat "$dir/sample.out" 2>/dev/null)"
}

echo "+ clang with libc++, warnings as errors, the C++ runtime linked in"
libcxx_build build/strict-libcxx "libc++ linked in"
check "libc++ linked in: no C++ library loaded" sh -c "! readelf -d build/strict-libcxx/tarnoval | grep -q 'NEEDED.*\(libc++\|libstdc++\)'"
check_depends "$repo/build/strict-libcxx/tarnoval" "libc++ linked in" 'libc6 \(>= [0-9.]+\)'

echo "+ clang with libc++, warnings as errors, the shared C++ runtime"
libcxx_build build/strict-libcxx-shared "shared libc++" -DTARNOVAL_STATIC_CXX_RUNTIME=OFF
check_depends "$repo/build/strict-libcxx-shared/tarnoval" "shared libc++" 'libc6 \(>= [0-9.]+\)' \
    'libc\+\+1(-[0-9]+)? \(>= [0-9:.]+\)' 'libc\+\+abi1(-[0-9]+)? \(>= [0-9:.]+\)'
check "shared libc++: no dependency on GCC's C++ library" bash -c '! grep -q libstdc++ <<<"$1"' _ "$depends"

check_result
