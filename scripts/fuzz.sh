#!/usr/bin/env bash
# Builds the libFuzzer targets with the fuzz preset (clang, AddressSanitizer)
# and runs each of them for a bounded time. Not part of ./test.sh: there each
# target's kept inputs are replayed as the test replay_<target>.
# Usage: scripts/fuzz.sh [--grow] [seconds per target] [target...]
# (default 60 seconds; every target, or only the named ones, which are all
# that is built then)
# Besides its kept inputs, each target is seeded with the tests' fixtures it
# names (FIXTURES of cansuite_add_fuzzer), copied to build/fuzz/fixtures/<target>.
# The corpus each target grows is kept in build/fuzz/corpus/<target>; inputs
# that crash, hang or leak are written to build/fuzz/artifacts/<target>/.
# Exits non-zero when any target finds a fault.
#
# With --grow the kept inputs grow with the fuzzing: each target's seed folder
# fuzz/<area>/corpus/<short> takes the new inputs that reach code its own do
# not (libFuzzer's minimising merge; inputs at most FUZZ_MAX_LEN bytes,
# default 4096; no more than FUZZ_MAX_FILES files in all, default 200, so the
# replay stays quick), and
# every faulting input is copied to fuzz/<area>/regressions/<short>/ under
# libFuzzer's name (crash-, leak-, timeout-, oom- and its digest): rename it
# to say what it showed once the fault is understood, and commit it.
set -euo pipefail
shopt -s nocaseglob # fixtures by their suffix in either case, as the replay takes them
root=$(cd "$(dirname "$0")/.." && pwd)
grow=0
if [[ "${1:-}" == "--grow" ]]; then
    grow=1
    shift
fi
seconds=${1:-60}
if ! [[ "$seconds" =~ ^[1-9][0-9]*$ ]]; then
    echo "usage: $0 [--grow] [seconds per target] [target...]" >&2
    exit 2
fi
shift || true
only=("$@")
max_len=${FUZZ_MAX_LEN:-4096}
max_files=${FUZZ_MAX_FILES:-200}
cd "$root"

# The normal build's packages, then clang and libFuzzer's runtime.
"$root/scripts/install-deps.sh" clang libclang-rt-dev

export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=true
export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}
cmake --preset fuzz >/dev/null
built=()
for target in "${only[@]}"; do
    built+=(--target "$target")
done
cmake --build --preset fuzz "${built[@]}"

build="$root/build/fuzz"
failed=()
for target in "$build"/fuzz/*; do
    [[ -x "$target" && -f "$target" ]] || continue
    name=$(basename "$target")
    if ((${#only[@]} > 0)) && ! [[ " ${only[*]} " == *" $name "* ]]; then
        continue
    fi
    short=${name#fuzz_}
    corpus="$build/corpus/$name"
    artifacts="$build/artifacts/$name"
    mkdir -p "$corpus" "$artifacts"
    # Inputs kept with the sources: fuzz/<area>/corpus/<short> and
    # fuzz/<area>/regressions/<short>, and the tests' fixtures the target is
    # fed too (copied into a folder of their own: their folders hold files of
    # other kinds as well).
    area=$(cat "$build/fuzz-areas/$name")
    seeds=()
    for kept in "$area/corpus/$short" "$area/regressions/$short"; do
        if [[ -d "$kept" ]]; then seeds+=("$kept"); fi
    done
    fixtures="$build/fixtures/$name"
    rm -rf "$fixtures"
    mkdir -p "$fixtures"
    while IFS= read -r pattern; do
        [[ -n "$pattern" ]] || continue
        for fixture in "${pattern%/*}"/${pattern##*/}; do
            if [[ -f "$fixture" ]]; then cp -n "$fixture" "$fixtures"/; fi
        done
    done < <(cat "$build/fuzz-fixtures/$name" 2>/dev/null; echo)
    seeds+=("$fixtures")
    echo "== $name: ${seconds}s"
    if ! "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
            -artifact_prefix="$artifacts/" "$corpus" "${seeds[@]}" >"$build/$name.log" 2>&1; then
        failed+=("$name")
        tail -n 40 "$build/$name.log"
    fi
    grep -E '^(Done [0-9]+ runs|stat::new_units_added|stat::peak_rss_mb)' "$build/$name.log" || true

    if ((grow)); then
        # The kept inputs stay as they are, named for what they show; the
        # merge adds only the new inputs that reach code they and the
        # fixtures do not. The fixtures stay where they are, not copied in.
        seed="$area/corpus/$short"
        mkdir -p "$seed"
        merged=$(mktemp -d)
        cp -r "$seed"/. "$merged"/
        placed=()
        for fixture in "$fixtures"/*; do
            [[ -f "$fixture" && ! -e "$merged/$(basename "$fixture")" ]] || continue
            cp "$fixture" "$merged"/
            placed+=("$merged/$(basename "$fixture")")
        done
        "$target" -merge=1 -max_len="$max_len" -timeout=10 -rss_limit_mb=2048 \
            "$merged" "$corpus" >"$build/$name.merge.log" 2>&1 || true
        rm -f "${placed[@]}"
        count=$(find "$merged" -type f | wc -l)
        if ((count > max_files)); then
            echo "   corpus kept: the merge holds $count inputs, over FUZZ_MAX_FILES=$max_files"
        else
            cp -n "$merged"/* "$seed"/ 2>/dev/null || true
            echo "   corpus $seed: $count inputs"
        fi
        rm -rf "$merged"
        for found in "$artifacts"/*; do
            [[ -f "$found" ]] || continue
            mkdir -p "$area/regressions/$short"
            cp -n "$found" "$area/regressions/$short/"
            echo "   kept $(basename "$found") in $area/regressions/$short/: rename it to say what it showed"
        done
    fi
done

if ((${#failed[@]} > 0)); then
    echo "Faults found by: ${failed[*]} (inputs in $build/artifacts/)" >&2
    exit 1
fi
echo "All fuzz targets ran clean."
