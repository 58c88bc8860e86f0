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
#   scripts/includes.sh docs           the README's table of rooms and CONTRIBUTING's order
#                                      name the rooms of ROOMS, in its order
set -euo pipefail
mode=${1:-check}
self="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/$(basename "${BASH_SOURCE[0]}")"
root=${2:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
cd "$root"

ROOMS=(common zzt zzt/music platform editor files tools record convert playback roll game midiin app preview)
# Folders that hold no room: tests, benchmarks, fuzz targets and the data generators
# include what they exercise.
NOT_ROOMS=(tests bench fuzz data cmake scripts debian)
# Known edges against the order, each "file included-file", to be taken out when mended: an
# entry whose include is gone fails the check, so none outlives its edge.
ALLOWED=()
# The self-test adds edges of its planted files here (newline-separated).
if [[ -n ${CBX_INCLUDES_EXTRA_ALLOWED:-} ]]; then
    while IFS= read -r edge; do [[ -n $edge ]] && ALLOWED+=("$edge"); done <<<"$CBX_INCLUDES_EXTRA_ALLOWED"
fi

if [[ $mode == docs ]]; then
    # The first column of the README's table under "## Layout of the sources".
    mapfile -t named < <(awk '/^## Layout of the sources/ { on = 1; next } /^## / { on = 0 }
                              on && /^\| `/ { split($0, cell, "|"); print cell[2] }' README.md |
                         grep -oE '`[^`]+/`' | tr -d '`' | sed 's:/$::')
    listed=()
    for name in "${named[@]}"; do
        if [[ " ${ROOMS[*]} " == *" $name "* ]]; then
            listed+=("$name")
        elif [[ " ${NOT_ROOMS[*]} " != *" $name "* ]]; then
            echo "README.md's table of rooms names $name/, which is neither in ROOMS nor NOT_ROOMS of scripts/includes.sh"
            exit 1
        fi
    done
    if [[ "${listed[*]}" != "${ROOMS[*]}" ]]; then
        echo "README.md's table of rooms names: ${listed[*]}"
        echo "the rooms, lowest first, are:     ${ROOMS[*]}"
        exit 1
    fi
    order=$(printf '%s  ' "${ROOMS[@]}")
    grep -qxF "    ${order%  }" CONTRIBUTING.md ||
        { echo "CONTRIBUTING.md does not list the rooms' order as: ${order%  }"; exit 1; }
    echo "README.md and CONTRIBUTING.md name the ${#ROOMS[@]} rooms in their order"
    exit 0
fi

if [[ $mode == selftest ]]; then
    "$self" check >/dev/null || { echo "the tree itself fails the check: run scripts/includes.sh check"; exit 1; }
    copy=$(mktemp -d)
    trap 'rm -rf "$copy"' EXIT
    for room in "${ROOMS[@]}"; do
        [[ -d $room && $room != */* ]] && cp -r "$room" "$copy/"
    done
    # Build folders (CMake's, dh's obj-*) are no rooms, whatever they hold.
    mkdir -p "$copy/obj-x86_64-linux-gnu/gen" "$copy/build-other"
    echo '#include "app/ui/mainwindow.h"' >"$copy/obj-x86_64-linux-gnu/gen/moc_x.cpp"
    cp "$copy/obj-x86_64-linux-gnu/gen/moc_x.cpp" "$copy/build-other/"
    # Against the layers.
    printf '%s\n' '#include "editor/ui/keyboard.h"' '#include <QString>' >"$copy/zzt/planted.cpp"
    # Against the order: up one room, up from the core's music, up from the floor.
    echo '#include "files/songfile.h"' >>"$copy/editor/editor.cpp"
    echo '#include "editor/editor.h"' >"$copy/zzt/music/planted.cpp"
    echo '#include "zzt/world.h"' >"$copy/common/planted.h"
    echo '#include "convert/conversion.h"' >"$copy/files/planted.h"
    # An allowed edge holds; one whose include is gone fails.
    echo '#include "tools/ripper.h"' >"$copy/files/allowed.cpp"
    if out=$(CBX_INCLUDES_EXTRA_ALLOWED=$'files/allowed.cpp tools/ripper.h\nfiles/gone.cpp tools/ripper.h' \
             "$self" check "$copy"); then
        echo "check passed a tree with includes against the layers and the rooms' order"
        exit 1
    fi
    for want in 'zzt/planted.cpp (core) includes editor/ui/keyboard.h (windows)' \
                'zzt/planted.cpp (core) includes <QString>' \
                'editor/editor.cpp includes files/songfile.h: files/ comes after editor/' \
                'zzt/music/planted.cpp includes editor/editor.h: editor/ comes after zzt/music/' \
                'common/planted.h includes zzt/world.h: zzt/ comes after common/' \
                'files/planted.h includes convert/conversion.h: convert/ comes after files/' \
                'allowed "files/gone.cpp tools/ripper.h" is no longer in the sources: take it out of ALLOWED' \
                '7 include(s) against'; do
        grep -qF "$want" <<<"$out" || { echo "check missed: $want"; echo "$out"; exit 1; }
    done
    ! grep -qE 'obj-|build-other|files/allowed.cpp' <<<"$out" || { echo "check refused what it should pass:"; echo "$out"; exit 1; }
    echo "check refuses includes against the layers and the rooms' order, and stale exceptions"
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
    [[ -n ${rank[$dir]+x} || $dir == build* || $dir == obj-* || -f $dir/CMakeCache.txt ]] && continue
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

for edge in "${ALLOWED[@]}"; do
    file=${edge%% *} target=${edge#* }
    if ! [[ -f $file ]] ||
       ! grep -qE "^[[:space:]]*#[[:space:]]*include[[:space:]]*\"${target//./\\.}\"" "$file"; then
        fail "allowed \"$edge\" is no longer in the sources: take it out of ALLOWED in scripts/includes.sh"
    fi
done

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
