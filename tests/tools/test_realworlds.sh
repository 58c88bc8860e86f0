#!/usr/bin/env bash
# Real ZZT worlds, kept outside the source: each is listed by cantobox, dumped by the real
# zztff and ripped, and nothing may fail; music must turn up.
#   test_realworlds.sh FOLDER APP_DIR
set -euo pipefail
folder=$1 app=$2
tmp=$(mktemp -d "${TMPDIR:-/tmp}/cbx-realworlds.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
cantobox() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$app/cantobox" "$@"; }

mapfile -t worlds < <(find "$folder" -maxdepth 1 -type f -iname '*.zzt' | sort)
((${#worlds[@]} > 0)) || { echo "FAIL: $folder holds no .ZZT world" >&2; exit 1; }
music=0
for world in "${worlds[@]}"; do
  name=$(basename "$world")
  cantobox --list "$world" >"$tmp/list.txt" 2>"$tmp/list.err" || fail "$name: cantobox --list failed: $(cat "$tmp/list.err")"
  status=0
  "$app/zztff" "$world" "$tmp/dump.txt" 2>"$tmp/zztff.err" || status=$?
  [ "$status" = 0 ] || fail "$name: zztff ended with $status: $(cat "$tmp/zztff.err")"
  if grep -qi '#play' "$tmp/dump.txt" 2>/dev/null; then music=$((music + 1)); fi
  echo "$name: $(wc -l <"$tmp/list.txt") music programs"
done
cantobox --rip "$tmp/ripped" "${worlds[@]}" --as txt >"$tmp/rip.out" 2>"$tmp/rip.err" ||
  fail "the rip failed: $(cat "$tmp/rip.err")"
ripped=$(find "$tmp/ripped" -type f -name '*.txt' 2>/dev/null | wc -l)
((music > 0)) || fail "no dump holds a #play line"
((ripped > 0)) || fail "the rip found no music"
((failures == 0)) || exit 1
echo "${#worlds[@]} real worlds read, dumped and ripped: $ripped programs"
