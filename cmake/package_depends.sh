#!/usr/bin/env bash
# Prints the Debian package dependencies of a program, read from the
# program itself as dpkg-shlibdeps reads them, for a machine without
# dpkg-dev: each shared library it needs (its NEEDED entries), found where
# the loader finds it (ldconfig's cache, of the program's own ELF class and
# machine), the package that holds the library (dpkg -S), and that package's
# own account of its versions: its symbols file (the smallest version, raised
# to the newest one that brought a symbol the program uses, by the symbol
# versions it references) or else its shlibs file. Fails, naming the library,
# when a dependency cannot be named, so that no package is built that could
# be installed where the program cannot start.
#
#   package_depends.sh PROGRAM [READELF]
set -u -o pipefail

program=${1:?usage: package_depends.sh PROGRAM [READELF]}
readelf=${2:-readelf}
refuse() {
    echo "package dependencies of $program: $*" >&2
    exit 1
}
for tool in "$readelf" dpkg dpkg-query ldconfig awk; do
    command -v "$tool" >/dev/null || refuse "the tool $tool is missing (Debian: binutils for readelf, dpkg, libc-bin, mawk)"
done
[ -r "$program" ] || refuse "cannot read it"

# elf_kind FILE: its class and machine, as readelf names them.
elf_kind() { LC_ALL=C "$readelf" -h "$1" 2>/dev/null | sed -n 's/^ *\(Class\|Machine\): *//p' | tr '\n' ' '; }
kind=$(elf_kind "$program")
[ -n "$kind" ] || refuse "not an ELF file"

