#!/usr/bin/env bash
# Installs what is missing (Debian packages), then configures and builds into build/.
# Sourced by run.sh and test.sh; safe to run again: it skips what is already done.
set -euo pipefail

CBX_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
CBX_BUILD="${CBX_BUILD:-$CBX_ROOT/build}"

packages=(cmake ninja-build g++ pkg-config libgtest-dev
          qt6-base-dev qt6-base-dev-tools libgl-dev fonts-dejavu-core
          libsdl2-dev libsmf-dev libsndfile1-dev libaubio-dev xdg-utils
          xvfb xauth xdotool imagemagick x11-utils
          librsvg2-bin desktop-file-utils appstream dpkg-dev file libxml2-utils man-db
          clang libclang-rt-14-dev clang-format lintian binutils
          libasound2-dev librtmidi-dev)

# CBX_SIMULATE=DIR: a copy of /var/lib/dpkg stands for the machine; the plan is shown
# (apt-get -s), nothing is installed or built (scripts/setup-simulate.sh).
admin=()
if [ -n "${CBX_SIMULATE:-}" ]; then admin=(--admindir="$CBX_SIMULATE"); fi
installed() {
  dpkg-query "${admin[@]}" -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}

# JACK comes in two flavours that exclude each other, and asking for the other one's
# packages would remove the user's: the development files of the JACK installed (JACK 2's
# where there is none), and a server only for the tests (test.sh) where none is installed.
if installed libjack0 || installed jackd1; then
  packages+=(libjack-dev)
  jack_server=jackd1
else
  packages+=(libjack-jackd2-dev)
  jack_server=jackd2
fi
if [ -n "${CBX_TESTING:-}" ] && ! installed jackd1 && ! installed jackd2; then packages+=("$jack_server"); fi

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
