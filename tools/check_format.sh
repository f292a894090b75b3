#!/usr/bin/env bash
# Checks that the C++ sources are laid out as .clang-format describes:
# prints the files that clang-format would change, and how many of their
# lines, and exits 1 if there is one, or if there is no file to check.
# Changes nothing; to apply the layout to one file: clang-format -i FILE.
# Usage: tools/check_format.sh [FILE...]
# (default: every tracked source; outside a git checkout, a release
# tarball, every source in the tree's own folders)
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root" || exit 2

format=$(command -v clang-format-14 || command -v clang-format) || { echo "clang-format not found" >&2; exit 2; }

source_folders=(src tests fuzz bench tools)
if [ $# -gt 0 ]; then
    files=("$@")
elif git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t files < <(git ls-files '*.cpp' '*.h')
else
    mapfile -t files < <(find "${source_folders[@]}" -type f \( -name '*.cpp' -o -name '*.h' \) 2>/dev/null | sort)
fi
# Nothing found is a fault of the check, never a tree in the layout.
[ ${#files[@]} -gt 0 ] || { echo "format: no source file found to check" >&2; exit 1; }

status=0
changed_files=0
changed_lines=0
laid_out=$(mktemp "${TMPDIR:-/tmp}/tarnoval-format.XXXXXX")
trap 'rm -f -- "$laid_out"' EXIT
for file in "${files[@]}"; do
    # A file that cannot be read or laid out fails, rather than showing no change.
    if [ ! -f "$file" ] || ! "$format" --style=file "$file" >"$laid_out"; then
        echo "$file: cannot be laid out" >&2
        changed_files=$((changed_files + 1))
        status=1
        continue
    fi
    # Lines of the file as it stands that the layout would replace.
    lines=$(diff "$file" "$laid_out" | grep -c '^<')
    if [ "$lines" -gt 0 ]; then
        echo "$file: $lines line(s) not in the layout" >&2
        changed_files=$((changed_files + 1))
        changed_lines=$((changed_lines + lines))
        status=1
    fi
done
if [ $status -eq 0 ]; then
    echo "format: ${#files[@]} file(s) in the layout"
else
    echo "format: $changed_lines line(s) in $changed_files of ${#files[@]} file(s) not in the layout" >&2
fi
exit $status
