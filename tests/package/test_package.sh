#!/usr/bin/env bash
# Builds the Debian package into a temporary folder, unpacks it into a temporary root and
# runs the installed programs from there; checks the desktop files with Debian's validators.
#   test_package.sh BUILD_DIR VERSION WORLD SOURCE_DIR
set -euo pipefail
build=$1 version=$2 world=$3 source=$4
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# Who builds it, as a packager names themselves (the default, login@machine, is checked
# on its own below: a machine's name need not be a mail domain lintian takes).
export DEBFULLNAME="Cantobox package test" DEBEMAIL="package-test@cantobox.invalid"
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git -C "$source" log -1 --format=%ct 2>/dev/null || echo 1766275200)}
make_package() {
  cpack -G DEB --config "$build/CPackConfig.cmake" -B "$1" >"$tmp/cpack.log" 2>&1 ||
    { cat "$tmp/cpack.log" >&2; fail "cpack could not build the package"; }
  local debs=("$1"/cantobox_*.deb)
  [ -f "${debs[0]}" ] || fail "no package in $1"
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

# The package's control data: dependencies found by dpkg-shlibdeps.
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libqt6widgets6 libsdl2 libstdc++6 qt6-qpa-plugins; do
  [[ $depends == *"$lib"* ]] || fail "Depends lacks $lib: $depends"
done
[ "$(dpkg-deb -f "$deb" Version)" = "$version-1" ] || fail "package version is not $version-1"
[ -z "$(dpkg-deb -f "$deb" Homepage)" ] || fail "the package names a homepage: there is none"

root="$tmp/root"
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
  ! grep -qaF "$source/" "$bin" || fail "/usr/bin/$program holds the build's path $source"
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
if grep -rlaE 'example\.(com|org|net)' "$root" >"$tmp/placeholders"; then
  fail "placeholder addresses in: $(cat "$tmp/placeholders")"
fi
[ -f "$share/cantobox/credits.txt" ] || fail "the package lacks the credits the About window opens"

# The installed programs run from the unpacked root.
for program in cantobox cantobox-preview zztff; do
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/usr/bin/$program" --version) ||
    fail "$program --version failed"
  [ "$out" = "$program $version" ] || fail "$program --version printed '$out'"
done
cp "$world" "$tmp/world.zzt"
status=0
"$root/usr/bin/zztff" "$tmp/world.zzt" "$tmp/world.txt" 2>"$tmp/zztff.err" || status=$?
[ "$status" -eq 0 ] || { cat "$tmp/zztff.err" >&2; fail "the installed zztff exited with $status"; }
grep -q '^board header' "$tmp/world.txt" || fail "the installed zztff's dump has no board"
grep -qi '#play' "$tmp/world.txt" || fail "the installed zztff's dump has no music"
# The ripper's chain in an installed copy: the shipped start script, run in a private
# folder, is told which dumper to run.
mkdir "$tmp/run"
cp "$world" "$tmp/run/temp.zzt"
(cd "$tmp/run" && sh "$share/cantobox/ripper/zztff.sh" "$root/usr/bin/zztff" 2>/dev/null) ||
  fail "the installed zztff.sh failed"
cmp -s "$tmp/run/temp.txt" "$tmp/world.txt" || fail "the installed zztff.sh gave another dump"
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
echo "package $deb checked"
