#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The README's first command, in a folder of its own and without a display: it must build
# everything the demo launcher starts (program, board, firmware, the board's cable), and the
# launcher must get as far as starting Velko, which then says it needs a graphical session.
set -euo pipefail
cd "$(dirname "$0")/.."

start=$(sed -n '/^<!-- start command -->/,/^```$/p' README.md | sed '1,2d;$d')
build=build-demo
cmd=$(printf '%s' "$start" | sed -e "s/-B build /-B $build /" -e "s/--build build /--build $build /" \
    -e "s/velko-demo.sh build\$/velko-demo.sh $build/")
if [ "$(grep -o "$build" <<<"$cmd" | wc -l)" -ne 3 ]; then
    echo "check-demo: the README's start command no longer reads as expected: $start" >&2
    exit 1
fi
rm -rf "$build"
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
out=$home/out
set +e
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME="$home" XDG_DATA_HOME= \
    bash -c "$cmd" >"$out" 2>&1
rc=$?
set -e
if [ "$rc" -ne 1 ] || ! grep -q "the window needs a graphical session" "$out" ||
    grep -q "cannot be preloaded" "$out"; then
    cat "$out" >&2
    echo "check-demo: the start command did not reach Velko's window (exit $rc)" >&2
    exit 1
fi
echo "check-demo: the start command builds and launches the demo (no display here)"
