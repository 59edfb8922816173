#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# clang-tidy with the checks of .clang-tidy over every source file of src/, compiled as the
# build compiles it (its compile_commands.json), several files at once; any finding fails.
#
#   scripts/check-tidy.sh [BUILD_DIR]      (after a build: the window's sources need moc's output)
#
# JOBS sets how many files are checked at once (default: one per processor).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build"}
if [ ! -f "$build/compile_commands.json" ]; then
    echo "check-tidy: $build/compile_commands.json is missing; configure and build first" >&2
    exit 2
fi
tidy=$(command -v clang-tidy-14 || command -v clang-tidy || true)
if [ -z "$tidy" ]; then
    echo "check-tidy: clang-tidy is not installed (apt-get install clang-tidy; .ci/run installs it)" >&2
    exit 2
fi

# The database names each file on a line of its own: "file": "/path".
files=$(sed -n 's/^ *"file": "\(.*\)",\{0,1\}$/\1/p' "$build/compile_commands.json" |
    grep "^$root/src/" | sort -u)
if [ -z "$files" ]; then
    echo "check-tidy: $build/compile_commands.json names no file of src/" >&2
    exit 2
fi

# One clang-tidy per file, its report printed whole once it is done; clang-tidy's count of
# the warnings it hid (those in Qt's headers) is left out.
export tidy build
set +e
tr '\n' '\0' <<<"$files" | xargs -0 -n 1 -P "${JOBS:-$(nproc)}" sh -c '
    out=$("$tidy" -p "$build" --quiet "$1" 2>&1) && exit 0
    printf "%s\n" "$out" | grep -v " warnings\{0,1\} generated\.$"
    exit 1' check-tidy
status=$?
set -e
if [ "$status" -ne 0 ]; then
    echo "check-tidy: findings above (checks in .clang-tidy)" >&2
    exit 1
fi
echo "check-tidy: no findings in the $(wc -l <<<"$files") files of src/"
