# -K against the careful script a user would write in its place, with both
# ends verified on each side:
#
#   tarnoval -S -K -I in -O out
#   tarnoval -S -I in -O out && sync out && cat in out > /dev/null && rm in
#
# at 512 MiB and 1 GiB, a new output on the disk's file system and on a
# tmpfs of its own, in interleaved rounds pinned to the benchmark's cores.
# Sourced by bench/run.sh when BENCH_DELETE=1 (needs some 4 GiB free on
# the disk and 3 GiB of memory); uses its program, cores, rounds, timer
# and folder. Prints its own block of the report.

delete_rounds() {
    local sizes=(512 1024) places=("$disk") size place variant round seconds dir
    local variants=("tarnoval -S -K" "the careful script")
    if [ -n "${BENCH_IN_NAMESPACE:-}" ]; then
        mkdir -p delete-tmpfs
        mount -t tmpfs -o size=3g tmpfs "$work/delete-tmpfs"
        places+=(tmpfs)
    fi
    echo "generating 1 GiB of text for -K against the careful script ..." >&2
    for _ in $(seq $(((1024 + megabytes - 1) / megabytes))); do cat text.txt; done > delete-1024.txt
    truncate -s 1G delete-1024.txt
    head -c $((512 * 1024 * 1024)) delete-1024.txt > delete-512.txt
    for size in "${sizes[@]}"; do LC_ALL=C tr a-z A-Z < "delete-$size.txt" > "delete-$size.upper"; done
    mkdir -p delete-disk
    : > delete.tsv
    for round in $(seq "$rounds"); do
        echo "-K round $round of $rounds ..." >&2
        for size in "${sizes[@]}"; do
            for place in "${places[@]}"; do
                dir=$work/delete-disk
                [ "$place" = tmpfs ] && dir=$work/delete-tmpfs
                while read -r variant; do
                    # A new input and a new output, the input on the disk
                    # and in the page cache before the time starts.
                    rm -f -- "${dir:?}/in" "${dir:?}/out"
                    cp "delete-$size.txt" "$dir/in"
                    sync
                    cat "$dir/in" > /dev/null
                    # Both through a shell, which the script needs.
                    case $variant in
                        "tarnoval -S -K")
                            seconds=$(cd "$dir" && "${pin[@]}" "$work/timed" -- bash -c "'$program' -S -K -I in -O out") ;;
                        "the careful script")
                            seconds=$(cd "$dir" && "${pin[@]}" "$work/timed" -- bash -c \
                                "'$program' -S -I in -O out && sync out && cat in out > /dev/null && rm in") ;;
                    esac
                    [ -e "$dir/in" ] && { echo "$variant on $place: the input was not deleted" >&2; exit 1; }
                    cmp -s "delete-$size.upper" "$dir/out" || { echo "$variant on $place: the copy differs from tr's" >&2; exit 1; }
                    printf '%s\t%s\t%s\t%s\t%s\n' "$variant" "$place" "$size" "$seconds" "$round" >> delete.tsv
                done < <(rotated "$round" "${variants[@]}")
            done
        done
    done
    rm -f -- "${work:?}"/delete-disk/in "${work:?}"/delete-disk/out "${work:?}"/delete-*.txt "${work:?}"/delete-*.upper
    rm -f -- "${work:?}"/delete-tmpfs/in "${work:?}"/delete-tmpfs/out
    if [ -n "${BENCH_IN_NAMESPACE:-}" ]; then umount "$work/delete-tmpfs"; fi
    python3 - delete.tsv "$rounds" <<'PYTHON'
import collections, statistics, sys
times = collections.defaultdict(dict)
for line in open(sys.argv[1]):
    variant, place, size, seconds, round_ = line.rstrip("\n").split("\t")
    times[(place, int(size))].setdefault(variant, {})[int(round_)] = float(seconds)
print()
print(f"-K against the careful script ({sys.argv[2]} interleaved rounds; median [min, max] in seconds;")
print("  the ratio of medians, in brackets the lowest and highest of the rounds' own ratios):")
for (place, size), by_variant in sorted(times.items()):
    ours, script = by_variant["tarnoval -S -K"], by_variant["the careful script"]
    for name, runs in (("tarnoval -S -K", ours), ("the careful script", script)):
        values = sorted(runs.values())
        print(f"  {name:<20} {place:<6} {size:>5} MiB  {statistics.median(values):6.3f} "
              f"[{values[0]:.3f}, {values[-1]:.3f}]")
    ratio = statistics.median(ours.values()) / statistics.median(script.values())
    rounds = sorted(ours[r] / script[r] for r in ours if r in script)
    verdict = "met" if ratio <= 1.10 else "NOT MET"
    print(f"  -S -K vs the script  {place:<6} {size:>5} MiB  {ratio:.2f} [{rounds[0]:.2f}, {rounds[-1]:.2f}]"
          f"   target <= 1.10: {verdict}")
PYTHON
}
