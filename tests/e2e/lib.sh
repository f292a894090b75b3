# Helpers for the end-to-end tests: run the built program as a plain process
# and in a real terminal (tmux at 80x25 by default).
# Each test script sources this file; TARNOVAL names the binary under test.
set -u

: "${TARNOVAL:?TARNOVAL must name the binary under test}"
WORK=$(mktemp -d "${TMPDIR:-/tmp}/tarnoval-e2e.XXXXXX")
# Every terminal gets a server of its own: a new server on a socket whose
# old server is still shutting down may fail to start.
TMUX_SOCKET="tarnoval-e2e-$$"
terminal_sockets=()
. "$(dirname "${BASH_SOURCE[0]}")/../../tools/check_helpers.sh"

# Every wait on the program is bounded by what the test needs: a run that
# does not end, or a point it never reaches, gives up the rest of the script
# (the checks after it would only wait as well), so a broken program fails
# in seconds rather than at the test's time limit.
E2E_SHELL=$$
trap 'given_up' USR1
given_up() {
    failures=$((failures + 1))
    echo "FAIL: ${CHECK_LABEL:+$CHECK_LABEL: }$(cat "$WORK/.given_up" 2>/dev/null); the checks after it were skipped" >&2
    check_result
    local running
    running=$(jobs -p)
    [ -z "$running" ] || kill $running 2>/dev/null
    exit 1
}

# give_up REASON: ends the script as failed, from the script itself or from
# any subshell of it.
give_up() {
    printf '%s' "$*" > "$WORK/.given_up"
    kill -USR1 "$E2E_SHELL"
    exit 1
}

# bounded SECONDS COMMAND...: runs COMMAND, which must end within SECONDS;
# its status otherwise.
bounded() {
    local limit=$1 status
    shift
    timeout -k 1 "$limit" "$@"
    status=$?
    if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then give_up "still running after $limit s: $*"; fi
    return "$status"
}

# poll_until SECONDS COMMAND...: true as soon as COMMAND succeeds (tried
# every 50 ms), false when it has not within SECONDS.
poll_until() {
    local limit=$1 waited=0
    shift
    until "$@"; do
        [ "$waited" -lt $((limit * 20)) ] || return 1
        sleep 0.05
        waited=$((waited + 1))
    done
}

process_gone() { ! kill -0 "$1" 2>/dev/null; }
# read_begun LOG K: the slow-read log of the I/O preload shows read K begun.
read_begun() { grep -qx "read $2" "$1" 2>/dev/null; }
# waits_in PID WHAT: the kernel has PID waiting in a function named WHAT
# (poll, pipe_write).
waits_in() { grep -q "$2" "/proc/$1/wchan" 2>/dev/null; }
# file_reads FILE TEXT: FILE holds TEXT.
file_reads() { [ "$(cat "$1" 2>/dev/null)" = "$2" ]; }

# reap PID [SECONDS]: waits for PID, a child of this shell, which must end
# within SECONDS (10); its status.
reap() {
    local pid=$1 limit=${2:-10}
    if ! poll_until "$limit" process_gone "$pid"; then
        kill -KILL "$pid" 2>/dev/null
        give_up "process $pid still running after $limit s"
    fi
    wait "$pid"
}

# File systems a test mounts under $WORK (in a mount namespace of its own,
# where it can have one): unmounted before $WORK is removed.
mounted=()
# mount_own TYPE SIZE FOLDER: a TYPE of SIZE mounted at $WORK/FOLDER; status
# 1 where none can be mounted here.
mount_own() {
    mkdir -p -- "$WORK/$3" || return 1
    mount -t "$1" -o "size=$2" tarnoval-test "$WORK/$3" 2>/dev/null || return 1
    mounted+=("$WORK/$3")
}
unmount_all() {
    local point
    for point in "${mounted[@]}"; do umount "$point" 2>/dev/null; done
    mounted=()
}

cleanup() {
    local socket
    for socket in "${terminal_sockets[@]}" "$TMUX_SOCKET"; do tmux -L "$socket" kill-server 2>/dev/null; done
    unmount_all
    rm -rf -- "${WORK:?}"
}
trap cleanup EXIT

