#!/usr/bin/env bash
# Speed of the upper-case copy against a plain copy and the usual tools.
#
#   bench/run.sh [path/to/tarnoval]
#
# Generates a text file and a file of random bytes (BENCH_MB MiB each,
# default 300) in BENCH_DIR (default $TMPDIR or /tmp; the report names its
# file system, since writing to tmpfs and to a disk file system cost very
# differently), then times every tool on both files in one interleaved session:
# BENCH_ROUNDS rounds (default 11), each running every tool once in an order
# that turns from round to round, the output removed after each run. Prints
# the median of each tool and its ratio to `cat in > out`, then the ratios
# the program is held to: -S against a plain read/write copy (dd at the
# program's block size and at 1 MiB), -S into a FIFO against cat into the
# same FIFO, the display against -S in the same pseudo-terminal, a 1-byte
# run against cat (21 interleaved pairs); and the peak memory from 1 byte up.
# BENCH_BIG=1 adds a 4 GiB file: its peak memory, and the time per GiB of
# -S, the plain copy and cat at 1 and at 4 GiB (5 interleaved rounds, some
# five minutes; needs 10 GiB free).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
program=${1:-$here/../build/release/tarnoval}
program=$(cd "$(dirname "$program")" && pwd)/$(basename "$program")
[ -x "$program" ] || { echo "no program at $program (build it: cmake --preset release && cmake --build --preset release)" >&2; exit 1; }
megabytes=${BENCH_MB:-300}
rounds=${BENCH_ROUNDS:-11}
base=${BENCH_DIR:-${TMPDIR:-/tmp}}
big=${BENCH_BIG:-0}
block_kib=256  # the program's block

bash "$here/../tools/setup_deps.sh" bench >&2  # pv, script, /usr/bin/time

work=$(mktemp -d "$base/tarnoval-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

# --- the files ---

echo "generating ${megabytes} MiB of text and ${megabytes} MiB of random bytes in $work ..." >&2
python3 - "$megabytes" <<'PYTHON'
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
PYTHON
head -c "$((megabytes * 1024 * 1024))" /dev/urandom > random.bin
printf a > one.txt
mkfifo fifo
sync  # no writeback of the inputs during the timings
cat text.txt random.bin > /dev/null  # in the page cache

# --- the tools ---

names=("tarnoval -S" "read/write copy, dd bs=${block_kib}K" "read/write copy, dd bs=1M" "cat"
       "LC_ALL=C tr a-z A-Z" "dd conv=ucase bs=1M" "tarnoval -S, in a pty" "tarnoval, display in a pty"
       "pv | tr a-z A-Z, in a pty" "tarnoval -S into a FIFO" "cat into a FIFO")
command_for() {  # command_for INDEX INPUT
    local in=$2
    case $1 in
        0) echo "'$program' -S -I $in -O out > /dev/null" ;;
        1) echo "dd if=$in of=out bs=${block_kib}K status=none" ;;
        2) echo "dd if=$in of=out bs=1M status=none" ;;
        3) echo "cat $in > out" ;;
        4) echo "LC_ALL=C tr a-z A-Z < $in > out" ;;
        5) echo "dd if=$in of=out conv=ucase bs=1M status=none" ;;
        6) echo "script -qfc \"'$program' -S -I $in -O out\" /dev/null < /dev/null > /dev/null" ;;
        7) echo "script -qfc \"'$program' -I $in -O out\" /dev/null < /dev/null > /dev/null" ;;
        8) echo "script -qfc \"pv $in | LC_ALL=C tr a-z A-Z > out\" /dev/null < /dev/null > /dev/null" ;;
        # Into the FIFO: the same reader drains it in both runs.
        9) echo "cat fifo > /dev/null & r=\$!; '$program' -S -I $in -O fifo > /dev/null; wait \$r" ;;
        10) echo "cat fifo > /dev/null & r=\$!; cat $in > fifo; wait \$r" ;;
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
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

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
echo "Machine: $(lscpu | sed -n 's/^Model name: *//p' | head -1), $(nproc) cores; kernel $(uname -r); load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "Files: ${megabytes} MiB each in $(df --output=fstype "$work" | tail -1) ($base), $rounds interleaved rounds, medians"
echo
printf "%-34s %10s %7s %12s %7s\n" "tool" "text (s)" "x cat" "random (s)" "x cat"
printf "%-34s %10s %7s %12s %7s\n" "----" "--------" "-----" "----------" "-----"
declare -A medians
for in in text.txt random.bin; do
    for index in "${!names[@]}"; do
        medians[$in,$index]=$(tr ' ' '\n' <<< "${times[$in,$index]}" | grep . | median)
    done
