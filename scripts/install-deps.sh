#!/usr/bin/env bash
# Installs the Debian packages listed in scripts/packages.txt, and any named
# as arguments, that are not installed yet. Says nothing when everything is
# already there.
# Usage: scripts/install-deps.sh [extra package...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

missing=()
while read -r pkg; do
    [[ -z "$pkg" || "$pkg" == \#* ]] && continue
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$pkg")
    fi
done < <(cat "$here/packages.txt"; printf '%s\n' "$@")

((${#missing[@]} == 0)) && exit 0

echo "Installing: ${missing[*]}"
sudo=""
if [[ $(id -u) -ne 0 ]]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
