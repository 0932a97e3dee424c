#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite as built; checks the
# package, the pictures and the benchmarks; builds the Windows program and tests it under
# Wine (scripts/windows.sh); runs the reader's fuzzer briefly; and runs the suite again under
# AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")"

# Every package the run needs, first: none is installed in the middle of it.
scripts/setup.sh --package --fuzz --windows --code-pages
export PALKEEP_PACKAGES_READY=1
scripts/build.sh build
ctest --test-dir build --output-on-failure --parallel "$(nproc)"

echo "== Install, Debian package, and the README's pictures"
scripts/package.sh build
scripts/screenshots.sh --check

echo "== Benchmarks, briefly, so they keep working (figures: docs/performance.md)"
build/bench/bench_friendsfile --benchmark_min_time=0.01 2>&1 | grep -E '^BM_'
python3 bench/startup.py build 3
python3 bench/where.py build 200 1

scripts/windows.sh

echo "== The code pages against Wine's, under locales made for the test"
scripts/code-pages.sh build build-win64

echo "== The friends file reader under libFuzzer for ${FUZZ_SECONDS:-60} s"
scripts/fuzz.sh "${FUZZ_SECONDS:-60}"

echo "== The same suite under AddressSanitizer and UndefinedBehaviorSanitizer"
BUILD_TYPE=Debug scripts/build.sh build-asan -DPALKEEP_SANITIZE=ON -DPALKEEP_BENCH=OFF
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build-asan --output-on-failure --parallel "$(nproc)"

echo "== ./test.sh took $((SECONDS / 60)) min $((SECONDS % 60)) s"
