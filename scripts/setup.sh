#!/usr/bin/env bash
# Installs the Debian packages that are missing, once: the base group of scripts/packages.txt
# (what a build needs), the groups named as options, and any package named as an argument.
#
#   scripts/setup.sh                          the base group: build palkeep, run its suites
#   scripts/setup.sh --windows --package ...  also these groups (see scripts/packages.txt)
#   scripts/setup.sh NAME...                  also these packages
#
# ./test.sh installs every group it needs first and sets PALKEEP_PACKAGES_READY=1: a package
# still missing after that is an error, since it would be installed in the middle of the run.
set -euo pipefail
list="$(dirname "$0")/packages.txt"

group() {
  local line
  line=$(grep -E "^$1[[:space:]]" "$list") || { echo "scripts/setup.sh: no group $1 in $list" >&2; exit 2; }
  read -r -a named <<<"${line#"$1"}"
  packages+=("${named[@]}")
}

packages=()
group base
for arg in "$@"; do
  case "$arg" in
  --*) group "${arg#--}" ;;
  *) packages+=("$arg") ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -gt 0 ] || exit 0

if [ "${PALKEEP_PACKAGES_READY:-}" = 1 ]; then
  echo "scripts/setup.sh: ${missing[*]} would be installed in the middle of ./test.sh:" \
    "name each in a group of $list that ./test.sh installs at its start" >&2
  exit 1
fi
echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
