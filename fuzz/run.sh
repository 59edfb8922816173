#!/usr/bin/env bash
# Builds the fuzzers with clang and runs each for N seconds (default 60): the
# HEX parser on its own, then the targets of fuzz/CMakeLists.txt, which link
# the whole core (Qt and all) and are built through CMake.
# Usage, from the repository root: bash fuzz/run.sh [seconds]
# Exits non-zero when a fuzzer finds a crash; the input is kept in the build folder.
set -euo pipefail

seconds="${1:-60}"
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

mkdir -p "$out/corpus" "$out/artifacts"
"$cxx" -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -I "$root/src" "$root/fuzz/hex_fuzz.cpp" "$root/src/flash/hex_records.cpp" -o "$out/hex_fuzz"

# Seeds: the real HEX fixtures, so the fuzzer starts from well-formed records.
cp "$root"/tests/fixtures/hex/*.hex "$out/corpus/" 2>/dev/null || true

echo "fuzz/run.sh: running hex_fuzz for ${seconds}s"
"$out/hex_fuzz" -max_total_time="$seconds" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
    -dict="$root/fuzz/hex.dict" -print_final_stats=1 -artifact_prefix="$out/artifacts/" "$out/corpus"

# The targets that link the core, as fuzz/CMakeLists.txt lists them.
core_targets=$(sed -n '/^set(VELKO_FUZZ_TARGETS/,/^)/{/^ *[a-z_0-9]\+ *$/p}' "$root/fuzz/CMakeLists.txt")
cmake -S "$root" -B "$out/core" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_C_COMPILER="$cc" -DVELKO_FUZZ=ON \
    -DVELKO_TESTS=OFF -DVELKO_BENCH=OFF -DVELKO_BOARD=OFF >/dev/null
# shellcheck disable=SC2086
cmake --build "$out/core" --target $core_targets
# A target's own options, one line each; a dictionary fuzz/<name>.dict is
# passed when there is one (stk_fuzz takes fuzz/stk.dict).
options_for() {
    case "$1" in
        stk_fuzz) echo "-max_len=256 -len_control=0" ;;  # two bytes an STK command
        *) echo "-max_len=4096" ;;
    esac
    local dict="$root/fuzz/${1%_fuzz}.dict"
    if [[ -f "$dict" ]]; then echo "-dict=$dict"; fi
}
for target in $core_targets; do
    mkdir -p "$out/corpus-$target"
    echo "fuzz/run.sh: running $target for ${seconds}s"
    # Qt and fontconfig keep caches for the life of the process; leaks are not what this checks.
    # shellcheck disable=SC2046
    ASAN_OPTIONS=detect_leaks=0 QT_QPA_PLATFORM=offscreen \
        "$out/core/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$out/artifacts/$target-" \
        $(options_for "$target") "$out/corpus-$target"
done
