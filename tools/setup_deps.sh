#!/usr/bin/env bash
# Installs the Debian packages that building, testing or CI need and that
# this machine lacks. Usage: setup_deps.sh [build|test|windows|ci|bench] (default: test).
set -euo pipefail

level=${1:-test}
packages=(cmake g++ make)
case "$level" in
    build) ;;
    # test: GNU screen for its windows; qemu-user for a processor whose system has not enabled AVX2.
    test) packages+=(libgtest-dev tmux bsdutils binutils groff-base mandoc util-linux debugedit patchelf locales screen qemu-user) ;;
    # windows: the mingw-w64 cross compiler, wine to run its programs, and
    # GoogleTest's source, built with that compiler (cmake --preset windows).
    windows) packages+=(g++-mingw-w64-x86-64 wine64 googletest tmux) ;;  # tmux: the console on a pane
    # ci adds: the fuzzers and static analysis; the package check (lintian;
    # file, through which CPack runs dpkg-shlibdeps);
    # clang with libc++; the cross builds and their emulator; the windows set.
    ci) packages+=(libgtest-dev tmux bsdutils binutils groff-base mandoc util-linux debugedit patchelf locales screen
                   clang libclang-rt-14-dev clang-tidy clang-format cppcheck dpkg-dev file lintian libc++-dev libc++abi-dev
                   g++-aarch64-linux-gnu g++-arm-linux-gnueabihf qemu-user
                   g++-mingw-w64-x86-64 wine64 googletest) ;;
    bench) packages+=(time pv bsdutils python3) ;;  # bench/run.sh
    *) echo "usage: $0 [build|test|windows|ci|bench]" >&2; exit 2 ;;
esac

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

# Who may install is settled before anything is said to be installing.
sudo=()
if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null; then sudo=(sudo); else
        echo "Missing: ${missing[*]}. Installing them needs root; as root: apt-get install ${missing[*]}" >&2
        exit 1
    fi
fi
echo "Installing${sudo:+ (through sudo)}: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
