#!/usr/bin/env bash
# Installs what is missing (Debian packages), then configures and builds into build/.
# Sourced by run.sh and test.sh; safe to run again: it skips what is already done.
set -euo pipefail

CBX_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
CBX_BUILD="${CBX_BUILD:-$CBX_ROOT/build}"

# What the build and its tests need is debian/control's Build-Depends (debhelper for the
# package test's dpkg-buildpackage); beside it the compiler and dpkg's tools, which every
# Debian build has, and what a developer uses by hand: sanitizers and fuzzing (clang),
# formatting, git, and a virtual desktop to try the windows in.
build_depends() {
  awk '/^Build-Depends:/ { on = 1; sub(/^Build-Depends:/, ""); print; next }
       on && /^[ \t]/ { print; next } { on = 0 }' "$CBX_ROOT/debian/control" |
    tr ',' '\n' | sed -E 's/\|.*//; s/[([<][^])>]*[])>]//g; s/^[[:space:]]+|[[:space:]]+$//g' |
    sed 's/^debhelper-compat$/debhelper/' | grep -v '^$'
}
mapfile -t packages < <(build_depends)
((${#packages[@]})) || { echo "no Build-Depends in $CBX_ROOT/debian/control" >&2; exit 1; }
packages+=(g++ dpkg-dev binutils
           clang libclang-rt-14-dev clang-format git xdg-utils
           xvfb xauth xdotool imagemagick x11-utils)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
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
