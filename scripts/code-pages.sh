#!/usr/bin/env bash
# The code pages against Wine's: each page's table against MultiByteToWideChar, and for each
# environment of the table the ANSI code page a Windows program gets against the one palkeep
# names, with a name the Windows program writes read back by palkeep. The locales are made
# into build/locales (scripts/locales.sh), so the system's own locale set stays as it is.
#   scripts/code-pages.sh [BUILD [WIN64_BUILD]]   (default: build, build-win64, both built)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
win64=${2:-build-win64}
# Glyphs for every script a name may be in: Cyrillic, Greek and Hebrew come with DejaVu; CJK.
scripts/setup.sh --code-pages
scripts/locales.sh "$build/locales"
cmake --build "$build" --target palkeep codepage_dump >/dev/null
cmake --build "$win64" --target codepage_probe >/dev/null
scripts/wine.sh start "$win64/wineprefix"
trap 'scripts/wine.sh stop "$win64/wineprefix"' EXIT
python3 src/friends/tests/check_code_pages.py tables "$build" "$win64"
python3 src/friends/tests/check_code_pages.py locales "$build" "$win64" "$PWD/$build/locales"
