#!/usr/bin/env bash
# Shows what the set-up (scripts/setup.sh) would install on three machines, without
# touching this one: one with JACK 2, one with JACK 1, one without JACK, each made from a
# copy of this machine's package state, none with the development files yet. It fails when a
# plan removes a package (a "Remv" line of apt-get -s).
#   scripts/setup-simulate.sh
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# A copy of the package state without the named packages, plus the stanzas in $work/add.
make_state() {
  local name="$1"; shift
  mkdir -p "$work/$name"
  cp -r /var/lib/dpkg/. "$work/$name/"
  python3 - "$work/$name/status" "$work/add" "$@" <<'PY'
import sys
status, add, drop = sys.argv[1], sys.argv[2], set(sys.argv[3:])
stanzas = open(status).read().strip().split("\n\n")
def package(stanza):
    for line in stanza.splitlines():
        if line.startswith("Package: "): return line[9:].strip()
kept = [s for s in stanzas if package(s) not in drop]
try: kept += [s for s in open(add).read().strip().split("\n\n") if s.strip()]
except FileNotFoundError: pass
open(status, "w").write("\n\n".join(kept) + "\n")
PY
  rm -f "$work/add"
}

# Installed stanzas of packages from the package lists.
installed_stanza() {
  for p in "$@"; do
    # Without the fields of the archive, which a status file refuses.
    apt-cache show --no-all-versions "$p" | sed '/^Package:/a Status: install ok installed' |
      grep -v -E '^(Filename|Size|MD5sum|SHA1|SHA256|SHA512|Description-md5|Tag|Section|Priority):'
    echo
  done >"$work/add"
}

dev=(libjack-jackd2-dev libjack-dev librtmidi-dev librtaudio-dev)
jack2=(jackd2 libjack-jackd2-0)
# What needs JACK's library on this machine kind (taken out with it where there is no JACK).
needs_jack=(librtmidi6 python3-rtmidi librtaudio6 libfluidsynth3 fluidsynth libavdevice59 ffmpeg)

make_state jack2 "${dev[@]}"
installed_stanza jackd1 libjack0
make_state jack1 "${dev[@]}" "${jack2[@]}"
make_state nojack "${dev[@]}" "${jack2[@]}" "${needs_jack[@]}"

failed=0
for state in jack2 jack1 nojack; do
  for how in run test; do
    echo "== a machine with ${state}, ./${how}.sh"
    testing=""
    if [ "$how" = test ]; then testing=1; fi
    plan="$(CBX_SIMULATE="$work/$state" CBX_TESTING="$testing" bash "$root/scripts/setup.sh" 2>&1)"
    echo "$plan" | grep -E '^(Would install|Inst|Remv|E:)' || true
    if echo "$plan" | grep -q -E '^(Remv|E:)'; then failed=1; fi
  done
done
exit "$failed"
