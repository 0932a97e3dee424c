#!/usr/bin/env bash
# Renders the README's pictures on Qt's offscreen platform. With --check (as the tests run
# it) it fails when they differ from the committed ones in docs/; without, it replaces them.
set -euo pipefail
cd "$(dirname "$0")/.."
out=build/screenshots

rm -rf "$out"
QT_QPA_PLATFORM=offscreen build/palkeep_screenshots "$out" 2> >(grep -v -e 'does not support' -e XDG_RUNTIME_DIR >&2)

if [ "${1:-}" = "--check" ]; then
    for picture in "$out"/*.png; do
        if ! cmp -s "$picture" "docs/$(basename "$picture")"; then
            echo "docs/$(basename "$picture") is stale: run scripts/screenshots.sh and commit docs/"
            exit 1
        fi
    done
    echo "pictures ok: $(cd "$out" && echo *.png)"
else
    mkdir -p docs
    cp "$out"/*.png docs/
fi
