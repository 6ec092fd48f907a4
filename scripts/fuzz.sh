#!/usr/bin/env bash
# Builds the libFuzzer targets with the fuzz preset (clang, AddressSanitizer)
# and runs each of them for a bounded time. Not part of ./test.sh.
# Usage: scripts/fuzz.sh [seconds per target]     (default 60)
# The corpus each target grows is kept in build/fuzz/corpus/<target>; inputs
# that crash are written to build/fuzz/artifacts/<target>/. Exits non-zero
# when any target finds a fault.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
if ! [[ "$seconds" =~ ^[1-9][0-9]*$ ]]; then
    echo "usage: $0 [seconds per target]" >&2
    exit 2
fi
cd "$root"

# The normal build's packages, then clang and libFuzzer's runtime.
"$root/scripts/install-deps.sh" clang libclang-rt-dev

export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=true
export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

build="$root/build/fuzz"
failed=()
for target in "$build"/fuzz/*; do
    [[ -x "$target" && -f "$target" ]] || continue
    name=$(basename "$target")
    corpus="$build/corpus/$name"
    artifacts="$build/artifacts/$name"
    mkdir -p "$corpus" "$artifacts"
    # Seed inputs kept with the sources: fuzz/<area>/corpus/<name without "fuzz_">.
    seeds=()
    for area in "$root"/fuzz/*/; do
        if [[ -d "$area/corpus/${name#fuzz_}" ]]; then seeds+=("$area/corpus/${name#fuzz_}"); fi
    done
    echo "== $name: ${seconds}s"
    if ! "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
            -artifact_prefix="$artifacts/" "$corpus" "${seeds[@]}" >"$build/$name.log" 2>&1; then
        failed+=("$name")
        tail -n 40 "$build/$name.log"
    fi
    grep -E '^(Done [0-9]+ runs|stat::new_units_added|stat::peak_rss_mb)' "$build/$name.log" || true
done

if ((${#failed[@]} > 0)); then
    echo "Faults found by: ${failed[*]} (inputs in $build/artifacts/)" >&2
    exit 1
fi
echo "All fuzz targets ran clean."
