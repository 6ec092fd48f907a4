#!/usr/bin/env bash
# Configures and builds one preset (release or asan) with ccache: the whole
# tree, or only the given targets and what they need.
# Usage: scripts/build.sh [release|asan] [target...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
preset=${1:-release}
shift || true
cd "$root"

# A fresh clone in another folder reuses the same compiler cache.
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=true
export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-5G}

# Configure once: a configured tree re-runs CMake by itself when a
# CMakeLists.txt changes; the presets are not among its inputs, so a newer
# CMakePresets.json configures again.
binary=$root/build/$preset
stamp=$binary/.presets-configured
if [[ ! -f "$binary/build.ninja" || ! -f "$stamp" || "$root/CMakePresets.json" -nt "$stamp" ]]; then
    cmake --preset "$preset" >/dev/null
    touch "$stamp"
fi
targets=()
for target in "$@"; do
    targets+=(--target "$target")
done
cmake --build --preset "$preset" "${targets[@]}"
