# The format check in a tree that is no git checkout (a release tarball):
# it checks the tree's sources, fails on one out of the layout, and fails
# rather than passing when it finds nothing to check.
set -u
repo=$(cd "$(dirname "$0")/../.." && pwd)
command -v clang-format-14 >/dev/null || command -v clang-format >/dev/null ||
    { echo "clang-format not installed (tools/setup_deps.sh ci): skipped"; exit 77; }
CHECK_LABEL=check_format
. "$repo/tools/check_helpers.sh"

work=$(mktemp -d "${TMPDIR:-/tmp}/tarnoval-format-test.XXXXXX")
trap 'rm -rf -- "${work:?}"' EXIT
mkdir -p "$work/tree/tools" "$work/tree/src/a"
cp "$repo/tools/check_format.sh" "$work/tree/tools/"
cp "$repo/.clang-format" "$work/tree/"
run_check() { (cd "$work/tree" && GIT_CEILING_DIRECTORIES="$work" bash tools/check_format.sh) >"$work/out" 2>&1; }

run_check
expect_eq "no source at all: fails" 1 "$?"
check "no source at all: says so" grep -qF "no source file found" "$work/out"

printf 'namespace a {\n\nint one() { return 1; }\n\n}  // namespace a\n' >"$work/tree/src/a/a.cpp"
run_check
expect_eq "one source in the layout: passes" 0 "$?"
check "one source in the layout: counted" grep -qxF "format: 1 file(s) in the layout" "$work/out"

printf 'int  two ( ){return 2;}\n' >"$work/tree/src/a/b.h"
run_check
expect_eq "a source out of the layout: fails" 1 "$?"
check "a source out of the layout: named" grep -qF "src/a/b.h: 1 line(s) not in the layout" "$work/out"

(cd "$work/tree" && bash tools/check_format.sh src/a/missing.cpp) >"$work/out" 2>&1
expect_eq "a named file that is not there: fails" 1 "$?"

check_result
