#!/usr/bin/env bash
# The Windows program: builds palkeep.exe for 64-bit (build-win64) and 32-bit (build-win32)
# Windows with mingw-w64, runs the 64-bit build's tests under Wine, checks both programs'
# imports, makes each build's zip and installer, installs and uninstalls the 64-bit installer
# under Wine, and runs the start-up benchmark briefly. 32-bit Wine cannot run here: the 32-bit
# build is built and checked.
#
#   scripts/windows.sh            all of the above
#   scripts/windows.sh --package  build and package only
set -euo pipefail
cd "$(dirname "$0")/.."

tests=1
[ "${1:-}" != --package ] || tests=0

scripts/setup.sh --windows

for arch in win64 win32; do
  toolchain=cmake/toolchains/mingw-w64-$([ $arch = win64 ] && echo x86_64 || echo i686).cmake
  echo "== palkeep.exe for $arch"
  BUILD_TYPE=Release scripts/build.sh "build-$arch" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DBUILD_TESTING=$([ $tests = 1 ] && echo ON || echo OFF)
done

if [ $tests = 1 ]; then
  echo "== Windows tests under Wine (64-bit), and the imports of both programs"
  ctest --test-dir build-win64 --output-on-failure --parallel "$(nproc)"
  ctest --test-dir build-win32 --output-on-failure
fi

echo "== Zip and installer"
for arch in win64 win32; do
  (cd "build-$arch" && cpack | grep 'package:')
  # The zip's text files are for Notepad: every line ends in CR LF.
  python3 - build-$arch/palkeep-*-$arch.zip <<'EOF'
import re, sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    texts = [name for name in z.namelist() if name.endswith(".txt")]
    for name in texts:
        text = z.read(name)
        if re.search(rb"(?<!\r)\n", text) or not text.endswith(b"\r\n"):
            sys.exit(f"{sys.argv[1]}: {name} has a line that does not end in CR LF")
    if len(texts) != 2:
        sys.exit(f"{sys.argv[1]}: README.txt and LICENSE.txt expected, found {texts}")
EOF
done

echo "== Sizes in bytes (the program as packaged, stripped)"
for arch in win64 win32; do
  exe=$(find "build-$arch/_CPack_Packages" -path '*/ZIP/*/palkeep.exe' | head -n 1)
  zip=$(ls -t build-$arch/palkeep-*-$arch.zip | head -n 1)
  installer=$(ls -t build-$arch/palkeep-*-$arch.exe | head -n 1)
  printf '%s: palkeep.exe %s, %s %s, %s %s\n' "$arch" "$(stat -c %s "$exe")" \
    "$(basename "$zip")" "$(stat -c %s "$zip")" "$(basename "$installer")" "$(stat -c %s "$installer")"
  # The program needs no more: what grows it past this is a library dragged in unawares
  # (std::filesystem and its locales once tripled it).
  if [ $arch = win64 ] && [ "$(stat -c %s "$exe")" -gt $((450 * 1024)) ]; then
    echo "palkeep.exe ($arch) is larger than 450 KiB: see what the linker map (-Wl,-Map) pulls in" >&2
    exit 1
  fi
done

if [ $tests = 1 ]; then
  echo "== The 64-bit installer under Wine"
  scripts/windows-installer-test.sh build-win64/wineprefix build-win64/palkeep-*-win64.exe
  echo "== Start-up under Wine, briefly, so it keeps working (figures: docs/performance.md)"
  bench/windows-startup.sh build-win64 3
fi
