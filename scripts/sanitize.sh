#!/usr/bin/env bash
# Builds the whole project with AddressSanitizer and UndefinedBehaviorSanitizer into
# build-sanitize/ (CBX_BUILD to change) and runs every test there. Any report fails the run.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export CBX_BUILD="${CBX_BUILD:-$root/build-sanitize}"
export CBX_CONFIGURE="-DCBX_SANITIZE=ON"
export CBX_WERROR=ON CBX_TESTING=1
source "$root/scripts/setup.sh"
cd "$CBX_BUILD"
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"
chmod 700 "$XDG_RUNTIME_DIR"
# Leaks inside the system's own libraries (fonts, X, the sound drivers) are theirs.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/scripts/lsan.supp:print_suppressions=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
ctest --output-on-failure --parallel "${CBX_JOBS:-$(nproc)}" "$@"
