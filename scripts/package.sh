#!/usr/bin/env bash
# Installs the built tree into a scratch root, validates its desktop entry and AppStream
# metadata, builds the Debian package, and checks that its files and dependencies are
# where and what the desktop needs.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
id=net.palkeep.Palkeep

scripts/setup.sh desktop-file-utils appstream dpkg-dev file

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
cmake --install "$build" --prefix "$stage/usr" >/dev/null
desktop-file-validate "$stage/usr/share/applications/$id.desktop"
appstreamcli validate --no-net "$stage/usr/share/metainfo/$id.metainfo.xml"

(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls -t "$build"/palkeep_*.deb | head -n 1)
contents=$(dpkg-deb -c "$deb")
for path in usr/bin/palkeep \
            "usr/share/applications/$id.desktop" \
            "usr/share/metainfo/$id.metainfo.xml" \
            "usr/share/icons/hicolor/48x48/apps/$id.png" \
            "usr/share/icons/hicolor/scalable/apps/$id.svg"; do
    grep -q " \./$path\$" <<<"$contents" || { echo "missing from $deb: /$path"; exit 1; }
done
depends=$(dpkg-deb -f "$deb" Depends)
for needed in libqt6widgets6 libqt6gui6 libqt6core6 qt6-qpa-plugins; do
    grep -q "\b$needed\b" <<<"$depends" || { echo "$deb does not depend on $needed: $depends"; exit 1; }
done
dpkg-deb -x "$deb" "$stage/unpacked"
file -b "$stage/unpacked/usr/share/icons/hicolor/48x48/apps/$id.png" | grep -q '48 x 48' \
    || { echo "the 48x48 icon is not 48 x 48"; exit 1; }
echo "package ok: $(basename "$deb"), Depends: $depends"
