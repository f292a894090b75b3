#!/usr/bin/env bash
# The libraries under src/ form a chain: a file may include headers of its
# own folder and of folders below it, never of one above. The pure folders
# include no system interface at all (only the C++ library). Prints every
# include that breaks either rule and exits 1 if there is one.
set -euo pipefail
cd "$(dirname "$0")/../src"

# Bottom first; folders on one line do not include each other.
layers=(
    "pc_model file_basics cpu"
    "file_pair console"
    "upcase seal options screen_header"
    "progress"
    "app"
)

# Data and functions only: what they compute can be tested and fuzzed
# without a terminal, and nothing in them can block, signal or touch a file.
pure=(pc_model)
system_include='^#include <(unistd\.h|termios\.h|signal\.h|csignal|fcntl\.h|poll\.h|sys/[^>]*|linux/[^>]*|pthread\.h|dirent\.h)>'

declare -A level
for i in "${!layers[@]}"; do
    for folder in ${layers[$i]}; do level[$folder]=$i; done
done

status=0
for folder in */; do
    folder=${folder%/}
    if [ -z "${level[$folder]+set}" ]; then
        echo "src/$folder is not in the layer list of $0" >&2
        status=1
        continue
    fi
    while IFS=: read -r file line target; do
        used=${target%%/*}
        if [ "$used" != "$folder" ] && { [ -z "${level[$used]+set}" ] || [ "${level[$used]}" -ge "${level[$folder]}" ]; }; then
            echo "src/$file:$line includes $target, which is not below $folder" >&2
            status=1
        fi
    done < <(grep -rnoE '^#include "[a-z_]+/[^"]+"' "$folder" | sed -E 's/#include "([^"]+)"/\1/')
done
for folder in "${pure[@]}"; do
    while IFS=: read -r file line target; do
        echo "src/$file:$line includes $target, a system interface, in the pure folder $folder" >&2
        status=1
    done < <(grep -rnoE "$system_include" "$folder" || true)
done
[ $status -eq 0 ] && echo "layers: every include points down; ${pure[*]} pure"
exit $status
