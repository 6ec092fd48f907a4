#!/usr/bin/env bash
# Installs what is missing, builds the programs (the analyser and its
# companions, not the tests and benchmarks) in release mode and starts the
# analyser.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" release Trevonix Feldrake Morsquet Lumacet

analyser="$root/build/release/bin/Trevonix"
if [[ -x "$analyser" ]]; then
    exec "$analyser" "$@"
fi
echo "Built the libraries; the analyser ($analyser) is not part of the build yet."
