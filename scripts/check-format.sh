#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when a C or C++ file of src/, tests/, bench/ or fuzz/ is not laid out as .clang-format
# says; clang-format names each place. Nothing is rewritten: to fix a file, run
#   clang-format -i FILE
#
#   scripts/check-format.sh [FILE...]      (default: every such file)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
format=$(command -v clang-format-14 || command -v clang-format || true)
if [ -z "$format" ]; then
    echo "check-format: clang-format is not installed (apt-get install clang-format; .ci/run installs it)" >&2
    exit 2
fi

if [ $# -gt 0 ]; then
    files=("$@")
else
    mapfile -d '' files < <(find src tests bench fuzz -type f \
        \( -name '*.c' -o -name '*.h' -o -name '*.cpp' -o -name '*.hpp' \) -print0 | sort -z)
fi

# --style=file: the .clang-format at the top of the tree, never a built-in style.
if ! "$format" --style=file --dry-run -Werror "${files[@]}"; then
    echo "check-format: the files above differ from .clang-format" >&2
    exit 1
fi
echo "check-format: ${#files[@]} files as .clang-format lays them out"
