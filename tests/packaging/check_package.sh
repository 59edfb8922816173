#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build into a temporary prefix and builds the .deb, then checks one side of it:
#
#   check_package.sh BUILD layout    what lands where, the stripped program, the Depends
#   check_package.sh BUILD lintian   the Debian policy checker finds no error and no warning
#   check_package.sh BUILD metadata  the AppStream metainfo and the desktop entry validate
#
# lintian, appstreamcli and desktop-file-validate are CI's tools, not the build's: without one
# the check is skipped (status 77), unless VELKO_REQUIRE_PACKAGE_TOOLS=1 (as CI sets it).
set -eu
build=$1
what=${2:-layout}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
need() {
    command -v "$1" >/dev/null && return 0
    [ "${VELKO_REQUIRE_PACKAGE_TOOLS:-0}" = 1 ] && fail "$1 is not installed"
    echo "SKIP: $1 is not installed"
    exit 77
}
make_deb() {
    (cd "$build" && cpack -G DEB -B "$tmp/deb" >"$tmp/cpack.log" 2>&1) ||
        { cat "$tmp/cpack.log"; fail "cpack"; }
    deb=$(ls "$tmp"/deb/*.deb)
}

case $what in
layout)
    cmake --install "$build" --prefix "$tmp/usr" >/dev/null
    id=$(sed -n 's/^VELKO_APP_ID:[A-Z]*=//p' "$build/CMakeCache.txt")
    [ -n "$id" ] || fail "no VELKO_APP_ID in the build's cache"
    for f in bin/velko share/applications/velko.desktop \
             share/icons/hicolor/scalable/apps/velko.svg share/doc/velko/README.md \
             share/doc/velko/copyright share/doc/velko/changelog.gz \
             share/metainfo/$id.metainfo.xml share/man/man1/velko.1.gz \
             share/bash-completion/completions/velko; do
        [ -s "$tmp/usr/$f" ] || fail "missing $f"
    done
    [ -x "$tmp/usr/bin/velko" ] || fail "velko is not executable"
    grep -q '^Exec=velko --desktop$' "$tmp/usr/share/applications/velko.desktop" || fail "desktop entry Exec"
    grep -q '^Icon=velko$' "$tmp/usr/share/applications/velko.desktop" || fail "desktop entry Icon"
    head -n 1 "$tmp/usr/share/doc/velko/copyright" |
        grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/$' ||
        fail "copyright is not in the machine-readable format"
    gzip -dc "$tmp/usr/share/man/man1/velko.1.gz" | grep -q '^\.TH VELKO 1 ' || fail "manual page"
    # The completion offers the options in a shell that has only it.
    offered=$(bash -c '. "$1"; COMP_WORDS=(velko --ver); COMP_CWORD=1; _velko; echo "${COMPREPLY[*]}"' \
        sh "$tmp/usr/share/bash-completion/completions/velko")
    [ "$offered" = "--verify --version" ] || fail "completion of --ver offers: $offered"

    make_deb
    depends=$(dpkg-deb -f "$deb" Depends)
    for p in libqt6widgets6 libqt6gui6 libqt6core6 libasound2 libc6 fonts-liberation fonts-dejavu-core; do
        echo "$depends" | grep -q "$p" || fail "Depends lacks $p: $depends"
    done
    dpkg-deb -c "$deb" >"$tmp/contents"
    grep -q ' \./usr/bin/velko$' "$tmp/contents" || fail "deb lacks /usr/bin/velko"
    grep -q ' \./usr/share/applications/velko.desktop$' "$tmp/contents" || fail "deb lacks the desktop entry"
    dpkg-deb -x "$deb" "$tmp/root"
    exe=$tmp/root/usr/bin/velko
    ! readelf -S "$exe" | grep -q '\.debug_' || fail "the packaged velko carries debug information"
    size=$(stat -c %s "$exe")
    [ "$size" -lt 2000000 ] || fail "the packaged velko is $size bytes"
    echo "install layout and package OK: velko $size bytes, $(stat -c %s "$deb") bytes of .deb"
    ;;
lintian)
    need lintian
    make_deb
    # Run as root in CI; lintian only warns about that on its standard error.
    lintian --display-info --display-experimental --pedantic --fail-on error,warning "$deb" 2>/dev/null ||
        fail "lintian"
    echo "lintian OK"
    ;;
metadata)
    need appstreamcli
    need desktop-file-validate
    cmake --install "$build" --prefix "$tmp/usr" >/dev/null
    appstreamcli validate --no-net "$tmp"/usr/share/metainfo/*.metainfo.xml || fail "appstreamcli"
    # The installed tree as a software centre reads it: the launchable names a desktop entry there.
    appstreamcli validate-tree --no-net "$tmp" || fail "appstreamcli validate-tree"
    desktop-file-validate "$tmp/usr/share/applications/velko.desktop" || fail "desktop-file-validate"
    echo "metainfo and desktop entry OK"
    ;;
*)
    fail "unknown check $what"
    ;;
esac
