#!/usr/bin/env bash
# Builds the Debian package into a temporary folder, unpacks it into a temporary root and
# runs the installed programs from there; checks the desktop files with Debian's validators.
#   test_package.sh BUILD_DIR VERSION WORLD SOURCE_DIR
set -euo pipefail
build=$1 version=$2 world=$3 source=$4
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$tmp/out" >"$tmp/cpack.log" 2>&1 ||
  { cat "$tmp/cpack.log" >&2; fail "cpack could not build the package"; }
debs=("$tmp"/out/cantobox_*.deb)
[ -f "${debs[0]}" ] || fail "no package in $tmp/out"
deb=${debs[0]}

# The package's control data: dependencies found by dpkg-shlibdeps.
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libqt6widgets6 libsdl2 libstdc++6 qt6-qpa-plugins; do
  [[ $depends == *"$lib"* ]] || fail "Depends lacks $lib: $depends"
done
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version is not $version"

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

# The programs are stripped: no debugging data, no paths of the machine that built them.
for program in cantobox cantobox-preview zztff; do
  [[ $(file -b "$root/usr/bin/$program") == *", stripped"* ]] || fail "/usr/bin/$program is not stripped"
  ! grep -qaF "$source/" "$root/usr/bin/$program" || fail "/usr/bin/$program holds the build's path $source"
done

# A shipped program holds no placeholder addresses.
if grep -rlaE 'example\.(com|org|net)' "$root" >"$tmp/placeholders"; then
  fail "placeholder addresses in: $(cat "$tmp/placeholders")"
fi
[ -f "$share/cantobox/credits.txt" ] || fail "the package lacks the credits the About window opens"

# The installed programs run from the unpacked root.
out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/usr/bin/cantobox" --version)
[ "$out" = "cantobox $version" ] || fail "cantobox --version printed '$out'"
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
echo "package $deb checked"
