#!/usr/bin/env bash
# Builds the Debian package into a temporary folder, unpacks it into a temporary root and
# runs the installed programs from there; checks the desktop files with Debian's validators.
# Where debhelper is installed it also builds the source package debian/ with
# dpkg-buildpackage in a copy of the sources, every test included, checks it the same way
# and with lintian, and compares it with a build from another folder, umask and time zone.
#   test_package.sh BUILD_DIR VERSION WORLD SOURCE_DIR
set -euo pipefail
build=$1 version=$2 world=$3 source=$4
release=$(sed -n '1s/^cantobox ([^-]*-\([^)]*\)).*/\1/p' "$source/debian/changelog")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# Who builds it, as a packager names themselves (the default, login@machine, is checked
# on its own below: a machine's name need not be a mail domain lintian takes).
export DEBFULLNAME="Cantobox package test" DEBEMAIL="package-test@cantobox.invalid"
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git -C "$source" log -1 --format=%ct 2>/dev/null || echo 1766275200)}
make_package() {
  CBX_PACKAGE_ONLY=1 CBX_BUILD="$build" "$source/scripts/package.sh" "$1" 2>"$tmp/package.err" >"$tmp/package.out" ||
    { cat "$tmp/package.err" >&2; fail "scripts/package.sh could not build the package"; }
  local debs=("$1"/cantobox_*.deb)
  [ -f "${debs[0]}" ] || fail "no package in $1"
  [ "$(cat "$tmp/package.out")" = "${debs[0]}" ] || fail "scripts/package.sh printed $(cat "$tmp/package.out"), not ${debs[0]}"
  echo "${debs[0]}"
}
deb=$(make_package "$tmp/out")
# Reproducible: a second run gives the same bytes.
cmp -s "$deb" "$(make_package "$tmp/again")" || fail "two runs of cpack gave different packages"

# Debian's own checks: no error and no warning.
lintian --tag-display-limit 0 --fail-on error,warning "$deb" >"$tmp/lintian.log" 2>&1 ||
  { cat "$tmp/lintian.log" >&2; fail "lintian found errors or warnings"; }
[ "$(dpkg-deb -f "$deb" Maintainer)" = "$DEBFULLNAME <$DEBEMAIL>" ] ||
  fail "Maintainer is not DEBFULLNAME <DEBEMAIL>: $(dpkg-deb -f "$deb" Maintainer)"
# Unset, the Maintainer is the login name at the machine's name, never a made-up address.
printf 'include("%s/cmake/maintainer.cmake")\ncbx_maintainer(who)\nmessage("${who}")\n' "$source" >"$tmp/who.cmake"
default=$(env -u DEBFULLNAME -u DEBEMAIL -u NAME -u EMAIL cmake -P "$tmp/who.cmake" 2>&1)
[[ $default == *"<$(id -un)@"*">" ]] || fail "the default Maintainer is not login@machine: $default"
# And scripts/package.sh warns of it.
(unset DEBFULLNAME DEBEMAIL NAME EMAIL; make_package "$tmp/nobody" >/dev/null)
grep -q "^warning: no maintainer named" "$tmp/package.err" || fail "scripts/package.sh does not warn when no maintainer is named"
(make_package "$tmp/named" >/dev/null)
[ ! -s "$tmp/package.err" ] || fail "scripts/package.sh warns with a maintainer named: $(cat "$tmp/package.err")"

# Under another umask and time zone the same bytes again: the modes are set at install.
(umask 077; TZ=Pacific/Kiritimati make_package "$tmp/umask" >"$tmp/umask.path")
cmp -s "$deb" "$(cat "$tmp/umask.path")" || fail "cpack under umask 077 and another time zone gave another package"
# The control fields are debian/control's: the binary stanza's, else the source's.
control_field() {
  awk -v f="$1" 'BEGIN { RS = ""; FS = "\n" } { for (i = 1; i <= NF; i++) {
                   if ($i ~ "^" f ":") { v = $i; sub("^" f ": *", "", v); grab = 1; continue }
                   if (grab && $i ~ /^ /) { v = v " " $i; continue } grab = 0 }
                   if (v != "") { last = v; v = "" } } END { print last }' "$source/debian/control" |
    tr -s ' ' | sed -E 's/\$\{[^}]*\},?//g; s/ *, */, /g; s/^[ ,]+|[ ,]+$//g'
}
for field in Section Priority Recommends Suggests; do
  [ "$(dpkg-deb -f "$deb" "$field")" = "$(control_field "$field")" ] ||
    fail "the package's $field is '$(dpkg-deb -f "$deb" "$field")', debian/control's '$(control_field "$field")'"
