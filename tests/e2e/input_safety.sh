# Standard output as the output (a file, an append, a pipe; the display on
# and off; with and without -K), a file-size limit, writes that the system
# takes in short pieces, names of closed standard descriptors, and the
# speaker recording never written onto the run's own files.
. "$(dirname "$0")/lib.sh"
cd "$WORK"
: "${TARNOVAL_IO_FAIL_LIB:?TARNOVAL_IO_FAIL_LIB must name the I/O fault preload library}"
# The preload library comes ahead of a sanitizer runtime; let that be.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"

{ for i in $(seq 1 2000); do printf 'line %d of the quick brown fox\r\n' "$i"; done
  head -c 300000 /dev/urandom; } > master.bin
LC_ALL=C tr a-z A-Z < master.bin > expected.bin
printf 'an earlier line\n' > earlier.txt
cat earlier.txt expected.bin > appended.bin

# --- standard output as the output ---
# to_stdout KIND NAME ARGS...: the program with -O NAME and standard output
# a fresh file (file), a file opened for appending (append) or a pipe into
# gzip (pipe); afterwards got.bin holds what arrived there, got.err the
# program's standard error, $status its status.
to_stdout() {
    local kind=$1 name=$2
    shift 2
    rm -f got.bin got.gz
    case $kind in
        file) bounded 10 "$TARNOVAL" "$@" -O "$name" > got.bin 2> got.err < /dev/null; status=$? ;;
        append) cp earlier.txt got.bin
                bounded 10 "$TARNOVAL" "$@" -O "$name" >> got.bin 2> got.err < /dev/null; status=$? ;;
        pipe) bounded 10 "$TARNOVAL" "$@" -O "$name" 2> got.err < /dev/null | gzip -c > got.gz
              status=${PIPESTATUS[0]}
              gzip -dc got.gz > got.bin ;;
    esac
}

#   kind | name for -O | what standard output must hold afterwards | -K deletes
targets=("file|/dev/stdout|expected.bin|yes" "file|/proc/self/fd/1|expected.bin|yes" "file|got.bin|expected.bin|yes"
         "append|/dev/stdout|appended.bin|yes" "pipe|/dev/stdout|expected.bin|no" "pipe|/proc/self/fd/1|expected.bin|no")
for target in "${targets[@]}"; do
    IFS='|' read -r kind name holds deletes <<< "$target"
    for mode in -S ""; do
        for keep in "" -K; do
            what="$kind, -O $name ${mode:-display} ${keep:-no -K}"
            cp master.bin in.bin
            to_stdout "$kind" "$name" $mode $keep -I in.bin
            expect_eq "$what: status" 0 "$status"
            check "$what: standard output holds exactly the copy" cmp -s "$holds" got.bin
            check "$what: the count on standard error" grep -qF 'Number of byte(s) change' got.err
            check "$what: the closing block on standard error" grep -qF 'to the author' got.err
            if [ "$keep" = -K ] && [ "$deletes" = yes ]; then
                check "$what: input deleted after the copy reached the disk" test ! -e in.bin
            else
                check "$what: input kept" cmp -s master.bin in.bin
            fi
        done
    done
done

# Standard error as the output, as standard output is: never emptied, an
# append stays an append, and the program's text (a rejected option's too)
# goes to standard output instead.
#   -O name | how standard error is opened | what it must hold afterwards
errors=("/dev/stderr|>|expected.bin" "/proc/self/fd/2|>|expected.bin" "/dev/stderr|>>|appended.bin")
for entry in "${errors[@]}"; do
    IFS='|' read -r name redirection holds <<< "$entry"
    for mode in -S ""; do
        what="-O $name, standard error opened with $redirection, ${mode:-display}"
        cp earlier.txt got.bin
        eval "bounded 10 \"\$TARNOVAL\" -x $mode -I master.bin -O $name 2$redirection got.bin > got.out < /dev/null"
        expect_eq "$what: status" 0 "$?"
        check "$what: standard error holds exactly the copy" cmp -s "$holds" got.bin
        check "$what: the count on standard output" grep -qF 'Number of byte(s) change' got.out
        check "$what: the rejected option on standard output" grep -qF 'get command line option' got.out
    done
