#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when a source file of the tree does not open with the licence line: C and C++ files
# on their first line, scripts and CMake files on the first line after the #! line.
#
#   scripts/check-spdx.sh          check every tracked source file
#   scripts/check-spdx.sh --fix    add the line where it is missing
set -euo pipefail
cd "$(dirname "$0")/.."
readonly id='SPDX-License-Identifier: GPL-3.0-or-later'
fix=0
[ "${1:-}" = --fix ] && fix=1

missing=0
checked=0
while IFS= read -r -d '' file; do
    checked=$((checked + 1))
    case "$file" in
        *.c | *.h | *.cpp | *.hpp) line="// $id" ;;
        *) line="# $id" ;;
    esac
    first=$(head -n 1 "$file")
    if [[ "$first" == '#!'* ]]; then
        want=$(sed -n 2p "$file")
    else
        want=$first
    fi
    [ "$want" = "$line" ] && continue
    if [ "$fix" = 1 ]; then
        if [[ "$first" == '#!'* ]]; then
            sed -i "1a $line" "$file"
        else
            sed -i "1i $line" "$file"
        fi
    else
        echo "check-spdx: $file lacks the line \"$line\"" >&2
        missing=$((missing + 1))
    fi
done < <(git ls-files -z --cached --others --exclude-standard -- \
    '*.c' '*.h' '*.cpp' '*.hpp' '*.sh' '*CMakeLists.txt' '.ci/run')

if [ "$missing" -gt 0 ]; then
    echo "check-spdx: $missing of $checked files without the licence line (scripts/check-spdx.sh --fix adds it)" >&2
    exit 1
fi
echo "check-spdx: $checked files carry the licence line"
