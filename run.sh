#!/usr/bin/env bash
# Installs what is missing, builds, and starts palkeep.
set -euo pipefail
cd "$(dirname "$0")"

headless=0
[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] || headless=1
extra=()
[ "$headless" -eq 0 ] || extra=(xvfb xauth)

scripts/setup.sh "${extra[@]}"
scripts/build.sh build

if [ "$headless" -eq 1 ]; then
  echo "No display found: starting palkeep on a virtual X display (xvfb-run)."
  exec xvfb-run -a build/palkeep
fi
exec build/palkeep
