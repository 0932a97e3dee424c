#!/usr/bin/env bash
# Runs the Windows build's programs under the 64-bit Wine, without a display.
#
#   wine.sh start PREFIX               make the prefix if needed, start its Wine server for good
#   wine.sh stop PREFIX                stop that server
#   wine.sh run PREFIX PROGRAM ARG...  put the prefix's drive C back as it was made, run PROGRAM
#   wine.sh exec PREFIX PROGRAM ARG... run PROGRAM, leaving drive C as it is
#   wine.sh standard-user PREFIX PROGRAM ARG...
#                                      run PROGRAM as a standard Windows user would: see below
#
# Each build folder has its own prefix, made once (under a lock, as ctest runs several of these
# at once): Wine's null graphics driver, the fonts Debian ships for Wine, no Mono or Gecko prompt.
#
# Wine has no rights of its own: a file is as writable as the Linux user running Wine may
# write it, and root may write anything. So a standard user's refusals are made with a
# second prefix, PREFIX-standard-user, run by the unprivileged system user palkeep-wine,
# in which root owns Program Files, and the gaming service's folder in it holds a Friends.txt
# with two names (as a Windows Vista or later machine with the service installed has it).
# PALKEEP_STANDARD_USER=1 tells the program so. Only root can set this up; others get 77.
# That user may not be able to reach the build folder at all (a clone in a private folder, as
# `mktemp -d` makes): its prefix lives in its own home, and the program is run from a copy in
# the prefix's drive C.
set -euo pipefail

command=$1
prefix=$(realpath -m "$2")
shift 2

export WINEARCH=win64
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="mscoree,mshtml="
wine=$(command -v wine64 || true)
[ -n "$wine" ] || wine=/usr/lib/wine/wine64
[ -x "$wine" ] || wine=wine
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)

standard_user=palkeep-wine
as=() # the command prefix that runs Wine as the standard user, when it is the one
if [ "$command" = standard-user ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "wine.sh: only root can run a program as a standard user; skipped" >&2
    exit 77
  fi
  id "$standard_user" >/dev/null 2>&1 ||
    useradd --system --create-home --home-dir "/var/lib/$standard_user" --shell /usr/sbin/nologin "$standard_user"
  home=$(getent passwd "$standard_user" | cut -d: -f6)
  # One prefix per build folder, named after where that folder is.
  prefix="$home/prefixes/$(printf '%s' "$prefix" | sha256sum | cut -c1-16)-standard-user"
  install -d -o "$standard_user" -g "$(id -gn "$standard_user")" "$home/prefixes"
  as=(runuser -u "$standard_user" -- env HOME="$home")
  export PALKEEP_STANDARD_USER=1
fi
export WINEPREFIX="$prefix"

make_prefix() {
  [ -f "$prefix/.palkeep-made" ] && return
  mkdir -p "$(dirname "$prefix")"
  exec 9>"$prefix.lock"
  flock 9
  if [ ! -f "$prefix/.palkeep-made" ]; then
    rm -rf "$prefix"
    mkdir "$prefix"
    [ ${#as[@]} -eq 0 ] || chown "$standard_user:" "$prefix"
    if ! (cd "$prefix" && "${as[@]}" "$wine" wineboot --init >"$prefix.log" 2>&1 </dev/null); then
      echo "wine.sh: could not make the Wine prefix $prefix:" >&2
      tail -n 20 "$prefix.log" >&2
      exit 1
    fi
    (cd "$prefix" && "${as[@]}" "$wine" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1 </dev/null)
    (cd "$prefix" && "${as[@]}" "$wineserver" -w)
    ln -sf /usr/share/wine/fonts/* "$prefix/drive_c/windows/Fonts/"
    if [ ${#as[@]} -gt 0 ]; then
      local service="$prefix/drive_c/Program Files/Microsoft Internet Gaming Zone/common"
      mkdir -p "$service"
      printf 'Ann\r\nBob\r\n' >"$service/Friends.txt"
      chown -R root:root "$prefix/drive_c/Program Files" "$prefix/drive_c/Program Files (x86)"
      chmod -R go-w "$prefix/drive_c/Program Files" "$prefix/drive_c/Program Files (x86)"
    fi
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
  # A server still ending (a stop just before, or the last program's) would make the new
  # one fail at once: end it, and wait until it has gone.
  "$wineserver" -k >/dev/null 2>&1 || true
  "$wineserver" -w >/dev/null 2>&1 || true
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
standard-user)
  make_prefix
  reset_drive
  # A folder under Program Files anyone may add files to, sticky as /tmp is, with root's list
  # in it that anyone may write: the user may not replace it. reset_drive removes it again.
  shared="$prefix/drive_c/Program Files/palkeep-shared"
  mkdir -p "$shared"
  chmod 1777 "$shared"
  printf 'Ann\r\nBob\r\n' >"$shared/Friends.txt"
  chmod 666 "$shared/Friends.txt"
  # The program runs from a copy the user may read, in a folder of the prefix's own.
  program=$1
  shift
  copy="$prefix/drive_c/palkeep-program/$(basename "$program")"
  install -D -m 0755 -o "$standard_user" "$program" "$copy"
  # This user's server is not the one kept running: end it, and all it started, with the
  # program, so that nothing holds on to the test's output.
  status=0
  (cd "$prefix" && "${as[@]}" "$wine" "$copy" "$@") || status=$?
  rm -rf "$prefix/drive_c/palkeep-program"
  (cd "$prefix" && "${as[@]}" "$wineserver" -k >/dev/null 2>&1) || true
  exit $status
  ;;
*)
  echo "usage: $0 start|stop|run|exec|standard-user PREFIX [PROGRAM ARG...]" >&2
  exit 2
  ;;
esac
