#!/usr/bin/env bash
# The include graph of the sources by room: a folder and the kind of library its files go
# into (core: standard C++ only; sound: SDL; windows: Qt; program: an executable's own
# files). The rooms come from the CMakeLists.txt files, the edges from the #include lines.
#
#   scripts/includes.sh graph [ROOT]   prints each room and the rooms it includes
#   scripts/includes.sh check [ROOT]   fails when a floor reaches up: a file outside app/
#                                      includes app/, or a core file includes Qt, SDL or a
#                                      file of the windows, the sound or a program
#   scripts/includes.sh selftest       check fails on a copy with two such includes
set -euo pipefail
mode=${1:-check}
self="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/$(basename "${BASH_SOURCE[0]}")"
root=${2:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
cd "$root"
folders=(common zzt zzt/music platform editor files tools tools/zztff convert playback roll roll/ui game app preview)

if [[ $mode == selftest ]]; then
    copy=$(mktemp -d)
    trap 'rm -rf "$copy"' EXIT
    for dir in "${folders[@]}"; do mkdir -p "$copy/$dir" && cp -r "$dir"/* "$copy/$dir/" 2>/dev/null || true; done
    echo '#include "app/ui/mainwindow.h"' >>"$copy/tools/ui/toolwindows.cpp"
    echo '#include <QString>' >>"$copy/editor/codelist.cpp"
    if out=$("$self" check "$copy"); then
        echo "check passed a tree whose tools/ include app/ and whose core includes Qt"
        exit 1
    fi
    grep -q 'tools/ui/toolwindows.cpp includes app/ui/mainwindow.h' <<<"$out" &&
        grep -q 'editor/codelist.cpp (core) includes <QString>' <<<"$out" ||
        { echo "check missed one:"; echo "$out"; exit 1; }
    echo "check catches an include of app/ from tools/ and a Qt include in the core"
    exit 0
fi

# "path kind" for every source file named in a folder's CMakeLists.txt.
rooms() {
    local dir
    for dir in "${folders[@]}"; do
        [[ -f $dir/CMakeLists.txt ]] || continue
        tr '\n' ' ' <"$dir/CMakeLists.txt" |
            grep -oE '(target_sources|add_library|add_executable)\([^)]*\)' |
            awk -v dir="$dir" '{
                gsub(/^[a-z_]+\(/, ""); gsub(/\)$/, "")
                target = $1; kind = "program"
                if (target == "cantobox_core") kind = "core"
                else if (target == "cantobox_sound") kind = "sound"
                else if (target == "cantobox_ui" || target == "cantobox_preview" || target == "cantobox_qtcodec" || target == "cantobox_rollview") kind = "windows"
                for (i = 2; i <= NF; i++)
                    if ($i ~ /\.(h|cpp)$/) print dir "/" $i, kind
            }'
    done
}

map=$(rooms)
kind_of() { awk -v f="$1" '$1 == f { print $2; exit }' <<<"$map"; }
room_of() { echo "${1%/*} ($2)"; }

failures=0
edges=""
while read -r file kind; do
    [[ -f $file ]] || { echo "listed but missing: $file"; failures=$((failures + 1)); continue; }
    while IFS= read -r line; do
        if [[ $line =~ ^#include\ *\"([^\"]+)\" ]]; then
            target=${BASH_REMATCH[1]}
            if [[ $target == app/* && $file != app/* ]]; then
                echo "$file includes $target: nothing below app/ may include app/"
                failures=$((failures + 1))
            fi
            tkind=$(kind_of "$target")
            [[ -n $tkind ]] || continue  # generated, or beside it and not listed in the build
            edges+="$(room_of "$file" "$kind") -> $(room_of "$target" "$tkind")"$'\n'
            if [[ $kind == core && $tkind != core ]]; then
                echo "$file (core) includes $target ($tkind)"
                failures=$((failures + 1))
            fi
        elif [[ $kind == core && $line =~ ^#include\ *\<(Q[A-Za-z]*|SDL[^>]*)[\>/] ]]; then
            echo "$file (core) includes <${BASH_REMATCH[1]}>"
            failures=$((failures + 1))
        fi
    done <"$file"
done <<<"$map"

if [[ $mode == graph ]]; then
    sort -u <<<"$edges" | awk -F' -> ' 'NF == 2 && $1 != $2 {
        if ($1 != last) { if (last != "") print ""; printf "%s ->", $1; last = $1 }
        printf " %s;", $2 } END { print "" }' | sed 's/;$//'
fi
if ((failures > 0)); then
    echo "$failures include(s) reach up a floor"
    exit 1
fi
[[ $mode == graph ]] || echo "include graph: every floor stands on the ones below"
