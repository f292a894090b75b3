#!/usr/bin/env bash
# Runs the program on a few hundred random command lines built from its
# option letters (both cases), clusters, "--", "-", empty strings and file
# names (present, missing, with blanks, a directory), with standard input
# closed and the output going to files. No run may crash, hang or end with
# a status outside 0, 1 and 2, and no sanitizer report may appear.
# The sequence is fixed by the seed, so a failure can be replayed.
source "$(dirname "$0")/lib.sh"

RUNS=${CMDLINE_RUNS:-400}
PARALLEL=4
RANDOM=${CMDLINE_SEED:-20240611}

# The files every run starts with, in a directory of its own.
template=$WORK/template
mkdir -p "$template/sub"
printf 'hello, world\n' >"$template/a.txt"
: >"$template/empty.txt"
printf 'my file\r\n' >"$template/my file.txt"
head -c 300 /dev/urandom >"$template/c.bin"
printf 'x' >"$template/-S"

names=(a.txt a.txt empty.txt "my file.txt" "my file.txt" c.bin missing.txt "out put.txt" out.txt sub "sub/new.txt" "" "-S" "no/such/dir/f")
letters=(t T k K S s I i O o)
strays=(x X : "?" $'\xe9' 1 -)

pick() { local -n list=$1; REPLY=${list[RANDOM % ${#list[@]}]}; }

# One random argument into REPLY.
random_argument() {
    local kind=$((RANDOM % 12)) cluster n
    case $kind in
        0|1|2) pick letters; REPLY="-$REPLY" ;;
        3|4)   # a cluster, now and then with a stray letter or a name letter
            cluster=""
            for ((n = RANDOM % 4 + 2; n > 0; n--)); do
                if ((RANDOM % 6 == 0)); then pick strays; else pick letters; fi
                cluster+=$REPLY
            done
            REPLY="-$cluster" ;;
        5)     # a name letter with its name attached
            pick names; local name=$REPLY
            pick letters; REPLY="-${REPLY}${name}" ;;
        6|7|8) pick names ;;
        9)     REPLY=$((RANDOM % 2 == 0 ? 0 : 1)); [ "$REPLY" = 0 ] && REPLY="--" || REPLY="-" ;;
        10)    REPLY="" ;;
        11)    pick strays; REPLY="-$REPLY" ;;
    esac
}

# Writes run I's argument vector, NUL-separated, to $WORK/args.I. The vector
# is made of units (a name option with its name stays one unit), shuffled.
make_vector() {
    local i=$1 count n unit sep=$'\x1f'
    local -a units=() vector=()
    # Mostly a plausible run with names, otherwise pure noise.
    if ((RANDOM % 4 != 0)); then
        pick names; units+=("-I$sep$REPLY")
        pick names; units+=("-O$sep$REPLY")
    fi
    ((RANDOM % 5 < 3)) && units+=(-S)
    for ((count = RANDOM % 5; count > 0; count--)); do
        random_argument
        units+=("$REPLY")
    done
    for ((n = ${#units[@]} - 1; n > 0; n--)); do
        local j=$((RANDOM % (n + 1))) t=${units[n]}
        units[n]=${units[j]}
        units[j]=$t
    done
    for unit in "${units[@]}"; do
        if [[ $unit == *$sep* ]]; then vector+=("${unit%%"$sep"*}" "${unit#*"$sep"}"); else vector+=("$unit"); fi
    done
    # Run 0 has no arguments at all: the usage pages, with no key to read.
    ((i == 0)) && vector=()
    : >"$WORK/args.$i"
    for n in "${vector[@]}"; do printf '%s\0' "$n" >>"$WORK/args.$i"; done
}

run_one() {
    local i=$1 dir=$WORK/run.$i
    local -a vector=()
    mapfile -d '' vector <"$WORK/args.$i"
    cp -r "$template" "$dir"
    (cd "$dir" && timeout -k 2 10 "$TARNOVAL" "${vector[@]}" <&- >"$WORK/out.$i" 2>"$WORK/err.$i")
    echo $? >"$WORK/status.$i"
    rm -rf "$dir"
}

for ((i = 0; i < RUNS; i++)); do make_vector "$i"; done

start=$SECONDS
for ((i = 0; i < RUNS; i++)); do
    while (($(jobs -rp | wc -l) >= PARALLEL)); do wait -n; done
    run_one "$i" &
done
wait

describe() { local -a v=(); mapfile -d '' v <"$WORK/args.$1"; printf '%q ' "${v[@]}"; }

declare -A seen=()
for ((i = 0; i < RUNS; i++)); do
    status=$(cat "$WORK/status.$i")
    seen[$status]=$((${seen[$status]:-0} + 1))
    checks=$((checks + 1))
    case $status in
        0|1|2) ;;
        124|137) fail "run $i hung: $(describe "$i")" ;;
        *) fail "run $i ended with status $status: $(describe "$i")"; sed 's/^/  stderr: /' "$WORK/err.$i" | head -5 >&2 ;;
    esac
    checks=$((checks + 1))
    if grep -qE 'AddressSanitizer|LeakSanitizer|runtime error:' "$WORK/err.$i"; then
        fail "run $i: sanitizer report: $(describe "$i")"
        head -5 "$WORK/err.$i" >&2
    fi
done

summary=""
for status in "${!seen[@]}"; do summary+=" status $status: ${seen[$status]}"; done
echo "$RUNS runs in $((SECONDS - start)) s;$summary"
# The statuses must not all be the same: a binary that refuses every run
# would otherwise pass unnoticed.
checks=$((checks + 1))
((${#seen[@]} >= 3)) || fail "expected runs ending with 0, 1 and 2, saw:$summary"
finish
