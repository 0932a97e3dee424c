#!/usr/bin/env bash
# The longest time the windows go unpainted while a name of MIB mebibytes (default 500) is
# saved, loaded and saved again: the longest gap between two progress calls. Runs it RUNS times
# (default 3) on real files in $BENCH_DIR (default /tmp).
# usage: bench/progress-gap.sh [BUILD_DIR] [MIB] [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
mib=${2:-500}
runs=${3:-3}
cmake --build "$build" --target progress_gap >/dev/null
for _ in $(seq 1 "$runs"); do
    "$build/bench/progress_gap" "$mib"
done
