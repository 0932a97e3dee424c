#!/usr/bin/env bash
# Installs the built tree into a scratch root, validates its desktop entry and AppStream
# metadata, checks that the scalable icon stays inside its tile at every size, builds the
# Debian package, checks that its files and dependencies are where and what the desktop
# needs, and fails when lintian finds an error in it. Builds what it installs first, and only
# that, so it works after ./run.sh as after a full build.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
id=net.palkeep.Palkeep

scripts/setup.sh --package
[ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target palkeep palkeep_icon_png palkeep_docs_gz

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
# As the README installs it: the program stripped of its debugging symbols.
cmake --install "$build" --prefix "$stage/usr" --strip >/dev/null
desktop-file-validate "$stage/usr/share/applications/$id.desktop"
# A file handed over by the desktop opens in palkeep; no MIME type is claimed, as any text file
# might be a friends list and most are not.
grep -qx 'Exec=palkeep %f' "$stage/usr/share/applications/$id.desktop" \
    || { echo "the desktop entry does not open a file it is given: $(grep '^Exec=' "$stage/usr/share/applications/$id.desktop")"; exit 1; }
! grep -q '^MimeType=' "$stage/usr/share/applications/$id.desktop" \
    || { echo "the desktop entry claims a MIME type"; exit 1; }
appstreamcli validate --no-net "$stage/usr/share/metainfo/$id.metainfo.xml"

# Rendered at each size, the icon may cover no pixel more than its bare tile does: the
# tile is the icon without its <g> of figures.
python3 - "$stage/usr/share/icons/hicolor/scalable/apps/$id.svg" "$stage" <<'PYTHON'
import re, struct, subprocess, sys, zlib

svg, work = sys.argv[1], sys.argv[2]
with open(svg) as f:
    icon = f.read()
tile = re.sub(r'<g\b.*?</g>', '', icon, flags=re.S)
assert tile != icon, 'the icon has no <g> of figures'
with open(f'{work}/tile.svg', 'w') as f:
    f.write(tile)

def alpha(source, size):
    png = f'{work}/render.png'
    subprocess.run(['rsvg-convert', '-w', str(size), '-h', str(size), source, '-o', png], check=True)
    with open(png, 'rb') as f:
        data = f.read()
    pos, idat = 8, b''
    while pos < len(data):
        length, kind = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b'IHDR':
            width, height, depth, colour, _, _, interlace = struct.unpack('>IIBBBBB', body)
            assert (depth, colour, interlace) == (8, 6, 0), 'rsvg-convert wrote no plain 8-bit RGBA'
        elif kind == b'IDAT':
            idat += body
        pos += 12 + length
    raw, stride = zlib.decompress(idat), width * 4
    rows, prev = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):  # undo the PNG row filter
            a, b, c = (line[i - 4] if i >= 4 else 0), prev[i], (prev[i - 4] if i >= 4 else 0)
            if kind == 4:
                p = a + b - c
                a = a if abs(p - a) <= abs(p - b) and abs(p - a) <= abs(p - c) else b if abs(p - b) <= abs(p - c) else c
            line[i] = (line[i] + (0, a, b, (a + b) // 2, a)[kind]) & 255
        rows.append(line[3::4])
        prev = line
    return rows

for size in [*range(16, 65), 96, 128, 256]:
    outside = [(x, y) for y, (shown, bare) in enumerate(zip(alpha(svg, size), alpha(f'{work}/tile.svg', size)))
               for x in range(size) if shown[x] > bare[x] + 8]
    if outside:
        sys.exit(f'at {size} x {size} the icon covers {len(outside)} pixels outside its tile, e.g. {outside[:4]}')
PYTHON

(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls -t "$build"/palkeep_*.deb | head -n 1)
contents=$(dpkg-deb -c "$deb")
for path in usr/bin/palkeep \
            "usr/share/applications/$id.desktop" \
            "usr/share/metainfo/$id.metainfo.xml" \
            "usr/share/icons/hicolor/48x48/apps/$id.png" \
            "usr/share/icons/hicolor/scalable/apps/$id.svg" \
            usr/share/man/man1/palkeep.1.gz \
            usr/share/doc/palkeep/copyright \
            usr/share/doc/palkeep/changelog.gz; do
    grep -q " \./$path\$" <<<"$contents" || { echo "missing from $deb: /$path"; exit 1; }
done
depends=$(dpkg-deb -f "$deb" Depends)
for needed in libqt6widgets6 libqt6gui6 libqt6core6 qt6-qpa-plugins; do
    grep -q "\b$needed\b" <<<"$depends" || { echo "$deb does not depend on $needed: $depends"; exit 1; }
done
dpkg-deb -x "$deb" "$stage/unpacked"
file -b "$stage/unpacked/usr/share/icons/hicolor/48x48/apps/$id.png" | grep -q '48 x 48' \
    || { echo "the 48x48 icon is not 48 x 48"; exit 1; }
for program in "$stage/usr/bin/palkeep" "$stage/unpacked/usr/bin/palkeep"; do
    file -b "$program" | grep -q ', stripped' || { echo "not stripped: $program ($(file -b "$program"))"; exit 1; }
done
# Errors fail; warnings and notes are shown.
lintian --fail-on error --tag-display-limit 0 "$deb" 2> >(grep -v 'running with root privileges' >&2)
echo "package ok: $(basename "$deb"), Depends: $depends"
