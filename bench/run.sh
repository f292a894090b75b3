#!/usr/bin/env bash
# Speed of the upper-case copy against a plain copy and the usual tools.
#
#   bench/run.sh [path/to/tarnoval]
#
# Generates a text file and a file of random bytes (BENCH_MB MiB each,
# default 300) in BENCH_DIR (default $TMPDIR or /tmp; the report names its
# file system, since writing to tmpfs and to a disk file system cost very
# differently), then times every tool on both files in one interleaved session:
# BENCH_ROUNDS rounds (default 11), each running every tool once, the output
# removed after each run. Prints the median of each tool, its ratio to
# `cat in > out`, the program's peak memory and its start-up time.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
program=${1:-$here/../build/release/tarnoval}
program=$(cd "$(dirname "$program")" && pwd)/$(basename "$program")
[ -x "$program" ] || { echo "no program at $program (build it: cmake --preset release && cmake --build --preset release)" >&2; exit 1; }
megabytes=${BENCH_MB:-300}
rounds=${BENCH_ROUNDS:-11}
base=${BENCH_DIR:-${TMPDIR:-/tmp}}

if ! command -v pv >/dev/null; then
    echo "installing pv ..." >&2
    if [ "$(id -u)" -eq 0 ]; then
        apt-get update -qq >/dev/null && apt-get install -y -qq pv >/dev/null
    else
        sudo apt-get update -qq >/dev/null && sudo apt-get install -y -qq pv >/dev/null
    fi
fi

work=$(mktemp -d "$base/tarnoval-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

# --- the files ---

echo "generating ${megabytes} MiB of text and ${megabytes} MiB of random bytes in $work ..." >&2
python3 - "$megabytes" <<'EOF'
import random, sys
random.seed(5)
target = int(sys.argv[1]) * 1024 * 1024
letters = "etaoinshrdlcumwfgypbvkjxqz"
weights = [12.7, 9.1, 8.2, 7.5, 7.0, 6.7, 6.3, 6.1, 6.0, 4.3, 4.0, 2.8, 2.8, 2.4,
           2.4, 2.2, 2.0, 2.0, 1.9, 1.5, 1.0, 0.8, 0.2, 0.2, 0.1, 0.1]
words = ["".join(random.choices(letters, weights, k=random.randint(1, 11))) for _ in range(20000)]
marks = [" "] * 14 + [", ", ". ", "; ", " 1994 ", " (", ") "]
paragraph = []
for _ in range(4000):
    line = []
    for _ in range(random.randint(6, 14)):
        word = random.choice(words)
        if random.random() < 0.08:
            word = word.capitalize()
        line.append(word + random.choice(marks))
    paragraph.append("".join(line).rstrip() + "\r\n")
block = "".join(paragraph).encode("ascii")
with open("text.txt", "wb") as out:
    written = 0
    while written < target:
        piece = block[: target - written]
        out.write(piece)
        written += len(piece)
EOF
head -c "$((megabytes * 1024 * 1024))" /dev/urandom > random.bin
: > empty.txt
sync  # no writeback of the inputs during the timings
cat text.txt random.bin > /dev/null  # in the page cache

# --- the tools ---

names=("tarnoval -S" "tarnoval, display in a pty" "cat" "LC_ALL=C tr a-z A-Z" "dd conv=ucase bs=1M" "pv | tr a-z A-Z, in a pty"
       "tarnoval -S, in a pty")
command_for() {  # command_for INDEX INPUT
    local in=$2
    case $1 in
        0) echo "'$program' -S -I $in -O out > /dev/null" ;;
        1) echo "script -qfc \"'$program' -I $in -O out\" /dev/null < /dev/null > /dev/null" ;;
        2) echo "cat $in > out" ;;
        3) echo "LC_ALL=C tr a-z A-Z < $in > out" ;;
        4) echo "dd if=$in of=out conv=ucase bs=1M status=none" ;;
        5) echo "script -qfc \"pv $in | LC_ALL=C tr a-z A-Z > out\" /dev/null < /dev/null > /dev/null" ;;
        # What the pseudo-terminal itself costs the display run.
        6) echo "script -qfc \"'$program' -S -I $in -O out\" /dev/null < /dev/null > /dev/null" ;;
    esac
}

# seconds COMMAND: runs COMMAND once, prints its wall-clock time in seconds.
seconds() {
    local start end
    start=$(date +%s%N)
    eval "$1"
    end=$(date +%s%N)
    rm -f out
    awk -v ns=$((end - start)) 'BEGIN { printf "%.4f\n", ns / 1e9 }'
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Check the outputs once before timing anything.
for in in text.txt random.bin; do
    eval "$(command_for 0 "$in")"
    LC_ALL=C tr a-z A-Z < "$in" | cmp -s - out || { echo "tarnoval output differs from tr on $in" >&2; exit 1; }
    rm -f out
done

declare -A times
for round in $(seq "$rounds"); do
    echo "round $round of $rounds ..." >&2
    for in in text.txt random.bin; do
        # Each round starts with another tool, so that none always follows
        # the same one.
        for step in "${!names[@]}"; do
            index=$(((step + round) % ${#names[@]}))
            times[$in,$index]+="$(seconds "$(command_for "$index" "$in")") "
        done
    done
done

# --- the report ---

echo
echo "Machine: $(lscpu | sed -n 's/^Model name: *//p' | head -1), $(nproc) cores; kernel $(uname -r)"
echo "Files: ${megabytes} MiB each in $(df --output=fstype "$work" | tail -1) ($base), $rounds interleaved rounds, medians"
echo
printf "%-30s %12s %8s %12s %8s\n" "tool" "text (s)" "x cat" "random (s)" "x cat"
printf "%-30s %12s %8s %12s %8s\n" "----" "--------" "-----" "----------" "-----"
declare -A medians
for in in text.txt random.bin; do
    for index in "${!names[@]}"; do
        medians[$in,$index]=$(tr ' ' '\n' <<< "${times[$in,$index]}" | grep . | median)
    done
done
for index in "${!names[@]}"; do
    row=""
    for in in text.txt random.bin; do
        ratio=$(awk -v t="${medians[$in,$index]}" -v c="${medians[$in,2]}" 'BEGIN { printf "%.2f", t / c }')
        row+=$(printf " %12.3f %8s" "${medians[$in,$index]}" "$ratio")
    done
    printf "%-30s%s\n" "${names[$index]}" "$row"
done

echo
for in in empty.txt text.txt random.bin; do
    peak=$(/usr/bin/time -f %M "$program" -S -I "$in" -O out 2>&1 >/dev/null | tail -1)
    rm -f out
    echo "Peak memory of tarnoval -S on $in: $peak KiB"
done

startup=""
cat_startup=""
for _ in $(seq 21); do
    startup+="$(seconds "'$program' -S -I empty.txt -O out > /dev/null") "
    cat_startup+="$(seconds "cat empty.txt > out") "
done
printf "Start-up (empty input, median of 21): tarnoval %.1f ms, cat %.1f ms\n" \
    "$(tr ' ' '\n' <<< "$startup" | grep . | median | awk '{ print $1 * 1000 }')" \
    "$(tr ' ' '\n' <<< "$cat_startup" | grep . | median | awk '{ print $1 * 1000 }')"