done
bounded 10 "$TARNOVAL" -S -I master.bin -O /dev/stderr 2>&1 >/dev/null < /dev/null | gzip -c > got.gz
gzip -dc got.gz > got.bin
check "-O /dev/stderr into a pipe: the stream clean" cmp -s expected.bin got.bin

# Standard error into the same file: our text would spoil the copy, so it goes nowhere.
bounded 10 "$TARNOVAL" -S -I master.bin -O /dev/stdout > got.bin 2>&1 < /dev/null
expect_eq "standard error into the output too: status" 0 "$?"
check "standard error into the output too: the copy alone" cmp -s expected.bin got.bin
# /dev/null as the output and as standard output: nothing to spoil, the text stays on standard output.
bounded 10 "$TARNOVAL" -S -I master.bin -O /dev/null > /dev/null 2> got.err < /dev/null
expect_eq "-O /dev/null > /dev/null: status" 0 "$?"
expect_eq "-O /dev/null > /dev/null: nothing on standard error" "" "$(cat got.err)"
# An option rejected before the output is known: its report must not land in the copy either.
bounded 10 "$TARNOVAL" -x -S -I master.bin -O /dev/stdout > got.bin 2>&1 < /dev/null
expect_eq "a rejected option, standard error into the output too: status" 0 "$?"
check "a rejected option, standard error into the output too: the copy alone" cmp -s expected.bin got.bin

# Standard output appending to the input itself: refused, the input untouched.
cp master.bin in.bin
bounded 10 "$TARNOVAL" -S -K -I in.bin -O /dev/stdout >> in.bin 2> got.err < /dev/null
expect_eq "standard output is the input: status" 1 "$?"
check "standard output is the input: input untouched" cmp -s master.bin in.bin
check "standard output is the input: said why" \
    grep -qxF " It is the input file itself; the input was left untouched." got.err

# The display on the terminal of standard error, the copy in a file.
term_start 80 25 "'$TARNOVAL' -I master.bin -O /dev/stdout > term.bin"
if term_wait_for "[exit 0]" 30; then
    check "display on standard error's terminal: copy clean" cmp -s expected.bin term.bin
    check "display on standard error's terminal: final screen shown" term_wait_for "║$(printf '█%.0s' $(seq 50))║" 1
    check "display on standard error's terminal: count shown" term_wait_for "Number of byte(s) change" 1
    expect_eq "display on standard error's terminal: cursor visible" 1 "$(term_flag cursor_flag)"
    expect_eq "display on standard error's terminal: main screen back" 0 "$(term_flag alternate_on)"
fi
term_stop

# --- standard output's file is never reserved on: another writer may share
# it, and a give-back would punch out what that one wrote beyond our end ---
if [ "$(stat -f -c %T .)" = ext2/ext3 ]; then
    head -c 8000000 /dev/urandom > big.bin
    : > shared.log
    rm -f reads.log
    TARNOVAL_TEST_SLOW_READ_NAME=big.bin TARNOVAL_TEST_SLOW_READ_MS=100 TARNOVAL_TEST_SLOW_READ_CHUNK=65536 \
        TARNOVAL_TEST_SLOW_READ_LOG="$WORK/reads.log" LD_PRELOAD="$TARNOVAL_IO_FAIL_LIB" \
        timeout -k 1 30 "$TARNOVAL" -S -I big.bin -O /dev/stdout >> shared.log 2> shared.err < /dev/null &
    pid=$!
    poll_until 10 read_begun reads.log 3 || give_up "standard output's file: the run never read"
    allocated=$(( $(stat -c %b shared.log) * $(stat -c %B shared.log) ))
    check "standard output's file on ext4: nothing reserved beyond what was written" \
        test "$allocated" -lt $(( $(stat -c %s shared.log) + 1048576 ))
    kill -TERM "$pid"
    reap "$pid" 10
    rm -f big.bin shared.log
