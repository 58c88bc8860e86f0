#!/usr/bin/env bash
# Builds the Debian package of Cantobox with CPack: scripts/package.sh [OUT_DIR]
# (default build/packages). Prints the package's path. The Maintainer is DEBFULLNAME and
# DEBEMAIL when set, else the login name at the machine's name. Its control fields, copyright,
# changelog and lintian overrides come from debian/, which dpkg-buildpackage builds from.
# CBX_PACKAGE_ONLY=1 packs the build folder CBX_BUILD as it is, without the set-up and the
# build (the package test).
set -euo pipefail
if [ -n "${CBX_PACKAGE_ONLY:-}" ]; then
  CBX_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
  CBX_BUILD="${CBX_BUILD:-$CBX_ROOT/build}"
else
  source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
fi
if [ -z "${DEBEMAIL:-}${EMAIL:-}" ]; then
  echo "warning: no maintainer named: set DEBFULLNAME and DEBEMAIL to your name and address;" \
       "the package names $(id -un)@$(hostname --fqdn 2>/dev/null || hostname) instead, which lintian" \
       "rejects when the machine's name is no mail domain" >&2
fi
out="${1:-$CBX_BUILD/packages}"
# Two runs give the same bytes: every date in the package is the last commit's.
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git -C "$CBX_ROOT" log -1 --format=%ct 2>/dev/null || stat -c %Y "$CBX_ROOT/NEWS.md")
  export SOURCE_DATE_EPOCH
fi
mkdir -p "$out"
# CPack gives the package's own members (debian-binary, the two archives) the umask's modes.
umask 022
cpack -G DEB --config "$CBX_BUILD/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 || {
  cat "$out/cpack.log" >&2
  exit 1
}
ls -t "$out"/cantobox_*.deb | head -n 1
