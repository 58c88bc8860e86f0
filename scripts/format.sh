#!/usr/bin/env bash
# The house style (.clang-format) over every C++ source of the repository.
#   scripts/format.sh          formats them in place
#   scripts/format.sh check    fails, naming the places, when one is not formatted
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h' | grep -v '^tests/fixtures/')
if [[ ${1:-} == check ]]; then
  clang-format --dry-run --Werror "${files[@]}"
else
  clang-format -i "${files[@]}"
fi
