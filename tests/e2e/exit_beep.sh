# -T: the exit routine's three tones, recorded through TARNOVAL_SPEAKER_WAV
# and measured from the recording (each tone's length between its cue
# points, its frequency from the samples): 100 Hz for 100 ms, 50 Hz for
# 50 ms, 100 Hz for 100 ms, one after the other.
. "$(dirname "$0")/lib.sh"
cd "$WORK"

# tones WAV: one line "HZ MS" per tone. The recording marks every change
# of the speaker with a cue point; a tone lasts from its point to the next
# (a wave's own half periods cannot tell where a tone that ends high meets
# the next one's first high half). Its frequency comes from the half
# periods inside it, the first and last may be cut by the change.
u32_at() { od -An -t u4 -j "$2" -N 4 "$1" | tr -d ' '; }
tones() {
    local wav=$1 rate at=12 id size data=-1 samples=0 cues=""
    [ -s "$wav" ] || return 0
    rate=$(u32_at "$wav" 24)
    while [ $((at + 8)) -le "$(stat -c %s "$wav")" ]; do
        id=$(od -An -c -j "$at" -N 4 "$wav" | tr -d ' ')
        size=$(u32_at "$wav" $((at + 4)))
        case $id in
            data) data=$((at + 8)) samples=$((size / 2)) ;;
            cue) cues=$(od -An -v -t u4 -j $((at + 12)) -N $(($(u32_at "$wav" $((at + 8))) * 24)) -w24 "$wav" |
                awk '{ printf "%s ", $6 }') ;;
        esac
        at=$((at + 8 + size + size % 2))
    done
    [ "$data" -ge 0 ] || return 0
    od -An -v -t d2 -j "$data" -N $((samples * 2)) -w2 "$wav" | awk -v rate="$rate" -v cues="$cues" -v total="$samples" '
        BEGIN { n = split(cues, cue, " "); cue[++n] = total; k = 1 }
        function close_tone(   r, inside) {
            if (tone_samples == 0) return
            inside = 0
            for (r = 2; r < nruns; r++) inside += runs[r]
            half = (nruns > 2) ? inside / (nruns - 2) : tone_samples
            printf "%.1f %.1f\n", rate / (2 * half), tone_samples * 1000 / rate
            tone_samples = 0; nruns = 0; last = ""
        }
        {
            while (k <= n && cue[k] <= NR - 1) { close_tone(); k++ }
            if ($1 == 0) next  # silence
            if ($1 != last) { runs[++nruns] = 0; last = $1 }
            runs[nruns]++
            tone_samples++
        }
        END { close_tone() }'
}

# within VALUE LOW HIGH
within() { awk -v v="$1" -v lo="$2" -v hi="$3" 'BEGIN { exit !(v >= lo && v <= hi) }'; }

check_beep() {
    local what=$1 wav=$2
    if [ ! -s "$wav" ]; then
        fail "$what: no recording"
        return
    fi
    expect_eq "$what: mono 16-bit PCM" "1 1 16" "$(od -An -t u2 -j 20 -N 4 "$wav" | tr -s ' ' | sed 's/^ //') $(od -An -t u2 -j 34 -N 2 "$wav" | tr -d ' ')"
    local measured
    measured=$(tones "$wav")
    expect_eq "$what: three tones" 3 "$(printf '%s\n' "$measured" | grep -c .)"
    local expected=("100 100" "50 50" "100 100") i=0 hz ms want_hz want_ms
    while read -r hz ms; do
        read -r want_hz want_ms <<< "${expected[$i]}"
        check "$what: tone $((i + 1)) at $want_hz Hz (measured $hz)" within "$hz" $((want_hz - 1)) $((want_hz + 1))
        # Never cut short; a late wake-up on a loaded machine may add a
        # little, well under what would make a long tone of a short one.
        check "$what: tone $((i + 1)) for $want_ms ms (measured $ms)" within "$ms" $((want_ms - 3)) $((want_ms + 40))
        i=$((i + 1))
    done <<< "$measured"
}

# The measure itself, on recordings written as the program writes them: a
# beep timed to the microsecond passes (its 50 ms tone ends high, just where
# the next tone's first high half begins), one whose middle tone is 5 ms
# short fails, and so does one whose last tone is 5 ms short.
: "${TARNOVAL_WAV_WRITE:?TARNOVAL_WAV_WRITE must name the recording writer}"
# synthetic NAME MIDDLE_US LAST_US: the beep's changes with tones so long.
synthetic() {
    local t2=$((100000 + $2))
    printf '%s\n' "0 11931" "100000 0" "100000 23863" "$t2 0" "$t2 11931" "$((t2 + $3)) 0" |
        "$TARNOVAL_WAV_WRITE" "$WORK/$1.wav"
}
# beep_accepted WAV: true when check_beep passes it.
beep_accepted() { ( failures=0; check_beep synthetic "$1" > /dev/null 2>&1; [ "$failures" -eq 0 ] ); }
beep_refused() { ! beep_accepted "$1"; }
synthetic exact 50000 100000
check "an exactly timed beep passes the measure" beep_accepted exact.wav
synthetic middle_short 45000 100000
check "a beep whose 50 ms tone is 5 ms short fails the measure" beep_refused middle_short.wav
synthetic last_short 50000 95000
check "a beep whose last tone is 5 ms short fails the measure" beep_refused last_short.wav

