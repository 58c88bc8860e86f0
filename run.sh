#!/usr/bin/env bash
# Sets up, builds and starts the program from its application folder.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/scripts/setup.sh"
cd "$CBX_BUILD/cantobox"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "Cantobox is built in $CBX_BUILD/cantobox, but there is no display to show it on." >&2
  echo "Start it from a desktop session, or under a virtual one: xvfb-run -a ./run.sh" >&2
  exit 1
fi
exec ./cantobox "$@"
