#!/usr/bin/env bash
# Builds the Debian package of Cantobox with CPack: scripts/package.sh [OUT_DIR]
# (default build/packages). Prints the package's path.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
out="${1:-$CBX_BUILD/packages}"
mkdir -p "$out"
cpack -G DEB --config "$CBX_BUILD/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 || {
  cat "$out/cpack.log" >&2
  exit 1
}
ls -t "$out"/cantobox_*.deb | head -n 1