# finish: prints the result line and exits with the right status.
finish() {
    check_result
    exit
}

# wait_for_file FILE [SECONDS]: waits until FILE is there and not empty,
# for at most SECONDS (10).
wait_for_file() {
    poll_until "${2:-10}" test -s "$1" || give_up "$1 never came"
}

# --- terminal ---

# term_start COLUMNS ROWS COMMAND: starts COMMAND in a fresh tmux pane.
# The pane stays after the command ends so that its screen can be read.
term_start() {
    local columns=$1 rows=$2
    shift 2
    TMUX_SOCKET="tarnoval-e2e-$$-${#terminal_sockets[@]}"
    terminal_sockets+=("$TMUX_SOCKET")
    tmux -L "$TMUX_SOCKET" -f /dev/null new-session -d -x "$columns" -y "$rows" -s e2e \
        "cd '$WORK' && $*; echo \"[exit \$?]\"; sleep 3600"
    tmux -L "$TMUX_SOCKET" set-option -t e2e remain-on-exit on >/dev/null
}

term_keys() { tmux -L "$TMUX_SOCKET" send-keys -t e2e "$@"; }
term_screen() { tmux -L "$TMUX_SOCKET" capture-pane -p -t e2e "$@"; }
term_flag() { tmux -L "$TMUX_SOCKET" display-message -p -t e2e "#{$1}"; }
term_stop() { tmux -L "$TMUX_SOCKET" kill-server 2>/dev/null; }

# term_wait_for TEXT [SECONDS]: waits until TEXT stands on the screen;
# false at once when the pane's command has ended without it.
term_wait_for() {
    local text=$1 limit=${2:-10} waited=0 screen
    for (( ; ; waited++)); do
        screen=$(term_screen)
        grep -qF -- "$text" <<<"$screen" && return 0
        if grep -qE '^\[exit [0-9]+\]$' <<<"$screen"; then
            fail "not on the screen: $text"
            printf '%s\n' "$screen" >&2
            return 1
        fi
        if [ "$waited" -ge $((limit * 20)) ]; then
            printf '%s\n' "$screen" >&2
            give_up "timed out waiting for: $text"
        fi
        sleep 0.05
    done
}

# expect_terminal_back LABEL: the terminal is as it was found: the main
# screen, the cursor visible.
expect_terminal_back() {
    expect_eq "$1: cursor visible" 1 "$(term_flag cursor_flag)"
    expect_eq "$1: main screen" 0 "$(term_flag alternate_on)"
}

# term_wait_flag FLAG VALUE [SECONDS]: waits until the pane's FLAG (a tmux
# format name) has VALUE; false when it has not within SECONDS (5).
term_flag_is() { [ "$(term_flag "$1")" = "$2" ]; }
term_wait_flag() { poll_until "${3:-5}" term_flag_is "$1" "$2"; }

# term_row N: row N of the screen, counted from 1; term_row_text N: the
# same without its trailing blanks.
term_row() { term_screen | sed -n "${1}p"; }
term_row_text() { term_row "$1" | sed 's/ *$//'; }

# term_wait_row N TEXT [SECONDS]: waits until row N reads TEXT (trailing
# blanks aside); false when it does not within SECONDS (5).
term_row_is() { [ "$(term_row_text "$1")" = "$2" ]; }
term_wait_row() { poll_until "${3:-5}" term_row_is "$1" "$2"; }

# expect_rows LABEL ARRAY-NAME [LAST-ROW]: each row of the array (indexed
# by row number), up to LAST-ROW, stands on the screen, trailing blanks aside.
expect_rows() {
    local label=$1 last=${3:-99}
    local -n expected_rows=$2
    local row
    for row in "${!expected_rows[@]}"; do
        [ "$row" -le "$last" ] || continue
        expect_eq "$label: row $row" "${expected_rows[$row]}" "$(term_row_text "$row")"
    done
}

# term_record FILE: from now on, the bytes the pane's program writes go to
# FILE as well (have the command wait until FILE exists, so that nothing
# is missed).
term_record() { tmux -L "$TMUX_SOCKET" pipe-pane -t e2e -o "cat > '$1'"; }
