#!/usr/bin/env bash
# Builds the reader's fuzz target with clang and runs it for the given number of seconds
# (default 60), starting from the seeds and the corpus of earlier runs.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
dir=${FUZZ_BUILD_DIR:-build-fuzz}

scripts/setup.sh --fuzz
CC=clang CXX=clang++ BUILD_TYPE=RelWithDebInfo scripts/build.sh "$dir" -DPALKEEP_FUZZ=ON -DBUILD_TESTING=OFF

corpus=$dir/corpus
mkdir -p "$corpus"
log=$dir/fuzz.log
status=0
"$dir"/fuzz/fuzz_reader "$corpus" fuzz/seeds \
    -artifact_prefix="$dir/" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -max_len=1048576 -print_final_stats=1 \
    >"$log" 2>&1 || status=$?
grep -aE '^INFO: seed corpus|^stat::(number_of_executed_units|peak_rss_mb)|ERROR|SUMMARY|fuzz_reader:|^artifact' "$log" || true
if [ "$status" -ne 0 ]; then
    tail -n 40 "$log"
    echo "fuzz_reader found a fault (exit $status); the input is saved as crash-*/timeout-* above"
fi
exit "$status"
