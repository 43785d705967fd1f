#!/usr/bin/env bash
# Checks the built Debian package as a distribution would:
#   check_package.sh <kovantis_*.deb> <folder of the rendered artwork>
# lintian reports no error, the desktop entry and the AppStream data validate,
# the dependencies name libcurl and the libraries the program links, and the
# icon is there at every size the artwork was rendered at.
set -euo pipefail

if [ "$#" -ne 2 ]; then
  echo "usage: $0 <kovantis_*.deb> <art folder>" >&2
  exit 2
fi
deb=$(realpath "$1")
art=$(realpath "$2")
work=$(mktemp -d "${TMPDIR:-/tmp}/kovantis-deb.XXXXXX")
trap 'rm -rf "$work"' EXIT

failed=0
fail() {
  echo "FAIL: $*" >&2
  failed=1
}

# Errors fail; warnings and notes are shown for a person to read.
if ! lintian --fail-on error --info "$deb"; then
  fail "lintian reports errors"
fi

dpkg-deb -x "$deb" "$work/root"
desktop=$work/root/usr/share/applications/kovantis.desktop
desktop-file-validate "$desktop" || fail "desktop-file-validate"
metainfo=$(find "$work/root/usr/share/metainfo" -name '*.metainfo.xml')
[ -n "$metainfo" ] || fail "no AppStream metadata in /usr/share/metainfo"
for m in $metainfo; do
  appstreamcli validate --no-net "$m" || fail "appstreamcli validate $(basename "$m")"
done

grep -qx 'Name\[ja\]=Kovantis【順位検索】' "$desktop" || fail "the desktop entry has no Japanese name"
grep -qx 'Categories=Network;' "$desktop" || fail "the desktop entry is not under Network"

# libcurl is loaded by name, so only the package can say it is needed; the
# rest comes from the linked libraries.
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for want in libcurl4 'libgtk-3-common' 'libwxgtk3\.2-1' 'libgtk-3-0' 'libc6'; do
  echo "$depends" | grep -Eq "(^|, )$want( |,|$)" || fail "Depends lacks $want"
done

[ -x "$work/root/usr/bin/kovantis" ] || fail "no /usr/bin/kovantis"
[ -f "$work/root/usr/share/man/man1/kovantis.1.gz" ] || fail "no manual page"
icons=$work/root/usr/share/icons/hicolor
sizes=0
for png in "$art"/icon_*.png; do
  size=$(basename "$png" .png)
  size=${size#icon_}
  sizes=$((sizes + 1))
  cmp -s "$png" "$icons/${size}x${size}/apps/kovantis.png" || fail "icon at $size pixels missing or not the rendered one"
done
[ "$sizes" -gt 0 ] || fail "no rendered icon in $art"
[ -f "$icons/scalable/apps/kovantis.svg" ] || fail "no scalable icon"
# Nothing else in the theme: each size there is one the artwork has.
extra=$(find "$icons" -name 'kovantis.png' | wc -l)
[ "$extra" -eq "$sizes" ] || fail "$extra icons in the package, $sizes rendered"

exit "$failed"
