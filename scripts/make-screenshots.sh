#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the pictures of the README and the AppStream metainfo from the real program under a
# virtual X server, so that they show Velko as it is:
#
#   scripts/make-screenshots.sh [BUILD_DIR]     (default ./build; needs velko and the board)
#
# docs/velko-terminal.png: the window on the virtual board, after it greeted, counted and
# answered "help". docs/velko-plot.png: the plot (Ctrl+P) of a heater run held in the buffer
# file. Needs: apt-get install xvfb xdotool x11-utils imagemagick
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-./build}
board_exe=$build/tests/board/velko-board
demo_hex=$build/tests/board/firmware/demo.hex
velko_exe=$(realpath "$build/velko")
for tool in Xvfb xdotool xdpyinfo import convert; do
    command -v "$tool" >/dev/null ||
        { echo "make-screenshots: $tool is missing (apt-get install xvfb xdotool x11-utils imagemagick)" >&2; exit 1; }
done
for f in "$board_exe" "$demo_hex" "$velko_exe"; do
    [ -e "$f" ] || { echo "make-screenshots: $f is missing; build first (cmake --build $build --target demo)" >&2; exit 1; }
done

tmp=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$tmp"
}
trap cleanup EXIT

# A display of our own: the first number no X server uses.
for n in $(seq 90 160); do [ -e /tmp/.X11-unix/X$n ] || [ -e /tmp/.X$n-lock ] || break; done
Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
export DISPLAY=:$n
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
unset WAYLAND_DISPLAY QT_QPA_PLATFORM

# Starts velko in folder $1 and sets window to its main window.
start_velko() {
    (cd "$1" && exec "$velko_exe" >"$1/velko.out" 2>&1) &
    pids+=($!)
    window=
    for _ in $(seq 100); do
        window=$(xdotool search --onlyvisible --pid "${pids[-1]}" --name '^Velko' 2>/dev/null | head -n 1) || true
        [ -n "$window" ] && return 0
        sleep 0.1
    done
    echo "make-screenshots: no Velko window: $(tail -n 2 "$1/velko.out")" >&2
    exit 1
}
click() { xdotool mousemove --window "$window" "$1" "$2" click 1; }
# The window alone, in few colours: the text is drawn in a handful of them.
shoot() {
    import -window "$window" "$tmp/shot.png"
    convert "$tmp/shot.png" -strip -colors 64 -define png:compression-level=9 "PNG8:$1"
    echo "make-screenshots: $1 ($(stat -c %s "$1") bytes)"
}
# The window's default size, somewhat lower: the pictures are read beside the README's text.
size="win_x = 0\r\nwin_y = 0\r\nwin_w = 900\r\nwin_h = 520\r\n"

# The terminal on the board: it greets when the port opens, counts every second, answers help.
"$board_exe" --app "$demo_hex" --link "$tmp/ttyNANO" >"$tmp/board.out" &
pids+=($!)
for _ in $(seq 100); do [ -L "$tmp/ttyNANO" ] && break; sleep 0.05; done
mkdir "$tmp/terminal"
cp "$build/tests/board/firmware/blink2.hex" "$tmp/terminal/"
printf "com = 99\r\nport99 = %s\r\nhexfile = %s\r\n$size" "$tmp/ttyNANO" "$tmp/terminal/blink2.hex" \
    >"$tmp/terminal/velko.tpx"
start_velko "$tmp/terminal"
click 44 12 # COM99: Open
sleep 2.5
click 300 480 # the input line
xdotool type --delay 20 help
xdotool key Return
sleep 2.2
mkdir -p docs
shoot docs/velko-terminal.png
kill "${pids[-1]}"

# The plot of what the buffer file holds: a heater following its set point.
mkdir "$tmp/plot"
awk 'BEGIN {
    temp = 21
    for (i = 0; i < 600; i++) {
        target = i < 150 ? 60 : i < 330 ? 45 : 70
        heater = (target - temp) * 9; if (heater > 100) heater = 100; if (heater < 0) heater = 0
        temp += heater * 0.012 - (temp - 21) * 0.006 + sin(i * 0.7) * 0.15
        printf "temp:%.2f target:%d heater:%.1f\r\n", temp, target, heater
    }
}' >"$tmp/plot/velkobuff.tpx"
printf "com = 99\r\nport99 = %s\r\nplot_points = 600\r\n$size" "$tmp/ttyNANO" >"$tmp/plot/velko.tpx"
start_velko "$tmp/plot"
click 300 200 # the terminal view, for the keyboard focus
xdotool key ctrl+p
sleep 1
shoot docs/velko-plot.png
