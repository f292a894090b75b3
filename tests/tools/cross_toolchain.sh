# A cross preset on a machine without its cross compiler: the configure
# ends naming the Debian packages to install, for either architecture.
set -u
repo=$(cd "$(dirname "$0")/../.." && pwd)
CHECK_LABEL=cross_toolchain
. "$repo/tools/check_helpers.sh"

work=$(mktemp -d "${TMPDIR:-/tmp}/tarnoval-cross-test.XXXXXX")
trap 'rm -rf -- "${work:?}"' EXIT
# A PATH with what a configure runs and no cross compiler.
mkdir "$work/bin"
for tool in cmake make sh; do ln -s "$(command -v "$tool")" "$work/bin/$tool"; done

#   preset | compiler | package
for row in "aarch64|aarch64-linux-gnu-g++|g++-aarch64-linux-gnu" "armhf|arm-linux-gnueabihf-g++|g++-arm-linux-gnueabihf"; do
    IFS='|' read -r preset compiler package <<<"$row"
    PATH="$work/bin" cmake -S "$repo" -B "$work/build-$preset" --preset "$preset" >"$work/$preset.log" 2>&1
    expect_eq "$preset without its compiler: the configure fails" 1 "$?"
    check "$preset without its compiler: named, with the packages to install" \
        sh -c "tr -s ' \\n' ' ' <'$work/$preset.log' | grep -qF 'The cross compiler $compiler is not installed. On Debian: apt-get install $package qemu-user'"
done

check_result
