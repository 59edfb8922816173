#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build into a temporary prefix and builds the .deb, then checks
# that the program, desktop entry, icon and README land where desktops look and
# that the package names what it needs.
set -eu
build=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cmake --install "$build" --prefix "$tmp/usr" >/dev/null
for f in bin/velko share/applications/velko.desktop \
         share/icons/hicolor/scalable/apps/velko.svg share/doc/velko/README.md; do
    [ -s "$tmp/usr/$f" ] || fail "missing $f"
done
[ -x "$tmp/usr/bin/velko" ] || fail "velko is not executable"
grep -q '^Exec=velko --desktop$' "$tmp/usr/share/applications/velko.desktop" || fail "desktop entry Exec"
grep -q '^Icon=velko$' "$tmp/usr/share/applications/velko.desktop" || fail "desktop entry Icon"

(cd "$build" && cpack -G DEB -B "$tmp/deb" >/dev/null) || fail "cpack"
deb=$(ls "$tmp"/deb/*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
for p in libqt6widgets6 libqt6gui6 libqt6core6 libasound2 fonts-liberation fonts-dejavu-core; do
    echo "$depends" | grep -q "$p" || fail "Depends lacks $p: $depends"
done
dpkg-deb -c "$deb" | grep -q '\./usr/bin/velko$' || fail "deb lacks /usr/bin/velko"
dpkg-deb -c "$deb" | grep -q 'usr/share/applications/velko.desktop$' || fail "deb lacks the desktop entry"
echo "install layout and package OK"
