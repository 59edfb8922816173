#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs Velko against the virtual Arduino Nano, with nothing plugged in.
#
#   scripts/velko-demo.sh [BUILD_DIR]      (default ./build; builds nothing)
#
# Starts the board with the demo sketch, links its pseudo-terminal at
# $XDG_RUNTIME_DIR/velko-demo/ttyNANO (or /tmp/velko-demo-$UID/ttyNANO), points
# COM99 of a demo working directory at it, puts the blink2 sketch there to
# upload, and runs Velko in that directory with the board's cable preloaded (a
# pseudo-terminal has no DTR; the cable carries Velko's reset pulse to the
# board). The board stops when Velko exits.
set -eu

build=${1:-./build}
board_exe=$build/tests/board/velko-board
firmware=$build/tests/board/firmware
velko_exe=$build/velko
cable=$build/tests/board/libvelko-cable.so

for f in "$board_exe" "$velko_exe" "$cable" "$firmware/demo.hex" "$firmware/blink2.hex"; do
    if [ ! -e "$f" ]; then
        echo "velko-demo: $f is missing; build first (cmake --build $build)" >&2
        exit 1
    fi
done
velko_exe=$(cd "$(dirname "$velko_exe")" && pwd)/$(basename "$velko_exe")
cable=$(cd "$(dirname "$cable")" && pwd)/$(basename "$cable")

# The link lives with the session's runtime files when there are such.
if [ -n "${XDG_RUNTIME_DIR:-}" ] && [ -d "$XDG_RUNTIME_DIR" ] && [ -w "$XDG_RUNTIME_DIR" ]; then
    run_dir=$XDG_RUNTIME_DIR/velko-demo
else
    run_dir=/tmp/velko-demo-$(id -u)
fi
mkdir -p "$run_dir"
chmod 700 "$run_dir"
link=$run_dir/ttyNANO

work=${XDG_DATA_HOME:-$HOME/.local/share}/velko-demo
mkdir -p "$work"
cp "$firmware/blink2.hex" "$work/blink2.hex"

# Velko reads "portN = /path" from velko.tpx in its working directory. Keep
# every other line of an existing file; only port99 and com are set, and the
# HEX file only when none is chosen yet. The extras a newcomer should see
# (holdview, sysnewline, textcolours) are switched on where the file has no
# line for them.
settings=$work/velko.tpx
# Velko keeps its own files private; so does the settings file made here.
umask 077
touch "$settings"
awk -v link="$link" -v hex="$work/blink2.hex" '
    BEGIN { extra["holdview"] = 0; extra["sysnewline"] = 0; extra["textcolours"] = 0 }
    function key(line,   k) {
        k = line
        sub(/;.*/, "", k)
        if (index(k, "=") == 0) return ""
        sub(/=.*/, "", k)
        gsub(/[ \t\r]/, "", k)
        return tolower(k)
    }
    {
        k = key($0)
        if (k == "port99") { if (!port) print "port99 = " link; port = 1; next }
        if (k == "com") { if (!com) print "com = 99"; com = 1; next }
        if (k == "hexfile") hexfile = 1
        if (k in extra) extra[k] = 1
        print
    }
    END {
        if (!com) print "com = 99"
        if (!hexfile) print "hexfile = " hex
        if (!port) print "port99 = " link
        if (!extra["holdview"]) print "holdview = 1"
        if (!extra["sysnewline"]) print "sysnewline = 1"
        if (!extra["textcolours"]) print "textcolours = 1"
    }
' "$settings" > "$settings.new"
mv "$settings.new" "$settings"

report=$run_dir/board.out
"$board_exe" --app "$firmware/demo.hex" --link "$link" > "$report" &
board_pid=$!
trap 'kill "$board_pid" 2>/dev/null || true; wait "$board_pid" 2>/dev/null || true' EXIT
trap 'exit 130' INT TERM

# Wait for the board to publish its pty (a few milliseconds in practice).
tries=0
while [ ! -s "$report" ] || [ ! -L "$link" ]; do
    if ! kill -0 "$board_pid" 2>/dev/null; then
        echo "velko-demo: the board did not start" >&2
        exit 1
    fi
    tries=$((tries + 1))
    if [ "$tries" -gt 100 ]; then
        echo "velko-demo: the board did not publish its pty" >&2
        exit 1
    fi
    sleep 0.05
done
echo "velko-demo: board on $(head -n 1 "$report"), linked at $link (COM99)"
echo "velko-demo: working directory $work; blink2.hex is ready to flash"

cd "$work"
# Velko alone gets the cable; it takes itself out of what Velko starts.
LD_PRELOAD="$cable${LD_PRELOAD:+ $LD_PRELOAD}" "$velko_exe"
