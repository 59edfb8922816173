#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the fuzz targets with clang and runs each for N seconds (default 60).
# Usage, from the repository root: bash fuzz/run.sh [seconds] [target...]
# Exits non-zero when a fuzzer finds a crash; the input is kept in the build folder.
set -euo pipefail

seconds="${1:-60}"
shift || true
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="${FUZZ_BUILD_DIR:-$root/build-fuzz}"
cxx="${CXX_FUZZ:-}"
if [[ -z "$cxx" ]]; then
    for c in clang++ clang++-14; do
        if command -v "$c" >/dev/null; then cxx="$c"; break; fi
    done
fi
if [[ -z "$cxx" ]]; then
    echo "fuzz/run.sh: clang++ not found (apt-get install -y clang libclang-rt-14-dev)" >&2
    exit 2
fi
cc="${cxx/clang++/clang}"

# Each target: name | seed files (globs under the repository, space-separated) | dictionary or
# empty | options. fuzz/corpus/<name>/ keeps inputs worth keeping (one that broke a promise once);
# the tests replay them too.
targets=(
    "hex_fuzz|tests/fixtures/hex/*.hex fuzz/corpus/hex_fuzz/*|fuzz/hex.dict|-max_len=4096"
    "settings_fuzz|tests/fixtures/settings/*.tpx|fuzz/settings.dict|-max_len=4096"
    "history_fuzz|tests/fixtures/history/*.tpx||-max_len=4096"
    "buffer_file_fuzz|tests/fixtures/history/*.tpx||-max_len=4096"
    # Two input bytes choose each answer of the board, so inputs stay short and fixed in length.
    "stk_fuzz|fuzz/corpus/stk_fuzz/*|fuzz/stk.dict|-max_len=256 -len_control=0"
)

wanted=("$@")
names=()
for t in "${targets[@]}"; do
    name="${t%%|*}"
    if [[ ${#wanted[@]} -eq 0 || " ${wanted[*]} " == *" $name "* ]]; then names+=("$name"); fi
done

# The fuzz preset of CMakePresets.json, with the clang found here and the folder asked for.
(cd "$root" && cmake --preset fuzz -B "$out" -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx") \
    >/dev/null
cmake --build "$out" --target "${names[@]}"

for t in "${targets[@]}"; do
    IFS='|' read -r name seeds dict options <<<"$t"
    [[ " ${names[*]} " == *" $name "* ]] || continue
    corpus="$out/corpus/$name"
    mkdir -p "$corpus" "$out/artifacts"
    # Seeds: real files of the kind, so the fuzzer starts from well-formed input.
    for glob in $seeds; do
        # shellcheck disable=SC2086
        cp $root/$glob "$corpus/" 2>/dev/null || true
    done
    dict_option=()
    [[ -n "$dict" ]] && dict_option=(-dict="$root/$dict")
    echo "fuzz/run.sh: running $name for ${seconds}s"
    # Qt and fontconfig keep caches for the life of the process; leaks are not what this checks.
    # shellcheck disable=SC2086
    ASAN_OPTIONS=detect_leaks=0 QT_QPA_PLATFORM=offscreen \
        "$out/fuzz/$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 $options \
        "${dict_option[@]}" -print_final_stats=1 -artifact_prefix="$out/artifacts/$name-" "$corpus"
done
