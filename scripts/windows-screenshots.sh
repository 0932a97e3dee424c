#!/usr/bin/env bash
# Takes the README's pictures of the Windows program (docs/windows-*.png): palkeep.exe under
# Wine's X11 driver on a virtual display, with a small window manager. A one-off step, run by
# hand after the windows change; the tests do not need it.
#   scripts/windows-screenshots.sh [BUILD_FOLDER]   (a 64-bit Windows build; default build-win64)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build-win64}")
out=$build/screenshots

scripts/setup.sh --windows --display --win-pictures
[ -f "$build/CMakeCache.txt" ] ||
    cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-w64-x86_64.cmake >/dev/null
cmake --build "$build" --target palkeep palkeep_screenshots_win32

export WINEPREFIX=$build/wineprefix-screenshots
export WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
if [ ! -f "$WINEPREFIX/.palkeep-made" ]; then
    rm -rf "$WINEPREFIX"
    "$wine" wineboot --init >/dev/null 2>&1
    # Windows' own window frames, drawn by Wine rather than the window manager.
    "$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f >/dev/null 2>&1
    "$wineserver" -w
    ln -sf /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/"
    touch "$WINEPREFIX/.palkeep-made"
fi
rm -rf "$WINEPREFIX/drive_c/program files/microsoft internet gaming zone" "$out"
mkdir -p "$out"

xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
    openbox >/dev/null 2>&1 & manager=$!
    sleep 1
    "$0" "$1" "$2" "$3"; status=$?
    "$4" -k; kill $manager
    exit $status' \
    "$wine" "$build/src/win32/palkeep_screenshots_win32.exe" "Z:$build/palkeep.exe" "Z:$out" "$wineserver"

# BMP as taken to PNG, with the standard library only.
python3 - "$out" <<'PY'
import pathlib, struct, sys, zlib
for bmp in pathlib.Path(sys.argv[1]).glob("*.bmp"):
    data = bmp.read_bytes()
    offset, = struct.unpack_from("<I", data, 10)
    width, height = struct.unpack_from("<ii", data, 18)
    stride = (width * 3 + 3) & ~3
    rows = []
    for y in range(height):
        row = data[offset + (height - 1 - y) * stride:][:width * 3]
        rows.append(b"\0" + bytes(row[i + 2 - 2 * (i % 3)] for i in range(width * 3)))
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
           + chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b""))
    bmp.with_suffix(".png").write_bytes(png)
PY
mkdir -p docs
cp "$out"/windows-*.png docs/
echo "pictures: $(cd docs && echo windows-*.png)"
