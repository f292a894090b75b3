#!/usr/bin/env bash
# Static analysis of the program's sources (src/, not tests or fuzz):
# clang-tidy with the checks chosen in .clang-tidy, then cppcheck.
# Exits non-zero when either reports a finding.
# Usage: tools/static_analysis.sh   (BUILD_DIR overrides build/static-analysis;
# JOBS or CMAKE_BUILD_PARALLEL_LEVEL the job count, one per processor by default)
set -uo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build/static-analysis}
jobs=${JOBS:-${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}}

tidy_binary=$(command -v clang-tidy-14 || command -v clang-tidy) || { echo "clang-tidy not found" >&2; exit 2; }
command -v python3 >/dev/null || { echo "python3 not found" >&2; exit 2; }
command -v cppcheck >/dev/null || { echo "cppcheck not found" >&2; exit 2; }

# The compile commands come from an ordinary configure; nothing is built
# (the one generated header is written at configure time).
cmake -S "$root" -B "$build" -DBUILD_TESTING=OFF -DTARNOVAL_FUZZ=OFF >/dev/null || exit 2
sources=$build/static-analysis-sources
mkdir -p "$sources"
python3 - "$build/compile_commands.json" "$root/src/" "$sources/compile_commands.json" <<'PY' || exit 2
import json, sys
commands, prefix, out = sys.argv[1:]
kept = [entry for entry in json.load(open(commands)) if entry["file"].startswith(prefix)]
json.dump(kept, open(out, "w"), indent=1)
print(f"{len(kept)} source files")
PY

status=0

echo "== clang-tidy ($("$tidy_binary" --version | grep -o 'version [0-9.]*'))"
# One clang-tidy per source file, a few at a time; each exits non-zero on a
# finding, since .clang-tidy makes every warning an error.
python3 -c 'import json, sys; print("\0".join(e["file"] for e in json.load(open(sys.argv[1]))), end="")' \
    "$sources/compile_commands.json" |
    xargs -0 -P "$jobs" -n 1 "$tidy_binary" -p "$sources" --quiet --use-color=false >"$build/clang-tidy.log" 2>&1 ||
    status=1
# Only the findings, each once (a header's finding shows up for every source
# that includes it).
findings=$(grep -E '^[^ ]+:[0-9]+:[0-9]+: (warning|error):' "$build/clang-tidy.log" | sort -u)
if [ -n "$findings" ]; then
    echo "$findings"
    echo "(details in $build/clang-tidy.log)"
    status=1
elif [ "$status" -ne 0 ]; then
    cat "$build/clang-tidy.log"  # the tool itself failed
fi

echo "== cppcheck ($(cppcheck --version))"
# Suppressed: useStlAlgorithm and variableScope (style advice only);
# missingIncludeSystem (the standard headers are not needed for the checks).
if ! cppcheck --project="$sources/compile_commands.json" --std=c++20 -j "$jobs" --quiet \
    --enable=warning,style,performance,portability --inline-suppr --error-exitcode=1 \
    --suppress=missingIncludeSystem --suppress=useStlAlgorithm --suppress=variableScope \
    --template='{file}:{line}:{column}: {severity}: {message} [{id}]' 2>&1; then
    status=1
fi

if [ "$status" -eq 0 ]; then echo "static analysis: clean"; else echo "static analysis: findings above" >&2; fi
exit "$status"
