#!/usr/bin/env bash
# The include graph of the sources, read from the paths alone. A file's room is the folder
# it lies in, less a trailing ui/ (zzt/music/ is a room of its own); its layer is in the
# path too:
#   .../ui/...        windows: the Qt side
#   platform/sdl*     sound: SDL
#   .../main.cpp      a program's own file: it may include anything
#   anything else     core: standard C++ only
# A file outside ui/ never includes a ui/ file or Qt; only the sound, the windows and the
# programs include SDL. The rooms stand in the order of ROOMS below, lowest first: a file
# includes only its own room and the rooms before it.
#
#   scripts/includes.sh graph [ROOT]   prints each room and the rooms it includes
#   scripts/includes.sh check [ROOT]   fails on an include against the layers or the order
#   scripts/includes.sh selftest       check fails on a copy of the tree with such includes
set -euo pipefail
mode=${1:-check}
self="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/$(basename "${BASH_SOURCE[0]}")"
root=${2:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
cd "$root"

ROOMS=(common zzt zzt/music platform editor files tools record convert playback roll game midiin app preview)
# Folders that hold no room: tests, benchmarks, fuzz targets and the data generators
# include what they exercise.
NOT_ROOMS=(tests bench fuzz data cmake scripts)
# Known edges against the order, each "file included-file", to be taken out when mended.
ALLOWED=()

if [[ $mode == selftest ]]; then
    copy=$(mktemp -d)
    trap 'rm -rf "$copy"' EXIT
    for room in "${ROOMS[@]}"; do
        [[ -d $room && $room != */* ]] && cp -r "$room" "$copy/"
    done
    printf '%s\n' '#include "editor/ui/keyboard.h"' '#include <QString>' >"$copy/zzt/planted.cpp"
    printf '%s\n' '#include "convert/conversion.h"' >"$copy/files/planted.h"
    if out=$("$self" check "$copy"); then
        echo "check passed a tree with a core file including ui/ and Qt, and files/ including convert/"
        exit 1
    fi
    for want in 'zzt/planted.cpp (core) includes editor/ui/keyboard.h (windows)' \
                'zzt/planted.cpp (core) includes <QString>' \
                'files/planted.h includes convert/conversion.h: convert/ comes after files/' \
                '3 include(s) against'; do
        grep -qF "$want" <<<"$out" || { echo "check missed: $want"; echo "$out"; exit 1; }
    done
    echo "check catches a ui/ file and Qt included by the core, and an include against the rooms' order"
    exit 0
fi

declare -A rank
for i in "${!ROOMS[@]}"; do rank[${ROOMS[$i]}]=$i; done
declare -A allowed
for edge in "${ALLOWED[@]}"; do allowed[$edge]=1; done

# The room of a path ("" when it lies in no room) and its layer.
room_of() {
    local dir=${1%/*}
    dir=${dir%/ui}; dir=${dir%%/ui/*}
    [[ $1 == */* ]] || dir=""
    while [[ -n $dir && -z ${rank[$dir]+x} ]]; do
        [[ $dir == */* ]] && dir=${dir%/*} || dir=""
    done
    echo "$dir"
}
layer_of() {
    case $1 in
        */main.cpp) echo program ;;
        ui/* | */ui/*) echo windows ;;
        platform/sdl*) echo sound ;;
        *) echo core ;;
    esac
}

failures=0
fail() { echo "$1"; failures=$((failures + 1)); }

for dir in */; do
    dir=${dir%/}
    [[ -n ${rank[$dir]+x} || $dir == build* ]] && continue
    [[ " ${NOT_ROOMS[*]} " == *" $dir "* ]] && continue
    if [[ -n $(find "$dir" -name '*.h' -o -name '*.cpp' | head -1) ]]; then
        fail "$dir/ holds sources but is no room: add it to ROOMS in scripts/includes.sh, in its place"
    fi
done

edges=""
while IFS= read -r file; do
    file=${file#./}
    room=$(room_of "$file")
    layer=$(layer_of "$file")
    while IFS= read -r line; do
        if [[ $line =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"([^\"]+/[^\"]+)\" ]]; then
            target=${BASH_REMATCH[1]}
            troom=$(room_of "$target")
            [[ -n $troom ]] || continue
            tlayer=$(layer_of "$target")
            edges+="$room ($layer) -> $troom ($tlayer)"$'\n'
            [[ $layer == program ]] && continue
            if [[ $tlayer == windows && $layer != windows ]] ||
               [[ $tlayer == sound && $layer == core ]] || [[ $tlayer == program ]]; then
                fail "$file ($layer) includes $target ($tlayer)"
            elif ((rank[$troom] > rank[$room])) && [[ -z ${allowed["$file $target"]+x} ]]; then
                fail "$file includes $target: $troom/ comes after $room/"
            fi
        elif [[ $line =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\<((Q|SDL)[^>/]*)[\>/] ]]; then
            header=${BASH_REMATCH[1]}
            case $layer/$header in
                program/* | windows/*) ;;
                sound/SDL*) ;;
                *) fail "$file ($layer) includes <$header>" ;;
            esac
        fi
    done <"$file"
done < <(for room in "${ROOMS[@]}"; do
             [[ -d $room && $room != */* ]] && find "$room" \( -name '*.h' -o -name '*.cpp' \)
         done | sort)

if [[ $mode == graph ]]; then
    sort -u <<<"$edges" | awk -F' -> ' 'NF == 2 && $1 != $2 {
        if ($1 != last) { if (last != "") print ""; printf "%s ->", $1; last = $1 }
        printf " %s;", $2 } END { print "" }' | sed 's/;$//'
fi
if ((failures > 0)); then
    echo "$failures include(s) against the layers or the rooms' order"
    exit 1
fi
[[ $mode == graph ]] || echo "include graph: no file reaches up a layer or against the rooms' order"