done
for index in "${!names[@]}"; do
    row=""
    for in in text.txt random.bin; do
        row+=$(printf " %10.3f %7s" "${medians[$in,$index]}" "$(ratio "${medians[$in,$index]}" "${medians[$in,3]}")")
    done
    printf "%-34s%s\n" "${names[$index]}" "$row"
done

echo
echo "Ratios (text, random):"
pair() {  # pair LABEL INDEX REFERENCE-INDEX
    printf "  %-46s %s, %s\n" "$1" "$(ratio "${medians[text.txt,$2]}" "${medians[text.txt,$3]}")" \
        "$(ratio "${medians[random.bin,$2]}" "${medians[random.bin,$3]}")"
}
pair "-S vs dd bs=${block_kib}K (read/write copy)" 0 1
pair "-S vs dd bs=1M (read/write copy)" 0 2
pair "-S into a FIFO vs cat into the same FIFO" 9 10
pair "display vs -S, in the same pseudo-terminal" 7 6

one=""
cat_one=""
for _ in $(seq 21); do
    one+="$(seconds "'$program' -S -I one.txt -O out > /dev/null") "
    cat_one+="$(seconds "cat one.txt > out") "
done
one=$(tr ' ' '\n' <<< "$one" | grep . | median)
cat_one=$(tr ' ' '\n' <<< "$cat_one" | grep . | median)
printf "  %-46s %s (%.1f ms against %.1f ms; 21 interleaved pairs, medians)\n" "1-byte run vs cat" \
    "$(ratio "$one" "$cat_one")" "$(awk -v s="$one" 'BEGIN { print s * 1000 }')" \
    "$(awk -v s="$cat_one" 'BEGIN { print s * 1000 }')"

if [ "$big" = 1 ]; then
    echo "generating 1 GiB and 4 GiB of text ..." >&2
    for _ in $(seq $(((1024 + megabytes - 1) / megabytes))); do cat text.txt; done > text1g.txt
    truncate -s 1G text1g.txt
    for _ in 1 2 3 4; do cat text1g.txt; done > text4g.txt
    sync
fi

echo
echo "Peak memory (KiB, /usr/bin/time -f %M):"
memory_files=(one.txt text.txt random.bin)
[ "$big" = 1 ] && memory_files+=(text4g.txt)
for in in "${memory_files[@]}"; do
    quiet=$(/usr/bin/time -f %M "$program" -S -I "$in" -O out 2>&1 >/dev/null | tail -1)
    rm -f out
    script -qfc "/usr/bin/time -o mem -f %M '$program' -I $in -O out" /dev/null < /dev/null > /dev/null
    shown=$(tail -1 mem)
    rm -f out mem
    printf "  %-12s %10s bytes: -S %6s, display in a pty %6s\n" "$in" "$(stat -c %s "$in")" "$quiet" "$shown"
done

if [ "$big" = 1 ]; then
    # Time per GiB as the output outgrows what the kernel lets stay dirty;
    # a pause after each run lets the disk settle.
    big_names=("tarnoval -S" "dd bs=${block_kib}K" "cat")
    big_command() {  # big_command INDEX INPUT
        case $1 in
            0) echo "'$program' -S -I $2 -O out > /dev/null" ;;
            1) echo "dd if=$2 of=out bs=${block_kib}K status=none" ;;
            2) echo "cat $2 > out" ;;
        esac
    }
    declare -A big_times
    for round in 1 2 3 4 5; do
        echo "big round $round of 5 ..." >&2
        for in in text1g.txt text4g.txt; do
            for step in 0 1 2; do
                index=$(((step + round) % 3))
                big_times[$in,$index]+="$(seconds "$(big_command "$index" "$in")") "
                sleep 5
            done
        done
    done
    echo
    echo "Time per GiB (s, medians of 5 interleaved rounds; output to $(df --output=fstype "$work" | tail -1)):"
    for index in 0 1 2; do
        g1=$(tr ' ' '\n' <<< "${big_times[text1g.txt,$index]}" | grep . | median)
        g4=$(tr ' ' '\n' <<< "${big_times[text4g.txt,$index]}" | grep . | median)
        g4=$(awk -v t="$g4" 'BEGIN { print t / 4 }')
        printf "  %-12s 1 GiB %.3f, 4 GiB %.3f per GiB (x%s)\n" "${big_names[$index]}" "$g1" "$g4" "$(ratio "$g4" "$g1")"
    done
fi
