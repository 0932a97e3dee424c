#!/usr/bin/env bash
# Configures and builds into the given folder (default: build) with extra CMake arguments.
# TARGET=name builds that target alone.
set -euo pipefail
dir=${1:-build}
shift || true
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" "$@" >/dev/null
cmake --build "$dir" --parallel "$(nproc)" ${TARGET:+--target "$TARGET"}
