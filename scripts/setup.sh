#!/usr/bin/env bash
# Installs what is missing (Debian packages), then configures and builds into build/.
# Sourced by run.sh and test.sh; safe to run again: it skips what is already done.
set -euo pipefail

CBX_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
CBX_BUILD="${CBX_BUILD:-$CBX_ROOT/build}"

# CBX_SIMULATE=DIR: a copy of /var/lib/dpkg stands for the machine; the plan is shown
# (apt-get -s), nothing is installed or built (scripts/setup-simulate.sh).
admin=()
if [ -n "${CBX_SIMULATE:-}" ]; then admin=(--admindir="$CBX_SIMULATE"); fi
installed() {
  dpkg-query "${admin[@]}" -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}

# What the build and its tests need is debian/control's Build-Depends, one group of
# alternatives a line; a "<!nocheck>" one serves the tests only (test.sh sets CBX_TESTING).
build_depends() {
  awk '/^Build-Depends:/ { on = 1; sub(/^Build-Depends:/, ""); print; next }
       on && /^[ \t]/ { print; next } { on = 0 }' "$CBX_ROOT/debian/control" |
    tr ',' '\n' | sed -E 's/^[[:space:]]+|[[:space:]]+$//g' | grep -v '^$'
}
# JACK comes in two flavours that exclude each other, and asking for the other one's
# packages would remove the user's: of a group, one installed is enough; else JACK 1's
# (libjack-dev, jackd1) where JACK 1 is installed, else the first.
jack1=""
if installed libjack0 || installed jackd1; then jack1=1; fi
packages=()
while IFS= read -r group; do
  if [[ $group == *'<!nocheck>'* ]] && [ -z "${CBX_TESTING:-}" ]; then continue; fi
  group=$(sed -E 's/<[^>]*>|\([^)]*\)|\[[^]]*\]//g; s/debhelper-compat/debhelper/g' <<<"$group")
  read -ra alternatives <<<"${group//|/ }"
  chosen=""
  for a in "${alternatives[@]}"; do
    if installed "$a"; then chosen=$a; break; fi
  done
  if [ -z "$chosen" ]; then
    chosen=${alternatives[0]}
    for a in "${alternatives[@]}"; do
      if [ -n "$jack1" ] && [[ $a == libjack-dev || $a == jackd1 ]]; then chosen=$a; fi
    done
  fi
  packages+=("$chosen")
done < <(build_depends)
((${#packages[@]})) || { echo "no Build-Depends in $CBX_ROOT/debian/control" >&2; exit 1; }
# Beside them the compiler and dpkg's tools, which every Debian build has, and what a
# developer uses by hand: sanitizers and fuzzing (clang), formatting, git, the shell's way
# of opening documents, and a virtual desktop to try the windows in.
packages+=(g++ dpkg-dev binutils
           clang libclang-rt-14-dev clang-format git xdg-utils
           xvfb xauth xdotool imagemagick x11-utils)

missing=()
for p in "${packages[@]}"; do
  if ! installed "$p"; then missing+=("$p"); fi
done
if [ -n "${CBX_SIMULATE:-}" ]; then
  echo "Would install: ${missing[*]:-nothing}"
  if ((${#missing[@]})); then
    apt-get -s -o Dir::State::status="$CBX_SIMULATE/status" install --no-install-recommends "${missing[@]}"
  fi
  return 0 2>/dev/null || exit 0
fi
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  $sudo apt-get update
  # --no-remove: apt stops rather than take a package away.
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends --no-remove "${missing[@]}"
fi

# CBX_PACKAGES_ONLY=1: the packages and nothing more (scripts/fuzz.sh builds on its own).
if [ -n "${CBX_PACKAGES_ONLY:-}" ]; then return 0 2>/dev/null || exit 0; fi

# CBX_WERROR=ON (test.sh sets it) builds with warnings as errors; unset, an existing build
# keeps what it was configured with. CBX_CONFIGURE adds options for a new build folder
# (scripts/sanitize.sh).
configure=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
if [ -n "${CBX_CONFIGURE:-}" ]; then read -ra extra <<<"$CBX_CONFIGURE"; configure+=("${extra[@]}"); fi
if [ -n "${CBX_WERROR:-}" ]; then configure+=("-DCBX_WERROR=$CBX_WERROR"); fi
if [ ! -f "$CBX_BUILD/build.ninja" ]; then
  cmake -S "$CBX_ROOT" -B "$CBX_BUILD" -G Ninja "${configure[@]}"
elif [ -n "${CBX_WERROR:-}" ] &&
     ! grep -qx "CBX_WERROR:BOOL=$CBX_WERROR" "$CBX_BUILD/CMakeCache.txt" 2>/dev/null; then
  cmake "$CBX_BUILD" "-DCBX_WERROR=$CBX_WERROR"
fi
# CBX_JOBS limits the build jobs (several builds sharing one machine).
cmake --build "$CBX_BUILD" --parallel "${CBX_JOBS:-$(nproc)}"
