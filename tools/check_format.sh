#!/usr/bin/env bash
# Checks that the C++ sources are laid out as .clang-format describes:
# prints the files that clang-format would change, and how many of their
# lines, and exits 1 if there is one. Changes nothing; to apply the
# layout to one file: clang-format -i FILE.
# Usage: tools/check_format.sh [FILE...]   (default: every tracked source)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

format=$(command -v clang-format-14 || command -v clang-format) || { echo "clang-format not found" >&2; exit 2; }

if [ $# -gt 0 ]; then
    files=("$@")
else
    mapfile -t files < <(git ls-files '*.cpp' '*.h')
fi

status=0
changed_files=0
changed_lines=0
for file in "${files[@]}"; do
    # Lines of the file as it stands that the layout would replace.
    lines=$("$format" --style=file "$file" | diff "$file" - | grep -c '^<' || true)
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
