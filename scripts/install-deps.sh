#!/usr/bin/env bash
# Installs the Debian packages listed in scripts/packages.txt, and any named
# as arguments, that are not installed yet. Says nothing when everything is
# already there.
# Usage: scripts/install-deps.sh [extra package...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

wanted=()
while read -r pkg; do
    [[ -z "$pkg" || "$pkg" == \#* ]] && continue
    wanted+=("$pkg")
done < <(cat "$here/packages.txt"; printf '%s\n' "$@")

# One package query for all of them (one each took seconds); names dpkg does
# not know are simply not listed.
declare -A installed=()
while IFS=$'\t' read -r pkg status; do
    [[ "$status" == "install ok installed" ]] && installed["$pkg"]=1
done < <(dpkg-query -W -f='${Package}\t${Status}\n' "${wanted[@]}" 2>/dev/null || true)

missing=()
for pkg in "${wanted[@]}"; do
    [[ -n "${installed[$pkg]:-}" ]] || missing+=("$pkg")
done

((${#missing[@]} == 0)) && exit 0

echo "Installing: ${missing[*]}"
sudo=""
if [[ $(id -u) -ne 0 ]]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
