#!/usr/bin/env bash
# Speed of the upper-case copy against the floor of one thread and the
# usual tools, all in one interleaved session. See bench/README.md.
#
#   bench/run.sh [path/to/tarnoval]
#
# Environment: BENCH_MB (size of each file, default 300), BENCH_ROUNDS
# (interleaved rounds, default 11), BENCH_DIR (where the files live, default
# $TMPDIR or /tmp), BENCH_CPUS (the cores to pin every timed run to, default
# the two quietest), BENCH_SVG (where the plot goes, default bench-speed.svg
# beside the program), BENCH_BIG=1 (adds 1 GiB and 4 GiB runs; needs 10 GiB
# free), BENCH_QUICK=1 (a smoke run: 8 MiB, 3 rounds), BENCH_REPORT (where
# the report is kept as well, default bench-report.txt beside the program),
# BENCH_DELETE=1 (adds -K against the careful script, bench/delete_rounds.sh;
# needs 4 GiB free and 3 GiB of memory).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
started=${BENCH_STARTED:-$(date +%s)}  # kept across the re-start in a namespace
# As root, a mount namespace of the benchmark's own holds a tmpfs for the
# outputs; it goes away with the benchmark, whatever happens.
if [ "$(id -u)" = 0 ] && [ -z "${BENCH_IN_NAMESPACE:-}" ] && command -v unshare > /dev/null; then
    BENCH_IN_NAMESPACE=1 BENCH_STARTED=$started exec unshare --mount --propagation private bash "$here/run.sh" "$@"
fi

program=${1:-$here/../build/release/tarnoval}
program=$(cd "$(dirname "$program")" && pwd)/$(basename "$program")
[ -x "$program" ] || { echo "no program at $program (build it: cmake --preset release && cmake --build --preset release)" >&2; exit 1; }
quick=${BENCH_QUICK:-0}
megabytes=${BENCH_MB:-$([ "$quick" = 1 ] && echo 8 || echo 300)}
rounds=${BENCH_ROUNDS:-$([ "$quick" = 1 ] && echo 3 || echo 11)}
base=${BENCH_DIR:-${TMPDIR:-/tmp}}
big=${BENCH_BIG:-0}
svg=${BENCH_SVG:-$(dirname "$program")/bench-speed.svg}
report=${BENCH_REPORT:-$(dirname "$program")/bench-report.txt}
# The command as given, the settings included, and the tree it ran from:
# the report's head says what it is a report of.
settings=$(env | grep -E '^BENCH_[A-Z]+=' | grep -v -e '^BENCH_IN_NAMESPACE=' -e '^BENCH_STARTED=' | sort | tr '\n' ' ' || true)
command_line="${settings}bench/run.sh $*"
source_tree=$(git -C "$here/.." describe --always --dirty 2> /dev/null || echo "not a git tree")
block_kib=256  # the program's block
starts_per_round=5

bash "$here/../tools/setup_deps.sh" bench >&2  # g++, pv, script, /usr/bin/time, python3

