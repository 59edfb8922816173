#!/usr/bin/env bash
# Builds the HEX parser fuzzer with clang and runs it for N seconds (default 60).
# Usage, from the repository root: bash fuzz/run.sh [seconds]
# Exits non-zero when the fuzzer finds a crash; the input is kept in the build folder.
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

mkdir -p "$out/corpus" "$out/artifacts"
"$cxx" -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -I "$root/src" "$root/fuzz/hex_fuzz.cpp" "$root/src/flash/hex_records.cpp" -o "$out/hex_fuzz"

# Seeds: the real HEX fixtures, so the fuzzer starts from well-formed records.
cp "$root"/tests/fixtures/hex/*.hex "$out/corpus/" 2>/dev/null || true

echo "fuzz/run.sh: running hex_fuzz for ${seconds}s"
"$out/hex_fuzz" -max_total_time="$seconds" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
    -dict="$root/fuzz/hex.dict" -print_final_stats=1 -artifact_prefix="$out/artifacts/" "$out/corpus"
