#!/usr/bin/env bash
# Installs what is missing, builds and runs every test. Exits non-zero on any failure.
# Usage: ./test.sh          release build
#        ./test.sh --asan   debug build with AddressSanitizer and UBSan
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
preset=release
case "${1:-}" in
    --asan) preset=asan ;;
    "") ;;
    *) echo "usage: $0 [--asan]" >&2; exit 2 ;;
esac

"$root/scripts/install-deps.sh"
# Sources first: a file that differs from the house formatting is named here.
"$root/scripts/format.sh" --check
"$root/scripts/build.sh" "$preset"
cd "$root"
ctest --preset "$preset" -j "$(nproc)"
