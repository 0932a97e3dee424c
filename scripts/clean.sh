#!/usr/bin/env bash
# Removes what ./test.sh and ./run.sh leave behind, and prints each thing with its size first.
#
#   scripts/clean.sh          this clone's build folders (the Wine prefix of build-win64
#                             included) and its standard-user Wine prefix under palkeep-wine's
#                             home, the folders Wine's server left in /tmp for those prefixes,
#                             and what Wine's menu builder made for the installer test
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

# Wine's server keeps a folder for each prefix in /tmp, named after the prefix's device and
# inode, and leaves it there when it ends: Debian's Wine in a folder of its own,
# /tmp/wine-XXXXXX, which the prefix's file `wineserver` names; upstream Wine in /tmp/.wine-UID.
server_folders() {
    local prefix=$1 server name tmp
    server=server-$(stat -c %D "$prefix")-$(printf '%x' "$(stat -c %i "$prefix")")
    name=$(cat "$prefix/wineserver" 2>/dev/null || true)
    if [[ "$name" =~ ^wine-[A-Za-z0-9]+$ ]]; then
        for tmp in "${TMPDIR:-/tmp}" /tmp; do
            if [ -d "$tmp/$name/$server" ]; then
                echo "$tmp/$name"
                break
            fi
        done
    fi
    tmp=/tmp/.wine-$(stat -c %u "$prefix")/$server
    [ ! -d "$tmp" ] || echo "$tmp"
}

paths=()
prefixes=()
for dir in build*/ fuzz-corpus/; do
    [ -d "$dir" ] && paths+=("$root/${dir%/}")
done
for dir in build*/wineprefix*/; do
    [ -d "$dir" ] && prefixes+=("$root/${dir%/}")
done
if [ -n "$home" ]; then
    # scripts/wine.sh names the prefix after the build folder's own prefix.
    hash=$(printf '%s' "$(realpath -m "$root/build-win64/wineprefix")" | sha256sum | cut -c1-16)
    for path in "$home/prefixes/$hash-standard-user"{,.lock,.log}; do
        [ -e "$path" ] && paths+=("$path")
    done
    [ -d "$home/prefixes/$hash-standard-user" ] && prefixes+=("$home/prefixes/$hash-standard-user")
fi
running=() # this clone's prefixes whose Wine server still runs (its socket is there)
for prefix in ${prefixes[@]+"${prefixes[@]}"}; do
    while IFS= read -r path; do
        paths+=("$path")
        if [[ "$prefix" = "$root"/* ]] && find "$path" -maxdepth 2 -type s -name socket | grep -q .; then
            running+=("$prefix")
        fi
    done < <(server_folders "$prefix")
done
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

# A Wine server still running would hold its prefix. (Asked to stop where none runs, it would
# make a new server folder.)
for prefix in ${running[@]+"${running[@]}"}; do
    WINEPREFIX="$prefix" "$(command -v wineserver || echo /usr/lib/wine/wineserver)" -k 2>/dev/null || true
done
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
