#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The source files of src/ that a build's compile_commands.json names, one a line, for the
# checks that run an analyser over each. Usage: src-files-of-build.sh CHECK-NAME BUILD-DIR;
# exits 2 with CHECK-NAME's message when the database is missing or names no file of src/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
name=$1
build=$2
if [ ! -f "$build/compile_commands.json" ]; then
    echo "$name: $build/compile_commands.json is missing; configure and build first" >&2
    exit 2
fi
# The database names each file on a line of its own: "file": "/path".
files=$(sed -n 's/^ *"file": "\(.*\)",\{0,1\}$/\1/p' "$build/compile_commands.json" |
    grep "^$root/src/" | sort -u || true)
if [ -z "$files" ]; then
    echo "$name: $build/compile_commands.json names no file of src/" >&2
    exit 2
fi
printf '%s\n' "$files"