printf 'abc' > in.txt
TARNOVAL_SPEAKER_WAV="$WORK/complete.wav" bounded 5 "$TARNOVAL" -S -T -I in.txt -O out.txt > complete.out 2>&1 < /dev/null
expect_eq "completed run with -T: status" 0 "$?"
check_beep "completed run" complete.wav

# An early end beeps as well (and -K deletes nothing there).
TARNOVAL_SPEAKER_WAV="$WORK/early.wav" bounded 5 "$TARNOVAL" -S -T -K -I in.txt > early.out 2>&1 < /dev/null
expect_eq "missing output name with -T: status" 2 "$?"
check_beep "missing output name" early.wav
check "missing output name: the named input kept" test "$(cat in.txt)" = abc

# waiting_for_input PID: until PID waits in poll (at most 5 s), so that
# its break handler is surely in place.
waiting_for_input() { poll_until 5 waits_in "$1" poll || give_up "the run never waited for its input"; }

# A break ends the run, but the ending it starts still beeps in full. (A
# script's background job starts with SIGINT ignored, which the program
# keeps: these runs get the default back.)
mkfifo stall.fifo
TARNOVAL_SPEAKER_WAV="$WORK/break.wav" env --default-signal=INT "$TARNOVAL" -S -T -I stall.fifo -O out.txt > break.out 2>&1 < /dev/null &
runner=$!
exec 7<> stall.fifo  # a writer that never writes: the pass waits (opened without waiting for a reader)
waiting_for_input "$runner"
kill -INT "$runner"
reap "$runner"
expect_eq "break with -T: status" 1 "$?"
exec 7>&-
check "break with -T: message" grep -qF "Control-Break pressed.  Program aborting ..." break.out
check_beep "break during the pass" break.wav

# Breaks that go on arriving all through the ending cut nothing short.
TARNOVAL_SPEAKER_WAV="$WORK/breaks.wav" env --default-signal=INT "$TARNOVAL" -S -T -I stall.fifo -O out.txt > breaks.out 2>&1 < /dev/null &
runner=$!
exec 7<> stall.fifo
waiting_for_input "$runner"
# A second of breaks, one every 20 ms: the ending takes a quarter of that.
for _ in $(seq 50); do kill -INT "$runner" 2>/dev/null || break; sleep 0.02; done
reap "$runner"
expect_eq "breaks through the ending with -T: status" 1 "$?"
exec 7>&-
check_beep "breaks through the ending" breaks.wav

# On a terminal that is no virtual console a bell stands for the speaker:
# one beep, one bell, with the display on and off, whatever TERM says
# (dumb and every other entry list the bell; unset, a terminal has one
# too), on standard output or, when that is a file, on standard error;
# none where neither is a terminal.
# label;environment;redirection;bells
row=0
while IFS=';' read -r label environment redirection bells; do
    row=$((row + 1))
    for mode in -S ""; do
        raw="$WORK/bell-$row$mode.raw"
        term_start 80 25 "while [ ! -e '$raw' ]; do sleep 0.05; done; $environment '$TARNOVAL' $mode -T -I in.txt -O out.txt $redirection"
        term_record "$raw"
        if term_wait_for "[exit 0]" 20; then
            expect_eq "$label ($mode): bells for one beep" "$bells" "$(tr -cd '\a' < "$raw" | wc -c)"
        fi
        term_stop
    done
done << 'CASES'
TERM as tmux sets it;env;;1
TERM=dumb;env TERM=dumb;;1
TERM unset;env -u TERM;;1
standard output a pipe;env;| cat;1
TERM=dumb, standard output a file;env TERM=dumb;> bell.out;1
neither a terminal;env;> bell.out 2>&1;0
CASES

# Without -T the speaker stays silent.
TARNOVAL_SPEAKER_WAV="$WORK/silent.wav" bounded 5 "$TARNOVAL" -S -I in.txt -O out.txt > silent.out 2>&1 < /dev/null
expect_eq "run without -T: nothing recorded" "" "$(tones silent.wav 2>/dev/null)"

finish
