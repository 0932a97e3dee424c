#!/usr/bin/env bash
# Installs what is missing, builds the program and what `cmake --install build` installs with
# it (the 48-pixel icon, the packed manual page and changelog; no tests, benchmarks or other
# tools), and starts it. Without a display it starts it on a virtual one and saves a picture.
#
#   ./run.sh                start palkeep
#   ./run.sh --first-start  on a virtual display, take the README's First start steps in the
#                           Wine prefix $WINEPREFIX names: OK, type Ann, Add New Friend, SAVE,
#                           EXIT; a picture after SAVE
set -euo pipefail
cd "$(dirname "$0")"

walk=0
case "${1:-}" in
"") ;;
--first-start) walk=1 ;;
*) echo "usage: $0 [--first-start]" >&2; exit 2 ;;
esac
if [ "$walk" -eq 1 ] && [ -z "${WINEPREFIX:-}" ]; then
    # Never the user's own list: the steps add a name and save it.
    echo "--first-start edits the friends file of the Wine prefix WINEPREFIX names: set it first, as the README's First start does" >&2
    exit 2
fi

headless=$walk
[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] || headless=1
extra=()
[ "$headless" -eq 0 ] || extra=(--display)
[ "$walk" -eq 0 ] || extra+=(--first-start)

scripts/setup.sh "${extra[@]}"
TARGET=palkeep scripts/build.sh build
cmake --build build --parallel "$(nproc)" --target palkeep_icon_png palkeep_docs_gz

if [ "$headless" -eq 0 ]; then
    exec build/palkeep
fi

screenshot=$PWD/build/palkeep-screen.png
if [ "$walk" -eq 0 ]; then
    echo "No display here (DISPLAY and WAYLAND_DISPLAY are empty), so nobody could see palkeep's window."
fi
echo "Starting it on a virtual X display (Xvfb); a picture of that display goes to $screenshot."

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

if [ "$walk" -eq 0 ]; then
    echo "palkeep (process $palkeep) now waits there for a click nobody can give."
    echo "Stop it with Ctrl+C here, or from another terminal: kill $palkeep"
    wait "$palkeep" || true
    exit 0
fi

# The First start, by keyboard, in the main window's Tab order: the name box, Add New Friend,
# the list, SAVE, EXIT.
# --where's first line names the file in use, from its first slash.
file=$(build/palkeep --where | sed -n '1s|^[^/]*/|/|p' || true)
if [ -z "$file" ]; then
    echo "palkeep found no friends file in $WINEPREFIX (see the picture, and build/palkeep --where)"
    exit 1
fi
before=$(od -c "$file" 2>/dev/null || true)
box=$(xdotool search --name '^MS-Palkeep$' | tail -n 1)
xdotool windowfocus --sync "$box" key Return
echo "Pressed OK; typing Ann, pressing Add New Friend and SAVE"
xdotool type --delay 50 Ann
xdotool key Tab space Tab Tab Tab space
for _ in $(seq 300); do
    [ "$(od -c "$file" 2>/dev/null || true)" = "$before" ] || break
    kill -0 "$palkeep" 2>/dev/null || break
    sleep 0.1
done
screenshot=$PWD/build/palkeep-first-start.png
scrot --overwrite "$screenshot"
echo "Picture after SAVE: $screenshot"
if [ "$(od -c "$file" 2>/dev/null || true)" = "$before" ]; then
    echo "The friends file did not change: palkeep shows why in the picture"
    exit 1
fi
xdotool key Tab space
for _ in $(seq 100); do
    kill -0 "$palkeep" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$palkeep" 2>/dev/null; then
    echo "palkeep did not end at EXIT: see the picture"
    exit 1
fi
wait "$palkeep" || true
palkeep=
echo "Pressed EXIT. $file now holds:"
od -c "$file"