mapfile -t needed < <(LC_ALL=C "$readelf" -d -W "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p')
# A static program needs no library.
[ ${#needed[@]} -gt 0 ] || exit 0

# The symbols it takes from a library, as "SONAME SYMBOL@VERSION": the file
# of each version index from its version needs; unversioned ones as
# "- SYMBOL@Base", any library's.
references=$(LC_ALL=C "$readelf" -V -W "$program" | awk '
    /\.gnu\.version_r/ { in_needs = 1; next }
    /^Version symbols section|^Version definition section/ { in_needs = 0 }
    in_needs && / File: / { for (i = 1; i <= NF; i++) if ($i == "File:") file = $(i + 1) }
    in_needs && / Name: / {
        for (i = 1; i <= NF; i++) { if ($i == "Name:") name = $(i + 1); if ($i == "Version:") index_ = $(i + 1) }
        print "need", index_, file, name
    }'
LC_ALL=C "$readelf" --dyn-syms -W "$program" | awk '$7 == "UND" && $8 != "" { print "sym", $8, $9 }')
references=$(awk '
    $1 == "need" { file[$2] = $3; version_file[$4] = $3; next }
    $1 == "sym" {
        at = index($2, "@")
        if (at == 0) { print "-", $2 "@Base"; next }
        version = substr($2, at + 1)
        gsub(/[()]/, "", $3)
        soname = ($3 != "" && ($3 in file)) ? file[$3] : version_file[version]
        if (soname == "") soname = "?"
        print soname, $2
    }' <<<"$references")
if grep -q '^? ' <<<"$references"; then
    refuse "a symbol version with no library in its version needs: $(grep -m1 '^? ' <<<"$references" | cut -d' ' -f2)"
fi

# newest VERSION...: the newest of Debian versions.
newest() {
    local best=$1 version
    shift
    for version in "$@"; do
        if dpkg --compare-versions "$version" gt "$best"; then best=$version; fi
    done
    printf '%s' "$best"
}

# library_path SONAME: where the loader finds it for a program of this kind.
library_path() {
    local candidate
    while read -r candidate; do
        if [ "$(elf_kind "$candidate")" = "$kind" ]; then
            printf '%s' "$candidate"
            return 0
        fi
    done < <(ldconfig -p | awk -v soname="$1" '$1 == soname { print $NF }')
    return 1
}

# owner PATH: the package that installed PATH (as dpkg -S names it, with
# its architecture), under the name given or, on a merged /usr, the other.
owner() {
    local path alternative found
    for path in "$1" "$(readlink -f "$1")"; do
        case $path in /usr/*) alternative=${path#/usr} ;; *) alternative=/usr$path ;; esac
        for found in "$path" "$alternative"; do
            dpkg -S "$found" 2>/dev/null | awk -v path="$found" '
                { split($0, parts, ": "); if (parts[2] == path && parts[1] !~ /^diversion/) { sub(/, .*/, "", parts[1]); print parts[1]; exit } }' |
                grep . && return 0
        done
    done
    return 1
}

terms=()
for soname in "${needed[@]}"; do
    path=$(library_path "$soname") || refuse "needs $soname, which is not in the loader's cache (ldconfig -p) for a $kind program"
    package=$(owner "$path" | head -n 1) || refuse "needs $soname ($path), which no installed package holds"
    [ -n "$package" ] || refuse "needs $soname ($path), which no installed package holds"
    symbols=$(dpkg-query --control-path "$package" symbols 2>/dev/null)
    section=
    if [ -n "$symbols" ] && [ -r "$symbols" ]; then
        # The file's part for this library: its header line, then its symbols.
        section=$(awk -v soname="$soname" '
            /^[^ |*#]/ { inside = ($1 == soname); if (inside) print "header", $0; next }
            inside && /^ / { print "entry", $1, $2, $3 }' "$symbols")
    fi
    if [ -n "$section" ]; then
        template=$(sed -n 's/^header [^ ]* //p' <<<"$section" | head -n 1)
        wanted=$(awk -v soname="$soname" '$1 == soname || $1 == "-" { print $2 }' <<<"$references")
        # The smallest version of the library, then every symbol it gives the
        # program; a symbol not listed counts by its version's own entry.
        versions=$(awk -v soname="$soname" '
            NR == FNR { if ($1 == "entry") { version[$2] = $3; alternative[$2] = $4
                            if (smallest == "" ) smallest = $3; all[++n] = $3 }
                        next }
            { symbol = $1; node = substr(symbol, index(symbol, "@") + 1)
              if (symbol in version) key = symbol
              else if (node != "Base" && (node "@" node) in version) key = node "@" node
              else if (node == "Base") next
              else { print "missing", symbol; next }
              if (alternative[key] != "" && alternative[key] != "0") { print "alternative", symbol; next }
              print "version", version[key] }
            END { for (i = 1; i <= n; i++) print "any", all[i] }' <(printf '%s\n' "$section") <(printf '%s\n' "$wanted"))
        if grep -q '^missing ' <<<"$versions"; then
            refuse "uses $(grep -m1 '^missing ' <<<"$versions" | cut -d' ' -f2) of $soname, which the symbols file of $package does not list"
        fi
        if grep -q '^alternative ' <<<"$versions"; then
            refuse "uses $(grep -m1 '^alternative ' <<<"$versions" | cut -d' ' -f2) of $soname, which $package ties to an alternative dependency"
        fi
        mapfile -t all_versions < <(sed -n 's/^any //p' <<<"$versions" | sort -u)
        mapfile -t used_versions < <(sed -n 's/^version //p' <<<"$versions" | sort -u)
        [ ${#all_versions[@]} -gt 0 ] || refuse "the symbols file of $package lists nothing for $soname"
        smallest=${all_versions[0]}
        for version in "${all_versions[@]}"; do
            if dpkg --compare-versions "$version" lt "$smallest"; then smallest=$version; fi
        done
        minimum=$(newest "$smallest" "${used_versions[@]}")
        term=${template//#MINVER#/(>= $minimum)}
    else
        # No symbols file: the shlibs line of the library, by its name and
        # version (libfoo.so.1 is "libfoo 1", libfoo-1.2.so "libfoo 1.2").
        shlibs=$(dpkg-query --control-path "$package" shlibs 2>/dev/null)
        [ -n "$shlibs" ] && [ -r "$shlibs" ] || refuse "needs $soname, whose package $package has neither a symbols nor a shlibs file"
        if [[ $soname =~ ^(.*)\.so\.(.*)$ ]]; then
            name=${BASH_REMATCH[1]} version=${BASH_REMATCH[2]}
        elif [[ $soname =~ ^(.*)-([0-9.]+)\.so$ ]]; then
            name=${BASH_REMATCH[1]} version=${BASH_REMATCH[2]}
        else
            refuse "needs $soname, a name that no shlibs line can match"
        fi
        term=$(awk -v name="$name" -v version="$version" '
            $1 !~ /:$/ && $1 == name && $2 == version { $1 = ""; $2 = ""; sub(/^ +/, ""); print; exit }' "$shlibs")
        [ -n "$term" ] || refuse "needs $soname, which the shlibs file of $package does not name"
    fi
    terms+=("$term")
done

# One term per package, at the newest version any library asked for; terms
# of another form (alternatives, other relations) as they stand.
declare -A at_least=()
others=()
for term in "${terms[@]}"; do
    IFS=',' read -ra parts <<<"$term"
    for part in "${parts[@]}"; do
        part=$(sed 's/^ *//; s/ *$//' <<<"$part")
        if [[ $part =~ ^([a-z0-9][a-z0-9.+-]*)\ \(\>=\ ([^\)]+)\)$ ]]; then
            name=${BASH_REMATCH[1]} version=${BASH_REMATCH[2]}
            at_least[$name]=$(newest "${at_least[$name]:-$version}" "$version")
        elif [[ $part =~ ^[a-z0-9][a-z0-9.+-]*$ ]]; then
            [ -n "${at_least[$part]+set}" ] || at_least[$part]=
        else
            others+=("$part")
        fi
    done
done
{
    for name in "${!at_least[@]}"; do
        if [ -n "${at_least[$name]}" ]; then echo "$name (>= ${at_least[$name]})"; else echo "$name"; fi
    done
    printf '%s\n' "${others[@]}"
} | grep . | LC_ALL=C sort -u | paste -sd, - | sed 's/,/, /g'
