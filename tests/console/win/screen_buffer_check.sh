#!/usr/bin/env bash
# The console on a real one: the driver under wine in a tmux pane of 80x25
# (the pane is its console). While the screen is owned the pane shows the
# model's cells in their colour, and nothing of the line-mode text; a
# letter and Up arrive as the PC's codes, Ctrl-C ends a key wait as the
# break (through the control handler); at the end the found buffer is
# back (its line-mode text stands again) with the final screen below it.
#
#   screen_buffer_check.sh DRIVER.exe WINE
set -u
driver=${1:?driver} wine=${2:?wine}
socket=tarnoval-console-$$
work=$(mktemp -d) || exit 2
finish() {
    tmux -L "$socket" kill-server 2>/dev/null
    rm -rf -- "${work:?}"
}
trap finish EXIT
fail() {
    echo "FAIL: $*" >&2
    echo "--- pane:" >&2
    cat "$work/pane" >&2
    exit 1
}
# Waits (bounded) until the pane shows PATTERN; the pane is left in $work/pane.
wait_for() {
    local pattern=$1 options=${2:-}
    for _ in $(seq 1 300); do
        # shellcheck disable=SC2086
        tmux -L "$socket" capture-pane -p $options >"$work/pane" 2>/dev/null
        grep -qE -- "$pattern" "$work/pane" && return 0
        sleep 0.1
    done
    fail "no '$pattern' in time"
}

TERM=xterm tmux -L "$socket" new-session -d -x 80 -y 25 \
    "'$wine' '$driver'; echo \"exit \$?\"; sleep 60" || exit 2
wait_for 'Press a key'
grep -q 'before the screen' "$work/pane" && fail "the line-mode text stands on our own buffer"
[ "$(sed -n 3p "$work/pane")" = "         YELLOW ██" ] || fail "row 3 is not the model's"
tmux -L "$socket" capture-pane -p -e >"$work/pane"
grep -qE $'\e\\[(93|1;33)m(\e\\[[0-9;]*m)*YELLOW' "$work/pane" || fail "the text is not in bright yellow"
tmux -L "$socket" send-keys x
sleep 0.3
tmux -L "$socket" send-keys Up
wait_for 'Press Ctrl-C'
tmux -L "$socket" send-keys C-c
wait_for '^exit 0'
grep -q '^keys 120 0 72$' "$work/pane" || fail "the keys are not x, then 0 and 72"
grep -q '^break 0 1$' "$work/pane" || fail "Ctrl-C did not end the key wait as a break"
grep -q '^before the screen$' "$work/pane" || fail "the found buffer is not back"
[ "$(grep -c 'YELLOW ██' "$work/pane")" = 1 ] || fail "the final screen does not follow once"
echo "screen buffer: cells, colour, keys and give-back as expected"