done
diff <(dpkg-deb -f "$deb" Description) \
     <(awk '/^Description:/ { on = 1; sub(/^Description: /, ""); print; next } on && /^ / { print; next } { on = 0 }' \
           "$source/debian/control") >"$tmp/description.diff" ||
  { cat "$tmp/description.diff" >&2; fail "the package's Description is not debian/control's"; }
[[ $(dpkg-deb -f "$deb" Depends) == *"$(control_field Depends)"* ]] ||
  fail "the package's Depends '$(dpkg-deb -f "$deb" Depends)' lacks debian/control's '$(control_field Depends)'"

# What a package holds and does, whichever way it was made: check_package NAME DEB SOURCE
check_package() {
  local deb=$2 src=$3
  # The package's control data: dependencies found by dpkg-shlibdeps.
  depends=$(dpkg-deb -f "$deb" Depends)
  for lib in libqt6widgets6 libsdl2 libstdc++6 qt6-qpa-plugins; do
    [[ $depends == *"$lib"* ]] || fail "Depends lacks $lib: $depends"
  done
  [ "$(dpkg-deb -f "$deb" Version)" = "$version-$release" ] || fail "package version is not $version-$release"
  [ -z "$(dpkg-deb -f "$deb" Homepage)" ] || fail "the package names a homepage: there is none"

  root="$tmp/root-$1" w="$tmp/work-$1"
  mkdir -p "$w"
  rm -rf "$root"
  dpkg-deb -x "$deb" "$root"
  share="$root/usr/share"
  for f in usr/bin/cantobox usr/bin/cantobox-preview usr/bin/zztff \
           usr/share/cantobox/cbx.dat usr/share/cantobox/sound/do1.wav usr/share/cantobox/sound/si5.wav \
           usr/share/cantobox/help/help.html usr/share/cantobox/help/title.jpg \
           usr/share/cantobox/readme.txt usr/share/cantobox/preview.txt usr/share/cantobox/play.txt \
           usr/share/cantobox/ripper/zztff.sh \
           usr/share/applications/cantobox.desktop usr/share/mime/packages/cantobox.xml \
           usr/share/metainfo/cantobox.metainfo.xml usr/share/icons/hicolor/scalable/apps/cantobox.svg \
           usr/share/man/man1/cantobox.1.gz usr/share/man/man1/cantobox-preview.1.gz \
           usr/share/man/man1/zztff.1.gz; do
    [ -f "$root/$f" ] || fail "the package lacks /$f"
  done
  for size in 16 22 24 32 48 64 128 256; do
    png="$share/icons/hicolor/${size}x${size}/apps/cantobox.png"
    [ -f "$png" ] || fail "no ${size} px icon"
    [[ $(file -b "$png") == *"PNG image data, $size x $size"* ]] || fail "$png is not $size px: $(file -b "$png")"
  done
  ls "$share"/cantobox/skins/back/* >/dev/null 2>&1 || fail "no background pictures"
  # Nothing of a user's: no preferences, preview file or ripped music.
  for f in cantobox.cfg preview.tmp ripped; do
    [ ! -e "$share/cantobox/$f" ] || fail "the package holds /usr/share/cantobox/$f"
  done

  # The programs are stripped: no debugging data, no paths of the machine that built them, no
  # compilers' .comment. They are hardened as Debian's build flags make programs, and use the
  # system's C++ library (its security updates reach them).
  for program in cantobox cantobox-preview zztff; do
    bin="$root/usr/bin/$program"
    [[ $(file -b "$bin") == *", stripped"* ]] || fail "/usr/bin/$program is not stripped"
    ! grep -qaF "$src/" "$bin" || fail "/usr/bin/$program holds the build's path $src"
    ! readelf -SW "$bin" | grep -q '\.comment' || fail "/usr/bin/$program keeps a .comment section"
    readelf -hW "$bin" | grep -q 'Type: *DYN' || fail "/usr/bin/$program is not position-independent"
    readelf -lW "$bin" | grep -q GNU_RELRO || fail "/usr/bin/$program has no RELRO"
    readelf -dW "$bin" | grep -qE 'BIND_NOW|FLAGS_1.*NOW' || fail "/usr/bin/$program is not bound at start"
    readelf -dW "$bin" | grep -q 'NEEDED.*libstdc++' || fail "/usr/bin/$program does not link libstdc++"
    syms=$(readelf -sW --dyn-syms "$bin")
    grep -q '__stack_chk_fail' <<<"$syms" || fail "/usr/bin/$program has no stack protector"
    grep -qE '__[a-z0-9_]+_chk@' <<<"$syms" || fail "/usr/bin/$program has no fortified calls"
  done
  [ -f "$share/doc/cantobox/copyright" ] && [ -f "$share/doc/cantobox/changelog.gz" ] &&
    [ -f "$share/doc/cantobox/changelog.Debian.gz" ] || fail "the package lacks its copyright or changelogs"
  [ -x "$share/cantobox/ripper/zztff.sh" ] || fail "ripper/zztff.sh is not executable"

  # A shipped program holds no placeholder addresses.
  if grep -rlaE 'example\.(com|org|net)' "$root" >"$w/placeholders"; then
    fail "placeholder addresses in: $(cat "$w/placeholders")"
  fi
  [ -f "$share/cantobox/credits.txt" ] || fail "the package lacks the credits the About window opens"

  # The installed programs run from the unpacked root.
  for program in cantobox cantobox-preview zztff; do
    out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/usr/bin/$program" --version) ||
      fail "$program --version failed"
    [ "$out" = "$program $version" ] || fail "$program --version printed '$out'"
  done
  cp "$world" "$w/world.zzt"
  status=0
  "$root/usr/bin/zztff" "$w/world.zzt" "$w/world.txt" 2>"$w/zztff.err" || status=$?
  [ "$status" -eq 0 ] || { cat "$w/zztff.err" >&2; fail "the installed zztff exited with $status"; }
  grep -q '^board header' "$w/world.txt" || fail "the installed zztff's dump has no board"
  grep -qi '#play' "$w/world.txt" || fail "the installed zztff's dump has no music"
  # The ripper's chain in an installed copy: the shipped start script, run in a private
  # folder, is told which dumper to run.
  mkdir "$w/run"
  cp "$world" "$w/run/temp.zzt"
  (cd "$w/run" && sh "$share/cantobox/ripper/zztff.sh" "$root/usr/bin/zztff" 2>/dev/null) ||
    fail "the installed zztff.sh failed"
  cmp -s "$w/run/temp.txt" "$w/world.txt" || fail "the installed zztff.sh gave another dump"
  "$root/usr/bin/cantobox-preview" 2>/dev/null && fail "cantobox-preview without a file should fail" || true
  "$root/usr/bin/cantobox-preview" --help | grep -q '^usage: cantobox-preview ' ||
    fail "cantobox-preview --help does not name itself as installed"

  desktop-file-validate "$share/applications/cantobox.desktop" || fail "desktop-file-validate"
  grep -q '^Exec=cantobox %f$' "$share/applications/cantobox.desktop" || fail "the Exec line does not pass %f"
  # The menu entry is named cantobox.desktop, so the component ID cannot be reverse-DNS; that
  # one hint is an information here, everything else must pass.
  appstreamcli validate --no-net --override=cid-desktopapp-is-not-rdns=info \
    "$share/metainfo/cantobox.metainfo.xml" || fail "appstreamcli validate"
  xmllint --noout "$share/mime/packages/cantobox.xml" || fail "the MIME type is not well-formed XML"
  for page in cantobox cantobox-preview zztff; do
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$share/man/man1/$page.1.gz" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "man $page: $warnings"
  done
  # The manual pages list every option, and every form of an option, that --help lists.
  for program in cantobox cantobox-preview zztff; do
    page=$(LC_ALL=C.UTF-8 MANWIDTH=250 man -l "$share/man/man1/$program.1.gz" 2>/dev/null | col -bx | tr -s ' ')
    help=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/usr/bin/$program" --help)
    while read -r form; do
      grep -qF -- "$form" <<<"$page" || fail "man $program lacks '$form', which $program --help lists"
    done < <(grep -oE -- '--[a-z][a-z-]*( [A-Z][A-Z_]*)?' <<<"$help" | sort -u)
  done
}
check_package cpack "$deb" "$source"
[[ $(dpkg-deb -f "$deb" Recommends) == *"jackd2 | jackd"* ]] || fail "the package does not recommend a JACK server"
[[ $(dpkg-deb -f "$deb" Depends) == *fonts-dejavu-core* ]] || fail "the package does not depend on the fonts it names"
for f in usr/share/icons/hicolor/scalable/mimetypes/application-x-cantobox.svg \
         usr/share/icons/hicolor/48x48/mimetypes/application-x-cantobox.png; do
  grep -q " \./$f$" <<<"$(dpkg-deb -c "$deb")" || fail "the package lacks the song file's icon /$f"
done
grep -q '<icon name="application-x-cantobox"/>' "$tmp/root-cpack/usr/share/mime/packages/cantobox.xml" ||
  fail "the MIME type does not name the song file's icon"
echo "package $deb checked"

# The source package, where debhelper is installed; not again inside its own tests.
if [ -n "${CBX_IN_PACKAGE_BUILD:-}" ] || ! dpkg-query -W -f='${Status}' debhelper 2>/dev/null | grep -q "ok installed"; then
  echo "dpkg-buildpackage: not run ($([ -n "${CBX_IN_PACKAGE_BUILD:-}" ] && echo "inside a package build" || echo "debhelper is not installed"))"
  exit 0
fi
# The sources as git knows them (uncommitted changes included), never a build folder.
copy_sources() {
  mkdir -p "$1"
  git -C "$source" ls-files -z --cached --others --exclude-standard |
    (cd "$source" && xargs -0 cp --parents -P -t "$1" 2>/dev/null) || true
  [ -f "$1/debian/rules" ] || fail "could not copy the sources into $1"
}
# Two builds at once, each with half the machine unless CBX_JOBS says.
jobs=${CBX_JOBS:-$((($(nproc) + 1) / 2))}
copy_sources "$tmp/a/cantobox"
copy_sources "$tmp/b/another/folder/cantobox"
# A: every test in dh_auto_test. B: another folder, umask 077, another time zone; its tests
# would change no byte, so they are not run twice.
(cd "$tmp/a/cantobox" && DEB_BUILD_OPTIONS="parallel=$jobs" dpkg-buildpackage -us -uc -b >"$tmp/a.log" 2>&1; echo $? >"$tmp/a.status") &
(cd "$tmp/b/another/folder/cantobox" && umask 077 && TZ=Asia/Kathmandu DEB_BUILD_OPTIONS="parallel=$jobs nocheck" \
   dpkg-buildpackage -us -uc -b >"$tmp/b.log" 2>&1; echo $? >"$tmp/b.status") &
wait
for side in a b; do
  [ "$(cat "$tmp/$side.status")" = 0 ] || { tail -n 80 "$tmp/$side.log" >&2; fail "dpkg-buildpackage ($side) failed"; }
done
grep -qE '100% tests passed, 0 tests failed' "$tmp/a.log" || { tail -n 80 "$tmp/a.log" >&2; fail "dh_auto_test did not pass every test"; }
! grep -qiE 'tests? .*(skipped|not run)|\*\*\*Skipped' "$tmp/a.log" || fail "dh_auto_test skipped tests: $(grep -iE 'skipped|not run' "$tmp/a.log" | head -3)"
debs=()
for name in cantobox cantobox-dbgsym; do
  a=$(ls "$tmp/a/${name}_$version-${release}_"*.deb 2>/dev/null) || fail "dpkg-buildpackage made no $name package"
  b=$(ls "$tmp/b/another/folder/${name}_$version-${release}_"*.deb 2>/dev/null) || fail "the second build made no $name package"
  cmp -s "$a" "$b" || fail "$name: two builds from other folders, umasks and time zones differ ($(cmp "$a" "$b" | head -1))"
  debs+=("$a")
done
check_package dh "${debs[0]}" "$tmp/a/cantobox"
[ "$(dpkg-deb -f "${debs[0]}" Maintainer)" = "$(sed -n 's/^Maintainer: //p' "$source/debian/control")" ] ||
  fail "the package's Maintainer is not debian/control's"
# The same files, with the same modes, as scripts/package.sh's.
# (dpkg-deb lists the root folder, CPack does not.)
listing() { dpkg-deb -c "$1" | awk '$6 != "./" { print $1, $2, $6 }' | sort; }
diff <(listing "$deb") <(listing "${debs[0]}") >"$tmp/files.diff" ||
  { cat "$tmp/files.diff" >&2; fail "dpkg-buildpackage's package holds other files than scripts/package.sh's (< cpack, > dh)"; }
# A source package from a clean copy, for lintian's look at the source too: the upstream
# tarball is the tree without debian/ (debian/README.source).
copy_sources "$tmp/s/cantobox-$version"
tar --exclude=./debian --sort=name -C "$tmp/s/cantobox-$version" -czf "$tmp/s/cantobox_$version.orig.tar.gz" .
(cd "$tmp/s/cantobox-$version" && dpkg-source -b . >"$tmp/source.log" 2>&1) ||
  { cat "$tmp/source.log" >&2; fail "dpkg-source could not build the source package"; }
changes=$(ls "$tmp"/a/cantobox_*.changes)
lintian --pedantic --fail-on none --tag-display-limit 0 "$changes" "$tmp/s/cantobox_$version-$release.dsc" >"$tmp/lintian-dh.log" 2>&1 ||
  { cat "$tmp/lintian-dh.log" >&2; fail "lintian could not check the packages"; }
cat "$tmp/lintian-dh.log"
# No error and no warning: every file of the source is the project's own.
! grep -E '^[EW]: ' "$tmp/lintian-dh.log" ||
  fail "lintian --pedantic found errors or warnings"
echo "source package built with every test, checked, and the same from another folder, umask and time zone"
