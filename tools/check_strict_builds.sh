#!/usr/bin/env bash
# Strict builds a distribution or another toolchain makes:
#   - Debian's build flags (dpkg-buildflags: fortify, stack protector, relro,
#     bind-now, format checks) with warnings as errors and the shared C++
#     runtime, as a distribution's package would build it, and the test suite;
#   - clang with its own C++ library, libc++, with warnings as errors (the
#     program only: Debian's GoogleTest is built against libstdc++).
# Builds in build/strict-dpkg and build/strict-libcxx.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
cd "$repo"
# The caller's job counts, else one per processor this process may use.
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$(nproc)}

echo "+ Debian build flags, warnings as errors, shared C++ runtime, with the tests"
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
LDFLAGS="$(dpkg-buildflags --get LDFLAGS)" \
    cmake -S . -B build/strict-dpkg -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARNOVAL_WERROR=ON \
        -DTARNOVAL_STATIC_CXX_RUNTIME=OFF >/dev/null
cmake --build build/strict-dpkg
readelf -d build/strict-dpkg/tarnoval | grep -q 'NEEDED.*libstdc++' ||
    { echo "Debian flags build: the shared C++ runtime is not linked" >&2; exit 1; }
(cd build/strict-dpkg && ctest --output-on-failure </dev/null)

echo "+ clang with libc++, warnings as errors"
CXX=clang++ CXXFLAGS="-stdlib=libc++" LDFLAGS="-stdlib=libc++" \
    cmake -S . -B build/strict-libcxx -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARNOVAL_WERROR=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build build/strict-libcxx
printf 'Hello, abc xyz\n' >build/strict-libcxx/sample.txt
build/strict-libcxx/tarnoval -S -I build/strict-libcxx/sample.txt -O build/strict-libcxx/sample.out </dev/null >/dev/null
[ "$(cat build/strict-libcxx/sample.out)" = "HELLO, ABC XYZ" ] || { echo "libc++ build: wrong conversion" >&2; exit 1; }
echo "strict builds: all passed"
