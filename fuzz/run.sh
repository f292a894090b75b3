#!/usr/bin/env bash
# Builds the libFuzzer targets with the fuzz preset and runs each one for a
# bounded time on a copy of its seed corpus (the corpus in the repository is
# left unchanged). Usage: fuzz/run.sh [SECONDS]   (default 30, at most 60)
# BUILD_DIR overrides the build directory (default: the preset's build/fuzz).
set -euo pipefail

seconds=${1:-30}
if ! [[ $seconds =~ ^[0-9]+$ ]] || (( seconds < 1 || seconds > 60 )); then
    echo "usage: $0 [SECONDS]   (1 to 60 per target)" >&2
    exit 2
fi

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
build=${BUILD_DIR:-$root/build/fuzz}

# A target is fuzzed when it has a seed corpus.
targets=()
for dir in "$root"/fuzz/corpus/*/; do
    targets+=("$(basename "$dir")")
done

cmake --preset fuzz -S "$root" -B "$build" >/dev/null
cmake --build "$build" --parallel "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" --target "${targets[@]}"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
artifacts=$build/fuzz-artifacts
mkdir -p "$artifacts"

failed=0
for target in "${targets[@]}"; do
    mkdir -p "$work/$target"
    cp "$root/fuzz/corpus/$target"/* "$work/$target"/
    echo "== $target: $seconds s"
    if "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$artifacts/$target-" "$work/$target" \
        >"$work/$target.log" 2>&1; then
        grep -E '^stat::number_of_executed_units|^Done' "$work/$target.log" || true
    else
        failed=1
        tail -n 60 "$work/$target.log"
        echo "== $target FAILED; the input is kept in $artifacts" >&2
    fi
done
exit "$failed"
