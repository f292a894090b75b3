#!/usr/bin/env bash
# The wine prefix of a ctest run of the Windows build: made afresh once, at
# the start (the first start of wine in a new prefix takes seconds), and
# removed at the end, with its wine server.
#
#   wine_prefix.sh setup|cleanup PREFIX WINE
#
# PREFIX must be a folder named wine-prefix: nothing else is ever removed.
set -u
action=${1:-} prefix=${2:-} wine=${3:-}
case $prefix in
    /*/wine-prefix) ;;
    *) echo "wine_prefix.sh: not a wine prefix of the build: '$prefix'" >&2; exit 2 ;;
esac
wineserver=$(dirname "$wine")/wineserver
export WINEPREFIX=$prefix WINEDEBUG=-all

stop_server() {
    # Only the server of this prefix; it may have ended already.
    [ -x "$wineserver" ] && [ -d "$prefix" ] && timeout 30 "$wineserver" -k 2>/dev/null
    return 0
}

case $action in
    setup)
        stop_server
        rm -rf -- "${prefix:?}"
        mkdir -p -- "$prefix" || exit 1
        # wineboot makes the prefix; the server's wait lets its last writes end.
        timeout 150 "$wine" wineboot --init </dev/null >/dev/null 2>&1 || { echo "wineboot failed in $prefix" >&2; exit 1; }
        [ -x "$wineserver" ] && timeout 30 "$wineserver" -w
        test -f "$prefix/system.reg" || { echo "no prefix made in $prefix" >&2; exit 1; }
        ;;
    cleanup)
        stop_server
        rm -rf -- "${prefix:?}"
        ;;
    *) echo "usage: $0 setup|cleanup PREFIX WINE" >&2; exit 2 ;;
esac
