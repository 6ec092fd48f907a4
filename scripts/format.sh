#!/usr/bin/env bash
# Formats the C++ sources with clang-format and the project's .clang-format.
# Usage: scripts/format.sh            format every source in place
#        scripts/format.sh --check    change nothing; name each source that
#                                     differs and exit non-zero if any does
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
check=0
case "${1:-}" in
    --check) check=1 ;;
    "") ;;
    *) echo "usage: $0 [--check]" >&2; exit 2 ;;
esac
if ! command -v clang-format >/dev/null; then
    echo "clang-format is missing: run scripts/install-deps.sh" >&2
    exit 2
fi

# The tracked sources, or every source below the tree outside a checkout.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    list() { git ls-files -z -- '*.cpp' '*.h'; }
else
    list() { find . -path ./build -prune -o \( -name '*.cpp' -o -name '*.h' \) -type f -print0; }
fi

if ((check)); then
    differing=$(list | xargs -0 -r -n 16 -P "$(nproc)" sh -c '
        for f in "$@"; do clang-format --style=file "$f" | cmp -s - "$f" || echo "$f"; done' sh | sort)
    if [[ -n "$differing" ]]; then
        echo "These sources differ from the house formatting (scripts/format.sh formats them):" >&2
        echo "$differing" >&2
        exit 1
    fi
else
    list | xargs -0 -r -n 16 -P "$(nproc)" clang-format --style=file -i
fi
