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

cleanup() {
    local socket
    for socket in "${terminal_sockets[@]}" "$TMUX_SOCKET"; do tmux -L "$socket" kill-server 2>/dev/null; done
    rm -rf "$WORK"
}
trap cleanup EXIT

# finish: prints the result line and exits with the right status.
finish() {
    check_result
    exit
}

# wait_for_file FILE: waits up to 10 s until FILE is there and not empty.
wait_for_file() {
    local waited=0
    while [ ! -s "$1" ]; do
        sleep 0.05
        waited=$((waited + 1))
        [ "$waited" -lt 200 ] || return 1
    done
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

# term_wait_for TEXT [SECONDS]: waits until TEXT stands on the screen.
term_wait_for() {
    local text=$1 limit=${2:-10} waited=0
    while ! term_screen | grep -qF -- "$text"; do
        sleep 0.1
        waited=$((waited + 1))
        if [ "$waited" -ge $((limit * 10)) ]; then
            fail "timed out waiting for: $text"
            term_screen >&2
            return 1
        fi
    done
}

# expect_terminal_back LABEL: the terminal is as it was found: the main
# screen, the cursor visible.
expect_terminal_back() {
    expect_eq "$1: cursor visible" 1 "$(term_flag cursor_flag)"
    expect_eq "$1: main screen" 0 "$(term_flag alternate_on)"
}

# term_row N: row N of the screen, counted from 1.
term_row() { term_screen | sed -n "${1}p"; }

# term_record FILE: from now on, the bytes the pane's program writes go to
# FILE as well (start the command with a short sleep so nothing is missed).
term_record() { tmux -L "$TMUX_SOCKET" pipe-pane -t e2e -o "cat > '$1'"; }
