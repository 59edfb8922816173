#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a command under an X server of its own (Xvfb on a free display, no
# window manager), with Qt on its xcb platform, then ends the server. The
# command finds the server's process in VELKO_XSERVER_PID:
#   bench/under-x.sh build/bench/latency_bench --benchmark_filter=Idle
# Needs Xvfb (Debian: xvfb).
set -eu
[ $# -gt 0 ] || { echo "usage: $0 command [args...]" >&2; exit 2; }
fifo_dir=$(mktemp -d)
trap 'rm -rf "$fifo_dir"' EXIT
mkfifo "$fifo_dir/display"
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$fifo_dir/display" >/dev/null 2>&1 &
xvfb=$!
read -r display <"$fifo_dir/display"
status=0
VELKO_XSERVER_PID=$xvfb DISPLAY=":$display" QT_QPA_PLATFORM=xcb "$@" || status=$?
kill "$xvfb" 2>/dev/null || true
wait "$xvfb" 2>/dev/null || true
exit "$status"