else
    echo "skipped: no reservation on standard output's file (not on ext4 here)"
fi

# --- names of standard descriptors that the caller closed ---
rm -f out.bin
bounded 10 "$TARNOVAL" -S -I /dev/stdin -O out.bin > closed.out 2>&1 <&-
expect_eq "-I /dev/stdin, standard input closed: status" 1 "$?"
check "-I /dev/stdin, standard input closed: reported" grep -qxF " Failed to open input file /dev/stdin." closed.out
check "-I /dev/stdin, standard input closed: no output made" test ! -e out.bin
bounded 10 "$TARNOVAL" -S -I /dev/null -O out.bin > closed.out 2>&1 <&-
expect_eq "-I /dev/null, standard input closed: status" 0 "$?"
check "-I /dev/null, standard input closed: an empty copy" test -f out.bin -a ! -s out.bin
bounded 10 "$TARNOVAL" -S -I master.bin -O /dev/stdout 2> closed.err >&-
expect_eq "-O /dev/stdout, standard output closed: status" 1 "$?"

# --- a file-size limit: an ordinary write error, the terminal given back ---
limit_bytes=$((100 * 1024))
cp master.bin in.bin
rm -f out.bin
( ulimit -f 100; exec timeout -k 1 10 "$TARNOVAL" -S -K -I in.bin -O out.bin > limit.out 2> limit.err < /dev/null )
expect_eq "file-size limit: status" 1 "$?"
check "file-size limit: reported" grep -qxF "tarnoval: out.bin: File too large" limit.err
check "file-size limit: input kept" cmp -s master.bin in.bin
check "file-size limit: output is the converted start" cmp -s out.bin <(head -c "$limit_bytes" expected.bin)
rm -f out.bin
term_start 80 25 "ulimit -f 100; '$TARNOVAL' -K -I in.bin -O out.bin"
if term_wait_for "[exit 1]" 30; then
    check "file-size limit on a terminal: reported" term_wait_for "tarnoval: out.bin: File too large" 1
    expect_eq "file-size limit on a terminal: cursor visible" 1 "$(term_flag cursor_flag)"
    expect_eq "file-size limit on a terminal: main screen back" 0 "$(term_flag alternate_on)"
    check "file-size limit on a terminal: input kept" cmp -s master.bin in.bin
fi
term_stop

# --- writes taken 1,000 bytes at a time: each piece goes on where the last ended ---
for mode in -S ""; do
    cp master.bin in.bin
    rm -f out.bin
    TARNOVAL_TEST_IO_FAIL_NAME=out.bin TARNOVAL_TEST_IO_SHORT_WRITES=1000 LD_PRELOAD="$TARNOVAL_IO_FAIL_LIB" \
        bounded 10 "$TARNOVAL" $mode -K -I in.bin -O out.bin > short.out 2>&1 < /dev/null
    expect_eq "short writes ($mode): status" 0 "$?"
    check "short writes ($mode): output as tr makes it" cmp -s expected.bin out.bin
    check "short writes ($mode): input deleted after the whole copy" test ! -e in.bin
done

# --- the speaker recording: only when it sounded, never onto the run's files ---
cp master.bin in.bin
rm -f out.bin
TARNOVAL_SPEAKER_WAV=out.bin bounded 10 "$TARNOVAL" -S -K -T -I in.bin -O out.bin > wav.out 2> wav.err < /dev/null
expect_eq "recording named as the output: status" 0 "$?"
check "recording named as the output: the copy stays" cmp -s expected.bin out.bin
check "recording named as the output: input deleted after the copy" test ! -e in.bin
expect_eq "recording named as the output: said so" \
    "speaker recording not written: out.bin is the run's input or output" "$(cat wav.err)"
cp master.bin in.bin
TARNOVAL_SPEAKER_WAV=in.bin bounded 10 "$TARNOVAL" -S -T -I in.bin -O out.bin > wav.out 2> wav.err < /dev/null
check "recording named as the input: input untouched" cmp -s master.bin in.bin
expect_eq "recording named as the input: said so" \
    "speaker recording not written: in.bin is the run's input or output" "$(cat wav.err)"
