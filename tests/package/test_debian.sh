#!/usr/bin/env bash
# What debian/ must say of the tree, checked without building: every file of other origin
# in tests/fixtures/ has a copyright stanza of its own, the changelog is at the project's
# version and has an entry for every version NEWS.md names, and every lintian override
# says why.
#   test_debian.sh SOURCE_DIR VERSION
set -euo pipefail
source=$1 version=$2
cd "$source"
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# The patterns of each Files: stanza but the catch-all, one a line.
patterns=$(awk '/^Files:/ { on = 1; sub(/^Files:/, "") } on && /^(Copyright|License|Comment):/ { on = 0 }
                on { n = split($0, w, /[ \t]+/); for (i = 1; i <= n; i++) if (w[i] != "" && w[i] != "*") print w[i] }' debian/copyright)
# Any other file put into tests/fixtures/ would be of other origin; the fuzz inputs and the
# README are ours.
while IFS= read -r file; do
  covered=""
  while IFS= read -r pattern; do
    # shellcheck disable=SC2053 # the pattern is a glob on purpose, as DEP-5 reads it
    [[ $file == $pattern ]] && covered=1 && break
  done <<<"$patterns"
  [ -n "$covered" ] || fail "debian/copyright has no stanza for $file, which is not ours"
done < <(find tests/fixtures -type f | grep -vE '^tests/fixtures/(README|fuzz/)' | sort)
# And no stanza names a file that is gone.
while IFS= read -r pattern; do
  [ -n "$pattern" ] || continue
  compgen -G "$pattern" >/dev/null || fail "debian/copyright names $pattern, which is not in the tree"
done <<<"$patterns"

top=$(dpkg-parsechangelog -l debian/changelog -S Version)
[ "${top%-*}" = "$version" ] || fail "debian/changelog's latest entry is $top, the project is at $version"
logged=$(dpkg-parsechangelog -l debian/changelog --all -S Version | sed 's/-[^-]*$//' | sort -u)
for v in $(sed -n 's/^## \([0-9][0-9.]*\).*/\1/p' NEWS.md); do
  grep -qxF "$v" <<<"$logged" || fail "NEWS.md names version $v, debian/changelog has no entry for it"
done

for overrides in debian/*lintian-overrides debian/source/lintian-overrides; do
  [ -f "$overrides" ] || continue
  awk -v f="$overrides" '/^[^#[:space:]]/ && prev !~ /^#/ { print f ": the override \"" $0 "\" says not why"; bad = 1 }
                         { prev = $0 } END { exit bad }' "$overrides" >&2 || failures=$((failures + 1))
done

((failures == 0)) || exit 1
echo "debian/ names every file of other origin, the version $version and a reason for each override"