work=$(mktemp -d "$base/tarnoval-bench.XXXXXX")
cleanup() {
    if [ -n "${BENCH_IN_NAMESPACE:-}" ]; then umount "$work/tmpfs" "$work/delete-tmpfs" 2> /dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT
cd "$work"
disk=$(df --output=fstype "$work" | tail -1 | tr -d ' ')

# --- the floor and the timer, built from bench/ ---

c++ -O2 -std=c++20 -o plain_copy "$here/plain_copy.cpp"
c++ -O2 -std=c++20 -o timed "$here/timed.cpp"

tmpfs_note=""
if [ -n "${BENCH_IN_NAMESPACE:-}" ]; then
    mkdir tmpfs
    mount -t tmpfs -o "size=$((megabytes * 3 + 64))m" tmpfs "$work/tmpfs"
else
    tmpfs_note="tmpfs: skipped (a tmpfs of the benchmark's own needs root, for a private mount namespace)"
fi

# The cores this benchmark may run on: all of the machine's, unless it was
# started under taskset (or in a cpuset) that allows fewer.
allowed=$(python3 -c 'import os; print(",".join(str(core) for core in sorted(os.sched_getaffinity(0))))')
# The quietest two of them, by their idle time over a second.
cpus=${BENCH_CPUS:-$(python3 - "$allowed" <<'PYTHON'
import sys, time
allowed = set(sys.argv[1].split(","))
def idle():
    cores = {}
    for line in open("/proc/stat"):
        if line.startswith("cpu") and line[3].isdigit():
            fields = line.split()
            if fields[0][3:] in allowed:
                cores[fields[0][3:]] = int(fields[4]) + int(fields[5])
    return cores
before = idle(); time.sleep(1); after = idle()
quiet = sorted(after, key=lambda core: before[core] - after[core])[:2]
print(",".join(sorted(quiet, key=int)))
PYTHON
)}
# How idle the chosen cores are (per cent, over a second): with the load
# elsewhere (other work pinned to other cores) a high load average need not
# touch them.
idle_share() {
    python3 - "$cpus" <<'PYTHON'
import sys, time
cores = set()
for part in sys.argv[1].split(","):
    low, _, high = part.partition("-")
    cores.update(str(core) for core in range(int(low), int(high or low) + 1))
def counts():
    idle = total = 0
    for line in open("/proc/stat"):
        fields = line.split()
        if fields[0][3:] in cores and fields[0].startswith("cpu"):
            idle += int(fields[4]) + int(fields[5])
            total += sum(int(field) for field in fields[1:8])
    return idle, total
before = counts(); time.sleep(1); after = counts()
print(round(100 * (after[0] - before[0]) / max(1, after[1] - before[1])))
PYTHON
}
pin=(taskset -c "$cpus")
load_start=$(cut -d' ' -f1-3 /proc/loadavg)
idle_start=$(idle_share)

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
# Smaller copies of the text for the plot of time per GiB against size.
sweep=()
for size in 1 8 64; do
    [ "$size" -lt "$megabytes" ] || continue
    head -c "$((size * 1024 * 1024))" text.txt > "text-${size}m.txt"
    sweep+=("text-${size}m.txt")
done
sweep+=(text.txt)
for in in "${sweep[@]}" random.bin; do LC_ALL=C tr a-z A-Z < "$in" > "$in.upper"; done
sync  # no writeback of the inputs during the timings
cat ./*.txt random.bin > /dev/null  # in the page cache

destinations=("$disk new" "$disk overwritten")
[ -z "$tmpfs_note" ] && destinations+=("tmpfs new" "tmpfs overwritten")
destinations+=("/dev/null")
path_of() {  # path_of DESTINATION: the output's name
    case $1 in
        "$disk new") echo out ;;
        "$disk overwritten") echo old ;;
        "tmpfs new") echo tmpfs/out ;;
        "tmpfs overwritten") echo tmpfs/old ;;
        /dev/null) echo /dev/null ;;
    esac
}
# The overwritten outputs already hold a whole copy before every run.
cp random.bin old
[ -z "$tmpfs_note" ] && cp random.bin tmpfs/old

# --- the runs ---

tools=("tarnoval -S" "plain loop" "cat" "dd bs=${block_kib}K" "LC_ALL=C tr a-z A-Z")
# one TOOL INPUT OUTPUT: times one run of TOOL (started directly, pinned).
one() {
    local in=$2 out=$3
    case $1 in
        # Standard output a file of its own, new for every run as cat's
        # output is: emptying a file that holds data makes ext4 write it
        # out first (its guard for files replaced by truncation), a cost of
        # the benchmark, not of the program, and larger than a short run.
        "tarnoval -S") rm -f said; "${pin[@]}" ./timed -o said -- "$program" -S -I "$in" -O "$out" ;;
        # For the start-up: the program's dozen lines of text into /dev/null,
        # so that the creation of a second file, which cat has no part
        # like, is not counted as the program's start.
        "tarnoval -S, text to /dev/null") "${pin[@]}" ./timed -- "$program" -S -I "$in" -O "$out" ;;
        "plain loop") "${pin[@]}" ./timed -- ./plain_copy "$in" "$out" ;;
        "cat") "${pin[@]}" ./timed -o "$out" -- cat "$in" ;;
        "dd bs=${block_kib}K") "${pin[@]}" ./timed -- dd "if=$in" "of=$out" "bs=${block_kib}K" status=none ;;
        "LC_ALL=C tr a-z A-Z") LC_ALL=C "${pin[@]}" ./timed -i "$in" -o "$out" -- tr a-z A-Z ;;
        "dd conv=ucase bs=1M") "${pin[@]}" ./timed -- dd "if=$in" "of=$out" conv=ucase bs=1M status=none ;;
        # A pseudo-terminal, and a FIFO with its reader, need a shell: it
        # stands in front of both runs compared.
        "tarnoval -S, in a pty")
            "${pin[@]}" ./timed -- script -qfc "'$program' -S -I $in -O $out" /dev/null ;;
        "tarnoval, display in a pty")
            "${pin[@]}" ./timed -- script -qfc "'$program' -I $in -O $out" /dev/null ;;
        "pv | tr a-z A-Z, in a pty")
            "${pin[@]}" ./timed -- script -qfc "pv $in | LC_ALL=C tr a-z A-Z > $out" /dev/null ;;
        "tarnoval -S into a FIFO")
            "${pin[@]}" ./timed -- bash -c "cat fifo > /dev/null & r=\$!; '$program' -S -I $in -O fifo > /dev/null; wait \$r" ;;
        "cat into a FIFO")
            "${pin[@]}" ./timed -- bash -c "cat fifo > /dev/null & r=\$!; cat $in > fifo; wait \$r" ;;
        "tarnoval --version") "${pin[@]}" ./timed -- "$program" --version ;;
        "cat --version") "${pin[@]}" ./timed -- cat --version ;;
    esac
}
extras=("dd conv=ucase bs=1M" "tarnoval -S, in a pty" "tarnoval, display in a pty" "pv | tr a-z A-Z, in a pty"
        "tarnoval -S into a FIFO" "cat into a FIFO")

# record TOOL DESTINATION INPUT: one run, its time kept with its round;
# every output of the program compared with tr's.
record() {
    local out seconds
    out=$(path_of "$2")
    case $1 in *FIFO) out=fifo ;; esac
    # The copy an overwriting run empties is on the disk first, outside
    # the time: otherwise the last run's copy may still be written back
    # while this one runs, or not, which moved the ratio from 0.3 to 2.
    if [ "$2" = "$disk overwritten" ]; then sync "$out"; fi
    seconds=$(one "$1" "$3" "$out")
    printf '%s\t%s\t%s\t%s\t%s\n' "$1" "$2" "$3" "$seconds" "$round" >> times.tsv
    if [[ $1 == tarnoval* && $out != /dev/null && $out != fifo && -e $3.upper ]]; then
        cmp -s "$3.upper" "$out" || { echo "$1 into $2: the output of $3 differs from tr's" >&2; exit 1; }
    fi
    if [[ $2 == *new && $out != fifo ]]; then rm -f "$out"; fi
}

# The FIFO's output is checked once here; every other one after each run.
for in in text.txt random.bin; do
    cmp fifo "$in.upper" & reader=$!
    "$program" -S -I "$in" -O fifo > /dev/null
    wait $reader || { echo "tarnoval into a FIFO: the output of $in differs from tr's" >&2; exit 1; }
done

# Every tool of a list once, starting at another one in every round, so
# that none always follows the same one.
rotated() {  # rotated ROUND ITEM...: the items, turned by ROUND
    local round=$1; shift
    local items=("$@") i
    for i in "${!items[@]}"; do echo "${items[$(((i + round) % ${#items[@]}))]}"; done
}
: > times.tsv
for round in $(seq "$rounds"); do
    echo "round $round of $rounds ..." >&2
    for in in text.txt random.bin; do
        while read -r destination; do
            while read -r tool; do record "$tool" "$destination" "$in"; done < <(rotated "$round" "${tools[@]}")
        done < <(rotated "$round" "${destinations[@]}")
        while read -r tool; do record "$tool" "$disk new" "$in"; done < <(rotated "$round" "${extras[@]}")
    done
    for in in "${sweep[@]}"; do
        [ "$in" = text.txt ] && continue  # in the rounds above
        for destination in "$disk new" "tmpfs new"; do
            [ "$destination" = "tmpfs new" ] && [ -n "$tmpfs_note" ] && continue
            while read -r tool; do record "$tool" "$destination" "$in"; done < <(rotated "$round" "tarnoval -S" "plain loop" "cat")
        done
    done
    # Start-up: a 1-byte run and --version, started directly; tr of the
    # byte too, in the C locale, the lightest start of the tools. In the
    # caller's locale, and the program and cat once more in the C locale,
    # where cat loads no locale (under C.UTF-8 it loads a dozen files).
    for _ in $(seq "$starts_per_round"); do
        while read -r tool; do
            case $tool in
                *--version) seconds=$(one "$tool" one.txt /dev/null); where=stdout ;;
                *", LC_ALL=C") seconds=$(LC_ALL=C one "${tool%, LC_ALL=C}" one.txt out); where="$disk new"; rm -f out ;;
                *) seconds=$(one "$tool" one.txt out); where="$disk new"; rm -f out ;;
            esac
            printf '%s\t%s\t%s\t%s\t%s\n' "$tool" "$where" one.txt "$seconds" "$round" >> times.tsv
        done < <(rotated "$round" "tarnoval -S, text to /dev/null" "tarnoval -S" "cat" "plain loop" \
            "LC_ALL=C tr a-z A-Z" "tarnoval -S, text to /dev/null, LC_ALL=C" "cat, LC_ALL=C" "tarnoval --version" \
            "cat --version")
    done
done

if [ "$big" = 1 ]; then
    echo "generating 1 GiB and 4 GiB of text ..." >&2
    for _ in $(seq $(((1024 + megabytes - 1) / megabytes))); do cat text.txt; done > text1g.txt
    truncate -s 1G text1g.txt
    for _ in 1 2 3 4; do cat text1g.txt; done > text4g.txt
    sync
    # Time per GiB as the output outgrows what the kernel lets stay dirty;
    # a pause after each run lets the disk settle.
    for round in 1 2 3 4 5; do
        echo "big round $round of 5 ..." >&2
        for in in text1g.txt text4g.txt; do
            while read -r tool; do record "$tool" "$disk new" "$in"; sleep 5; done < <(rotated "$round" "tarnoval -S" "plain loop" "cat")
        done
    done
    sweep+=(text1g.txt text4g.txt)
fi

# -K against the careful script a user would write, in rounds of its own.
delete_report=""
if [ "${BENCH_DELETE:-0}" = 1 ]; then
    . "$here/delete_rounds.sh"
    delete_report=$(delete_rounds)
fi

echo "measuring peak memory ..." >&2
memory_files=(one.txt text.txt random.bin)
[ "$big" = 1 ] && memory_files+=(text4g.txt)
: > memory.tsv
for in in "${memory_files[@]}"; do
    quiet=$(/usr/bin/time -f %M "$program" -S -I "$in" -O out 2>&1 > /dev/null | tail -1)
    rm -f out
    script -qfc "/usr/bin/time -o mem -f %M '$program' -I $in -O out" /dev/null < /dev/null > /dev/null
    shown=$(tail -1 mem)
    rm -f out mem
    printf '%s\t%s\t%s\t%s\n' "$in" "$(stat -c %s "$in")" "$quiet" "$shown" >> memory.tsv
done

for in in "${sweep[@]}"; do printf '%s\t%s\n' "$in" "$(stat -c %s "$in")"; done > sizes.tsv

python3 "$here/report.py" --times times.tsv --sizes sizes.tsv --memory memory.tsv --disk "$disk" \
    --svg "$svg" --rounds "$rounds" --megabytes "$megabytes" --cpus "$cpus" --note "$tmpfs_note" \
    --machine "$(lscpu | sed -n 's/^Model name: *//p' | head -1), $(getconf _NPROCESSORS_ONLN) cores; kernel $(uname -r)" \
    --cores "$(getconf _NPROCESSORS_ONLN)" --allowed "$allowed" --quick "$quick" \
    --load "$load_start" --load-end "$(cut -d' ' -f1-3 /proc/loadavg)" --base "$base" \
    --idle "$idle_start" --idle-end "$(idle_share)" --command "$command_line" --program "$program" \
    --source "$source_tree" --duration "$(($(date +%s) - started))" --locale "$(env | grep -E '^(LC_ALL|LC_CTYPE|LANG)=.' | sort | tr '\n' ' ' || true)" \
    | tee "$report"
if [ -n "$delete_report" ]; then printf '%s\n' "$delete_report" | tee -a "$report"; fi
echo "The report is also in $report" >&2
