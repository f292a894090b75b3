#!/usr/bin/env bash
# Runs the program on a few hundred random command lines built from its
# option letters (both cases), clusters, "--", "-", empty strings and file
# names (present, missing, with blanks, a directory), with standard input
# closed and the output going to files. A small model of the option scan
# and of the run says what each command line must do: the status, the
# message, which file is written and with what, whether the input is
# deleted, whether it beeps, whether the display is off, and how many
# rejected options are reported. No run may hang, and no sanitizer report
# may appear. The sequence is fixed by the seed, so a failure can be replayed.
source "$(dirname "$0")/lib.sh"
# Byte by byte, for the model's reading of the arguments.
export LC_ALL=C

RUNS=${CMDLINE_RUNS:-400}
PARALLEL=16  # half the runs beep, and a beep is a quarter second of sleep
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
    (cd "$dir" && TARNOVAL_SPEAKER_WAV="$WORK/wav.$i" timeout -k 1 10 "$TARNOVAL" "${vector[@]}" <&- >"$WORK/out.$i" 2>"$WORK/err.$i")
    local status=$?
    # One hung run is enough to know: the others would only wait as well.
    if [ "$status" = 124 ] || [ "$status" = 137 ]; then give_up "run $i hung: $(printf '%q ' "${vector[@]}")"; fi
    # Every file afterwards, with its checksum: the top level, then sub/.
    (cd "$dir" && md5sum -- * sub/* >"$WORK/files.$i" 2>/dev/null)
    rm -rf "$dir"
    found "$i" "$status" >"$WORK/found.$i"
}

# What each template file is, and what its copy holds.
declare -A file_sum upper_sum lower_count
for path in "$template"/* "$template"/-S; do
    [ -f "$path" ] || continue
    name=${path#"$template"/}
    file_sum[$name]=$(md5sum < "$path" | cut -d' ' -f1)
    upper_sum[$name]=$(tr a-z A-Z < "$path" | md5sum | cut -d' ' -f1)
    lower_count[$name]=$(tr -cd a-z < "$path" | wc -c)
done

# shown_name NAME: NAME as a message shows it. The one byte of the strays
# that is not ASCII, 0xE9, is no UTF-8 on its own: it shows as code page
# 437's glyph for it, Θ (the program reads the C locale as UTF-8).
shown_name() { printf '%s' "${1//$'\xe9'/$'\xce\x98'}"; }

# predict ARGS...: the model. The option scan over the arguments (letters
# of "tTkKI:i:O:o:Ss", clusters, attached and detached names, rejections,
# and the end at "--", "-" or the first argument that is no option), then
# the run: the usage pages, a missing name, a file that cannot be opened,
# the input named as the output, or the copy. Prints its facts.
predict() {
    local -a v=("$@")
    local argc=$(($# + 1)) index=1 pos=-1 arg letter value
    local input="" output="" delete=0 beep=0 display_off=0 rejects=0
    while ((index < argc)); do
        arg=${v[index - 1]}
        if ((pos < 0)); then
            [[ ${arg:0:1} == - ]] || break
            [[ ${arg:1:1} == - ]] && break
            pos=1
        fi
        letter=${arg:pos:1}
        pos=$((pos + 1))
        [ -n "$letter" ] || break  # the lone "-"
        if [[ $letter == : || tTkKIiOoSs != *"$letter"* ]]; then
            rejects=$((rejects + 1))
            ((pos >= ${#arg})) && { index=$((index + 1)); pos=-1; }
            continue
        fi
        case $letter in
            [IiOo])
                index=$((index + 1))
                if ((pos < ${#arg})); then
                    value=${arg:pos}
                elif ((index >= argc)); then
                    rejects=$((rejects + 1))
                    break
                else
                    value=${v[index - 1]}
                    index=$((index + 1))
                fi
                pos=-1
                if [[ $letter == [Ii] ]]; then input=$value; else output=$value; fi
                continue ;;
        esac
        ((pos >= ${#arg})) && { index=$((index + 1)); pos=-1; }
        case $letter in [Kk]) delete=1 ;; [Tt]) beep=1 ;; [Ss]) display_off=1 ;; esac
    done

    local status message="" count=none elapsed=0 name listing=""
    local -A after=()
    for name in "${!file_sum[@]}"; do after[$name]=${file_sum[$name]}; done
    if (($# == 0)); then
        status=0 beep=0
    elif [ -z "$input" ]; then
        status=2 message="You Did not enter a input file name"
    elif [ -z "$output" ]; then
        status=2 message="You Did not enter a output file name"
    elif [ -z "${file_sum[$input]:-}" ]; then
        status=1 message=" Failed to open input file $(shown_name "$input")."
    elif [ "$output" = sub ] || [ "$output" = "$input" ] || { [[ $output == */* ]] && [ "${output%/*}" != sub ]; }; then
        # A directory, the input itself, or a name in a folder that does not
        # exist (no/such/dir/f, or /such/dir/f once a letter took the "no").
        status=1 message=" Failed to open output file $(shown_name "$output")."
    else
        status=0 elapsed=$display_off count=${lower_count[$input]}
        after[$output]=${upper_sum[$input]}
        ((delete)) && unset "after[$input]"
    fi
    # In the order the listing of a run has: the top level, then sub/, each
    # in byte order.
    local -a keys=()
    local key j
    for name in "${!after[@]}"; do
        if [[ $name == */* ]]; then key=1$name; else key=0$name; fi
        for ((j = ${#keys[@]}; j > 0; j--)); do
            [[ ${keys[j - 1]} > $key ]] || break
            keys[j]=${keys[j - 1]}
        done
        keys[j]=$key
    done
    for key in "${keys[@]}"; do listing+="${after[${key:1}]}  ${key:1}"$'\n'; done
    facts "$status" "$listing" "$rejects" "$beep" "$elapsed" "$count" "$message"
}

# facts STATUS FILES REJECTS BEEP ELAPSED COUNT MESSAGE: what a run did, as
# the model predicts it and as the run is found, in one form.
facts() {
    printf 'status %s\nfiles afterwards:\n%srejected options reported: %s\nbeep: %s\n' "$1" "$2" "$3" "$4"
    printf 'elapsed-time summary (display off): %s\nchanged count: %s\nmessage: %s\n' "$5" "$6" "$7"
}

# found I STATUS: the facts of run I, from its status, files, streams and
# recording (read by the shell itself: a few hundred runs add up).
count_line='^Number of byte\(s\) change {10}([0-9]+)'
found() {
    local i=$1 status=$2 beep=0 count=none message="" line lines=0 rejects=0 elapsed=0 files=""
    [ "$(stat -c %s "$WORK/wav.$i" 2>/dev/null || echo 0)" -gt 10000 ] && beep=1
    while IFS= read -r line || [ -n "$line" ]; do
        lines=$((lines + 1))
        # An early end's message follows the banner and "PLEASE WAIT........".
        ((lines == 5)) && [ "$status" != 0 ] && message=$line
        [[ $line == "Elapsed Time Tarnoval "* ]] && elapsed=$((elapsed + 1))
        # Display on, the count line stands over a row of the frame.
        [[ $count == none && $line =~ $count_line ]] && count=${BASH_REMATCH[1]}
    done <"$WORK/out.$i"
    while IFS= read -r line; do
        [ "$line" = "get command line option: Invalid argument" ] && rejects=$((rejects + 1))
    done <"$WORK/err.$i"
    IFS= read -r -d '' files <"$WORK/files.$i"
    facts "$status" "$files" "$rejects" "$beep" "$elapsed" "$count" "$message"
}

for ((i = 0; i < RUNS; i++)); do
    make_vector "$i"
    mapfile -d '' vector <"$WORK/args.$i"
    predict "${vector[@]}" >"$WORK/predicted.$i"
done

start=$SECONDS
# PARALLEL workers, each taking every PARALLEL-th run.
for ((worker = 0; worker < PARALLEL; worker++)); do
    (for ((i = worker; i < RUNS; i += PARALLEL)); do run_one "$i"; done) &
done
wait

describe() { local -a v=(); mapfile -d '' v <"$WORK/args.$1"; printf '%q ' "${v[@]}"; }

declare -A seen=()
for ((i = 0; i < RUNS; i++)); do
    read -r _ status <"$WORK/found.$i"
    seen[$status]=$((${seen[$status]:-0} + 1))
    if [ "$status" = 124 ] || [ "$status" = 137 ]; then
        fail "run $i hung: $(describe "$i")"
        continue
    fi
    IFS= read -r -d '' predicted <"$WORK/predicted.$i"
    IFS= read -r -d '' actual <"$WORK/found.$i"
    checks=$((checks + 1))
    if [ "$predicted" != "$actual" ]; then
        fail "run $i: $(describe "$i")"
        diff <(printf '%s' "$predicted") <(printf '%s' "$actual") | sed -n 's/^</  predicted:/p; s/^>/  found:    /p' >&2
    fi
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
