#!/usr/bin/env bash
# Where reserving the output's length at the start pays: the plain loop
# with and without the reservation, and the program, writing a new copy on
# every file system this machine can make. Needs root: tmpfs and loop
# images of ext4, xfs and btrfs (each where its mkfs is installed; Debian:
# e2fsprogs, xfsprogs, btrfs-progs) are mounted in a private mount
# namespace, which goes away with the script.
#
#   bench/reservation.sh [path/to/tarnoval]
#
# BENCH_MB (default 300), BENCH_ROUNDS (default 11) and BENCH_CPUS (the
# core to pin to, default the quietest) as for bench/run.sh.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
[ "$(id -u)" = 0 ] || { echo "reservation.sh: needs root (loop images in a private mount namespace)" >&2; exit 1; }
if [ -z "${BENCH_IN_NAMESPACE:-}" ]; then
    BENCH_IN_NAMESPACE=1 exec unshare --mount --propagation private bash "$here/reservation.sh" "$@"
fi
program=${1:-$here/../build/release/tarnoval}
program=$(cd "$(dirname "$program")" && pwd)/$(basename "$program")
[ -x "$program" ] || { echo "no program at $program" >&2; exit 1; }
megabytes=${BENCH_MB:-300}
rounds=${BENCH_ROUNDS:-11}

work=$(mktemp -d "${TMPDIR:-/tmp}/tarnoval-reservation.XXXXXX")
cleanup() {
    for mounted in "$work"/fs/*; do umount "$mounted" 2> /dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT
cd "$work"
c++ -O2 -std=c++20 -o plain_copy "$here/plain_copy.cpp"
c++ -O2 -std=c++20 -o timed "$here/timed.cpp"
cpu=${BENCH_CPUS:-$(awk '/^cpu[0-9]/ { print substr($1, 4), $5 }' /proc/stat > a; sleep 1
                    awk '/^cpu[0-9]/ { print substr($1, 4), $5 }' /proc/stat | paste a - |
                    awk '{ print $4 - $2, $1 }' | sort -rn | head -1 | cut -d' ' -f2)}
# Base64 text: letters of both cases, digits and line ends.
head -c "$((megabytes * 768 * 1024))" /dev/urandom | base64 -w 76 > in.txt
LC_ALL=C tr a-z A-Z < in.txt > in.upper

mkdir -p fs
systems=("$(df --output=fstype . | tail -1 | tr -d ' ') (here)")
mkdir "fs/$(df --output=fstype . | tail -1 | tr -d ' ') (here)"
mkdir fs/tmpfs && mount -t tmpfs -o "size=$((megabytes * 2 + 64))m" tmpfs fs/tmpfs && systems+=(tmpfs)
for type in ext4 xfs btrfs; do
    command -v "mkfs.$type" > /dev/null || { echo "$type: skipped (no mkfs.$type)" >&2; continue; }
    truncate -s "$((megabytes * 4 + 1024))M" "$type.img"
    "mkfs.$type" -q "$([ "$type" = ext4 ] && echo -F || echo -f)" "$type.img" > /dev/null
    mkdir "fs/$type image"
    mount -o loop "$type.img" "fs/$type image" && systems+=("$type image")
done
sync

variants=("plain loop" "plain loop, reserving" "tarnoval -S")
declare -A times
for round in $(seq "$rounds"); do
    echo "round $round of $rounds ..." >&2
    for system in "${systems[@]}"; do
        for step in 0 1 2; do
            variant=${variants[$(((step + round) % 3))]}
            out="fs/$system/out"
            case $variant in
                "plain loop") seconds=$(taskset -c "$cpu" ./timed -- ./plain_copy in.txt "$out") ;;
                "plain loop, reserving") seconds=$(taskset -c "$cpu" ./timed -- ./plain_copy --reserve in.txt "$out") ;;
                "tarnoval -S")
                    rm -f said  # new each time: see one() in run.sh
                    seconds=$(taskset -c "$cpu" ./timed -o said -- "$program" -S -I in.txt -O "$out")
                    cmp -s in.upper "$out" || { echo "tarnoval on $system: output differs from tr's" >&2; exit 1; } ;;
            esac
            times[$system,$variant]+="$seconds "
            rm -f "$out"
        done
    done
done

echo
echo "Load $(cut -d' ' -f1-3 /proc/loadavg); pinned to core $cpu; ${megabytes} MiB new copies, $rounds interleaved rounds"
echo "seconds: median [min, max]; ratios of medians to the plain loop"
printf "%-18s %-26s %-26s %-26s\n" "file system" "plain loop" "plain loop, reserving" "tarnoval -S"
for system in "${systems[@]}"; do
    row=$(printf "%-18s" "$system")
    plain=$(tr ' ' '\n' <<< "${times[$system,plain loop]}" | grep . | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
    for variant in "${variants[@]}"; do
        cell=$(tr ' ' '\n' <<< "${times[$system,$variant]}" | grep . | sort -g |
               awk -v p="$plain" '{ v[NR] = $1 } END { m = v[int((NR + 1) / 2)]; printf "%.3f [%.3f, %.3f] %.2fx", m, v[1], v[NR], m / p }')
        row+=$(printf " %-26s" "$cell")
    done
    echo "$row"
done
