#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Every figure of the "from the wire to the eye" goals of one build, in one
# run, under a real X server (Xvfb) and offscreen beside it:
#   VELKO_PEER='...' bench/figures.sh build 2>&1 | tee figures.txt
# VELKO_PEER names the peer to measure against (bench/README.md); without it
# the peer's figures are skipped. VELKO_ROUNDS, VELKO_STREAM_SECONDS and
# VELKO_IDLE_LINES change the inputs.
set -u
[ $# -eq 1 ] || { echo "usage: $0 BUILD_DIR" >&2; exit 2; }
bench=$(cd "$1/bench" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

step() {
    echo
    echo "== $* (load average $(cut -d' ' -f1-3 /proc/loadavg))"
}
step "git $(git -C "$here" rev-parse --short HEAD 2>/dev/null || echo '?'), $(nproc) cores"
step "latency, real X server"
"$here/under-x.sh" "$bench/latency_bench"
step "latency, offscreen"
"$bench/latency_bench"
step "paced CPU against the peer, plot against the terminal view, real X server"
"$here/under-x.sh" "$bench/pty_stream_bench" \
    --benchmark_filter='PtyPaced|PacedAgainstPeer|PacedWithoutViewPaint|PlotAgainstTerminal'
step "the same, offscreen"
"$bench/pty_stream_bench" --benchmark_filter='PtyPaced|PacedAgainstPeer|PacedWithoutViewPaint|PlotAgainstTerminal'
step "flood, RSS, UI ping, burst and hang-up, offscreen"
"$bench/pty_stream_bench" --benchmark_filter='PtyFlood|FloodAgainstPeer|Ceiling|Burst'
step "start-up, offscreen"
"$bench/startup_bench"
step "start-up, real X server"
"$here/under-x.sh" "$bench/startup_bench" --benchmark_filter='StartUpWithBufferFile'
step "done"
