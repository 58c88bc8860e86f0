#!/usr/bin/env bash
# Sets up, builds and starts the program from its application folder.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/scripts/setup.sh"
cd "$CBX_BUILD/cantobox"
exec ./cantobox "$@"
