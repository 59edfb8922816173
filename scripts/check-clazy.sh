#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# clazy, the analyser that knows Qt's idioms, at its level 1 (its level 0 checks included) over
# every source file of src/, compiled as the build compiles it (its compile_commands.json),
# several files at once; any finding fails.
#
#   scripts/check-clazy.sh [BUILD_DIR]     (after a build: the window's sources need moc's output)
#
# JOBS sets how many files are checked at once (default: one per processor).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build"}
clazy=$(command -v clazy-standalone || true)
if [ -z "$clazy" ]; then
    echo "check-clazy: clazy is not installed (apt-get install clazy; .ci/run installs it)" >&2
    exit 2
fi

files=$("$root/scripts/src-files-of-build.sh" check-clazy "$build")

# One clazy per file, its report printed whole once it is done. A build with warnings as
# errors turns each finding into an error; without, clazy still exits 0 on a warning, so any
# diagnostic it prints counts. Qt's headers are system headers, and clazy is silent on those.
export clazy build
set +e
tr '\n' '\0' <<<"$files" | xargs -0 -n 1 -P "${JOBS:-$(nproc)}" sh -c '
    out=$("$clazy" -p "$build" -checks=level1 "$1" 2>&1)
    status=$?
    if [ "$status" -eq 0 ] && ! printf "%s\n" "$out" | grep -q "warning:\|error:"; then exit 0; fi
    printf "%s\n" "$out" | grep -v " \(warnings\{0,1\}\|errors\{0,1\}\) generated\.$"
    exit 1' check-clazy
status=$?
set -e
if [ "$status" -ne 0 ]; then
    echo "check-clazy: findings above (clazy level 1)" >&2
    exit 1
fi
echo "check-clazy: no findings in the $(wc -l <<<"$files") files of src/"
