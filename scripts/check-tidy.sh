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
tidy=$(command -v clang-tidy-14 || command -v clang-tidy || true)
if [ -z "$tidy" ]; then
    echo "check-tidy: clang-tidy is not installed (apt-get install clang-tidy; .ci/run installs it)" >&2
    exit 2
fi

files=$("$root/scripts/src-files-of-build.sh" check-tidy "$build")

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
