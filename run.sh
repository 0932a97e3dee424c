#!/usr/bin/env bash
# Installs what is missing, builds the program and what `cmake --install build` installs with
# it (the 48-pixel icon, the packed manual page and changelog; no tests, benchmarks or other
# tools), and starts it. Without a display it starts it on a virtual one and saves a picture.
set -euo pipefail
cd "$(dirname "$0")"

headless=0
[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] || headless=1
extra=()
[ "$headless" -eq 0 ] || extra=(xvfb x11-utils scrot)

scripts/setup.sh "${extra[@]}"
TARGET=palkeep scripts/build.sh build
cmake --build build --parallel "$(nproc)" --target palkeep_icon_png palkeep_docs_gz

if [ "$headless" -eq 0 ]; then
    exec build/palkeep
fi

screenshot=$PWD/build/palkeep-screen.png
echo "No display here (DISPLAY and WAYLAND_DISPLAY are empty), so nobody could see palkeep's window."
echo "Starting it on a virtual X display (Xvfb) instead; a picture of that display goes to $screenshot."

# Xvfb picks a free display number and writes it to the pipe.
exec 3< <(exec Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp 2>/dev/null)
xvfb=$!
read -r -t 30 number <&3 || { echo "Xvfb did not start"; exit 1; }
export DISPLAY=:$number
palkeep=
stop() {
    [ -z "$palkeep" ] || kill "$palkeep" 2>/dev/null || true
    kill "$xvfb" 2>/dev/null || true
    wait 2>/dev/null || true
}
trap stop EXIT
trap 'exit 130' INT TERM

build/palkeep &
palkeep=$!

# Every start ends with a message box (the count, or what failed): wait for it to show.
for _ in $(seq 100); do
    xwininfo -root -tree 2>/dev/null | grep -q '"MS-Palkeep"' && break
    kill -0 "$palkeep" 2>/dev/null || break
    sleep 0.1
done
sleep 0.5
scrot --overwrite "$screenshot"
echo "Picture of the virtual display $DISPLAY: $screenshot"
echo "palkeep (process $palkeep) now waits there for a click nobody can give."
echo "Stop it with Ctrl+C here, or from another terminal: kill $palkeep"
wait "$palkeep" || true
