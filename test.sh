#!/usr/bin/env bash
# Sets up, builds and runs every test through CTest (offscreen windows, no sound card).
set -euo pipefail
# The tests build with warnings as errors, and the MIDI tests want a JACK server.
export CBX_WERROR=ON CBX_TESTING=1
source "$(dirname "${BASH_SOURCE[0]}")/scripts/setup.sh"
cd "$CBX_BUILD"
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"
chmod 700 "$XDG_RUNTIME_DIR"
ctest --output-on-failure --parallel "${CBX_JOBS:-$(nproc)}" "$@"