export TARNOVAL_SPEAKER_WAV=/dev/stdout
to_stdout pipe /dev/stdout -S -T -I master.bin
unset TARNOVAL_SPEAKER_WAV
check "recording onto standard output's pipe: the stream clean" cmp -s expected.bin got.bin
check "recording onto standard output's pipe: said so" grep -qxF \
    "speaker recording not written: /dev/stdout is the run's input or output" got.err
# However the run ends, the recording spares every file the command line
# names, by identity (a hard link too).
#   what | arguments | TARNOVAL_SPEAKER_WAV | the file that must stay as it was
recordings=(
    "the input, no output name|-I in.bin|in.bin|in.bin"
    "a hard link of the input, no output name|-I in.bin|in.lnk|in.bin"
    "the input, an output that cannot be opened|-I in.bin -O no/such/dir/out.bin|in.bin|in.bin"
    "the input, the output a hard link of it|-I in.bin -O in.lnk|in.bin|in.bin"
    "the output, no input name|-O old.bin|old.bin|old.bin"
)
for entry in "${recordings[@]}"; do
    IFS='|' read -r what arguments wav kept <<< "$entry"
    rm -f in.bin in.lnk old.bin
    cp master.bin in.bin
    ln in.bin in.lnk
    cp master.bin old.bin
    TARNOVAL_SPEAKER_WAV=$wav bounded 10 "$TARNOVAL" -S -T $arguments > wav.out 2> wav.err < /dev/null
    check "recording onto $what: the file untouched" cmp -s master.bin "$kept"
    check "recording onto $what: said so" \
        grep -qxF "speaker recording not written: $wav is the run's input or output" wav.err
done
rm -f in.lnk old.bin
# Never under the name of an input that -K deleted, nor of an output that
# was never opened: the names of the command line are spared even where
# nothing stands under them at the end.
cp master.bin in.bin
rm -f out.bin
TARNOVAL_SPEAKER_WAV=in.bin bounded 10 "$TARNOVAL" -S -K -T -I in.bin -O out.bin > wav.out 2> wav.err < /dev/null
check "recording named as the input -K deletes: the input deleted, nothing made there" test ! -e in.bin
expect_eq "recording named as the input -K deletes: said so" \
    "speaker recording not written: in.bin is the run's input or output" "$(cat wav.err)"
rm -f new.bin
TARNOVAL_SPEAKER_WAV=new.bin bounded 10 "$TARNOVAL" -S -T -I no-such-input -O new.bin > wav.out 2> wav.err < /dev/null
check "recording named as an output never opened: nothing made there" test ! -e new.bin
check "recording named as an output never opened: said so" \
    grep -qxF "speaker recording not written: new.bin is the run's input or output" wav.err
# A recording that cannot be written is told, with the system's reason.
#   TARNOVAL_SPEAKER_WAV | reason
unwritable=("no/such/dir/rec.wav|No such file or directory" "/dev/full|No space left on device")
for row in "${unwritable[@]}"; do
    IFS='|' read -r wav reason <<< "$row"
    TARNOVAL_SPEAKER_WAV=$wav bounded 10 "$TARNOVAL" -S -T -I master.bin -O out.bin > wav.out 2> wav.err < /dev/null
    expect_eq "recording onto $wav: status as ever" 0 "$?"
    expect_eq "recording onto $wav: told" "tarnoval: $wav: $reason" "$(cat wav.err)"
done
printf 'keep me\n' > other.txt
TARNOVAL_SPEAKER_WAV=other.txt bounded 10 "$TARNOVAL" -S -I master.bin -O out.bin > wav.out 2>&1 < /dev/null
expect_eq "no -T: a file named for the recording untouched" "keep me" "$(cat other.txt)"
TARNOVAL_SPEAKER_WAV=new.wav bounded 10 "$TARNOVAL" -S -I master.bin -O out.bin > wav.out 2>&1 < /dev/null
check "no -T: no recording made" test ! -e new.wav

finish
