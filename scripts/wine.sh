#!/usr/bin/env bash
# Runs the Windows build's programs under the 64-bit Wine, without a display.
#
#   wine.sh start PREFIX              make the prefix if needed, start its Wine server for good
#   wine.sh stop PREFIX               stop that server
#   wine.sh run PREFIX PROGRAM ARG... put the prefix's drive C back as it was made, run PROGRAM
#   wine.sh exec PREFIX PROGRAM ARG... run PROGRAM, leaving drive C as it is
#
# Each build folder has its own prefix, made once (under a lock, as ctest runs several of these
# at once): Wine's null graphics driver, the fonts Debian ships for Wine, no Mono or Gecko prompt.
set -euo pipefail

command=$1
prefix=$(realpath -m "$2")
shift 2

export WINEPREFIX="$prefix"
export WINEARCH=win64
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="mscoree,mshtml="
wine=$(command -v wine64 || true)
[ -n "$wine" ] || wine=/usr/lib/wine/wine64
[ -x "$wine" ] || wine=wine
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)

make_prefix() {
  [ -f "$prefix/.palkeep-made" ] && return
  mkdir -p "$(dirname "$prefix")"
  exec 9>"$prefix.lock"
  flock 9
  if [ ! -f "$prefix/.palkeep-made" ]; then
    rm -rf "$prefix"
    "$wine" wineboot --init >/dev/null 2>&1
    "$wine" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
    "$wineserver" -w
    ln -sf /usr/share/wine/fonts/* "$prefix/drive_c/windows/Fonts/"
    (cd "$prefix" && find drive_c | LC_ALL=C sort) >"$prefix/.palkeep-drive-c"
    touch "$prefix/.palkeep-made"
  fi
  flock -u 9
  exec 9>&-
}

# Removes whatever the last test left on drive C.
reset_drive() {
  (cd "$prefix" && LC_ALL=C comm -13 .palkeep-drive-c <(find drive_c | LC_ALL=C sort) |
    while IFS= read -r path; do rm -rf -- "$path"; done)
}

case "$command" in
start)
  make_prefix
  # The server, and the system processes the first program starts (services, explorer, ...),
  # keep running: their output is sent away, so that ctest does not wait for them to close it.
  "$wineserver" -p >/dev/null 2>&1 </dev/null
  "$wine" cmd /c exit >/dev/null 2>&1 </dev/null
  ;;
stop)
  "$wineserver" -k >/dev/null 2>&1 || true
  "$wineserver" -w >/dev/null 2>&1 || true
  ;;
run)
  make_prefix
  reset_drive
  exec "$wine" "$@"
  ;;
exec)
  make_prefix
  exec "$wine" "$@"
  ;;
*)
  echo "usage: $0 start|stop|run|exec PREFIX [PROGRAM ARG...]" >&2
  exit 2
  ;;
esac
