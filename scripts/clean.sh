#!/usr/bin/env bash
# Removes what ./test.sh and ./run.sh leave behind, and prints each thing with its size first.
#
#   scripts/clean.sh          this clone's build folders (the Wine prefix of build-win64
#                             included) and its standard-user Wine prefix under palkeep-wine's
#                             home, and what Wine's menu builder made for the installer test
#   scripts/clean.sh --list   only prints them, with their sizes
#   scripts/clean.sh --user   the above, then the system user palkeep-wine with its home, when
#                             no other clone's prefix is left in it
#
# The Debian packages scripts/setup.sh installed stay: other programs may need them.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd -P)

mode=clean
case "${1:-}" in
"") ;;
--list) mode=list ;;
--user) mode=user ;;
*) echo "usage: $0 [--list | --user]" >&2; exit 2 ;;
esac

user=palkeep-wine
home=$(getent passwd "$user" | cut -d: -f6 || true)

paths=()
for dir in build*/ fuzz-corpus/; do
    [ -d "$dir" ] && paths+=("$root/${dir%/}")
done
if [ -n "$home" ]; then
    # scripts/wine.sh names the prefix after the build folder's own prefix.
    hash=$(printf '%s' "$(realpath -m "$root/build-win64/wineprefix")" | sha256sum | cut -c1-16)
    for path in "$home/prefixes/$hash-standard-user"{,.lock,.log}; do
        [ -e "$path" ] && paths+=("$path")
    done
fi
# The installer test's Start-menu entry, as Wine's menu builder copies it to the desktop.
data=${XDG_DATA_HOME:-$HOME/.local/share}
for path in "$data"/icons/hicolor/*/apps/*_palkeep.0.png "$data/applications/wine/Programs/Palkeep" \
            "$data/desktop-directories/wine-Programs-Palkeep.directory"; do
    [ -e "$path" ] && paths+=("$path")
done

if [ ${#paths[@]} -eq 0 ]; then
    echo "nothing to remove"
else
    du -sch "${paths[@]}"
fi
[ -z "$home" ] || echo "system user $user, home $home ($(du -sh "$home" | cut -f1))"
[ "$mode" != list ] || exit 0

if [ -d build-win64/wineprefix ]; then
    # A Wine server still running there would hold the prefix.
    WINEPREFIX="$root/build-win64/wineprefix" "$(command -v wineserver || echo /usr/lib/wine/wineserver)" -k 2>/dev/null || true
fi
[ ${#paths[@]} -eq 0 ] || rm -rf -- "${paths[@]}"
echo "removed"

if [ "$mode" = user ] && [ -n "$home" ]; then
    left=$(find "$home/prefixes" -mindepth 1 -maxdepth 1 -name '*-standard-user' 2>/dev/null | wc -l)
    if [ "$left" -gt 0 ]; then
        echo "kept the system user $user: $home/prefixes holds the prefixes of $left other clones"
    else
        userdel --remove "$user" 2>/dev/null || { echo "removing the system user $user needs root" >&2; exit 1; }
        echo "removed the system user $user and $home"
    fi
fi
