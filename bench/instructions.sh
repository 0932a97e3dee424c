#!/usr/bin/env bash
# Counts the instructions palkeep and the floor run from start to their first message box,
# with callgrind (repeatable, unlike wall-clock time), and prints palkeep's biggest costs.
# usage: bench/instructions.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
command -v valgrind >/dev/null || scripts/setup.sh --instructions

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
folder="$work/drive_c/program files/microsoft internet gaming zone/common"
mkdir -p "$folder"
for i in $(seq 1 100); do printf 'Friend number %d\r\n' "$i"; done >"$folder/Friends.txt"

count() {
    QT_QPA_PLATFORM=offscreen WINEPREFIX="$work" XDG_RUNTIME_DIR="$work" \
        LD_PRELOAD="$PWD/$build/bench/libfirstbox.so" \
        valgrind --tool=callgrind --callgrind-out-file="$work/$2.out" "$build/$1" >/dev/null 2>&1
    callgrind_annotate "$work/$2.out" | awk '/PROGRAM TOTALS/ { gsub(",", "", $1); print $1 }'
}

palkeep=$(count palkeep palkeep)
floor=$(count bench/floor floor)
echo "instructions to the first message box: palkeep $palkeep, floor $floor, ratio $(awk "BEGIN { printf \"%.3f\", $palkeep / $floor }")"
echo "palkeep's own code, inclusive:"
callgrind_annotate --inclusive=yes "$work/palkeep.out" | grep -E 'palkeep::|QMenuBar::QMenuBar|QListWidget::QListWidget' | grep '\[' | head -n 8
