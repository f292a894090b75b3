#!/usr/bin/env bash
# The wine prefix of a ctest run of the Windows build: made afresh once, at
# the start (the first start of wine in a new prefix takes seconds), and
# removed at the end, with its wine server.
#
#   wine_prefix.sh setup|cleanup PREFIX WINE
#
# PREFIX must be a folder named wine-prefix, and is removed only when it
# holds a wine prefix or nothing.
set -u
action=${1:-} prefix=${2:-} wine=${3:-}
case $prefix in
    /*/wine-prefix) ;;
    *) echo "wine_prefix.sh: not a wine prefix of the build: '$prefix'" >&2; exit 2 ;;
esac
wineserver=$(dirname "$wine")/wineserver
export WINEPREFIX=$prefix WINEDEBUG=-all

# Removes the prefix when it is one (wine's registry files in it) or an
# empty folder; anything else under that name is left and reported.
remove_prefix() {
    [ -e "$prefix" ] || return 0
    if [ -f "$prefix/system.reg" ] || [ -z "$(ls -A -- "$prefix" 2>/dev/null)" ]; then
        rm -rf -- "${prefix:?}"
    else
        echo "wine_prefix.sh: $prefix is no wine prefix, left as it is" >&2
        return 1
    fi
}

stop_server() {
    # Only the server of this prefix, when it is one; it may have ended already.
    [ -x "$wineserver" ] && [ -f "$prefix/system.reg" ] && timeout 30 "$wineserver" -k 2>/dev/null
    return 0
}

case $action in
    setup)
        stop_server
        remove_prefix || exit 1
        mkdir -p -- "$prefix" || exit 1
        # wineboot makes the prefix; the server's wait lets its last writes end.
        timeout 150 "$wine" wineboot --init </dev/null >/dev/null 2>&1 || { echo "wineboot failed in $prefix" >&2; exit 1; }
        [ -x "$wineserver" ] && timeout 30 "$wineserver" -w
        test -f "$prefix/system.reg" || { echo "no prefix made in $prefix" >&2; exit 1; }
        ;;
    cleanup)
        stop_server
        remove_prefix
        ;;
    *) echo "usage: $0 setup|cleanup PREFIX WINE" >&2; exit 2 ;;
esac
