#!/usr/bin/env bash
# Start-up of palkeep.exe against a bare Win32 floor under Wine (bench/windows/startup.cpp),
# on a full 100-name friends file in the build's Wine prefix: the floor is one window and one
# message box, bare and with palkeep's manifest. Then the programs' sizes.
#   bench/windows-startup.sh [BUILD_DIR] [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-win64}
runs=${2:-40}
prefix="$build/wineprefix"

scripts/wine.sh start "$prefix"
trap 'scripts/wine.sh stop "$prefix"' EXIT
windows() { echo "Z:$(realpath "$1" | tr / '\\')"; }
scripts/wine.sh run "$prefix" "$build/bench/windows/startup.exe" "$runs" \
  "$(windows "$build/bench/windows/floor.exe")" "$(windows "$build/bench/windows/floor_manifest.exe")" \
  "$(windows "$build/palkeep.exe")"

echo
echo "| program | size | size stripped |"
echo "|---|---|---|"
for dir in build-win64 build-win32; do
  for exe in "$dir/palkeep.exe" "$dir/bench/windows/floor.exe" "$dir/bench/windows/floor_manifest.exe"; do
    [ -f "$exe" ] || continue
    triple=$([ "$dir" = build-win32 ] && echo i686 || echo x86_64)-w64-mingw32
    stripped=$(mktemp)
    "$triple-strip" -o "$stripped" "$exe"
    echo "| $exe | $(stat -c %s "$exe") bytes | $(stat -c %s "$stripped") bytes |"
    rm -f "$stripped"
  done
done
