#!/usr/bin/env bash
# Installs palkeep silently under Wine, checks the program and its Start-menu entry are where
# they belong; with palkeep.exe running, checks that a silent uninstall and a silent install
# fail and change nothing; then uninstalls it silently and checks they are gone.
#   windows-installer-test.sh PREFIX INSTALLER.exe
set -euo pipefail

prefix=$(realpath -m "$1")
installer=$(realpath "$2")
wine="$(dirname "$0")/wine.sh"
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
drive="$prefix/drive_c"

program="$drive/Program Files/Palkeep/palkeep.exe"
uninstaller="$drive/Program Files/Palkeep/Uninstall.exe"
# Installed for all users when the installer has administrator rights, as it has under Wine.
shortcut="$drive/ProgramData/Microsoft/Windows/Start Menu/Programs/Palkeep/Palkeep.lnk"

fail() { echo "installer test: $*" >&2; exit 1; }

"$wine" stop "$prefix"
"$wine" run "$prefix" "$installer" /S
WINEPREFIX="$prefix" "$wineserver" -w
[ -f "$program" ] || fail "no $program"
[ -f "$uninstaller" ] || fail "no $uninstaller"
[ -f "$shortcut" ] || fail "no Start-menu entry $shortcut"
cmp -s "$program" "$(dirname "$installer")/_CPack_Packages/"*/NSIS/*/palkeep.exe ||
  fail "the installed palkeep.exe is not the one packaged"
grep -qa 'palkeep.exe' "$shortcut" || fail "the Start-menu entry does not lead to palkeep.exe"
# What Windows' list of programs reads, and the installer's own key.
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Palkeep'
vendor_key='HKLM\Software\Palkeep developers'
reg() { "$wine" exec "$prefix" reg "$@" 2>/dev/null </dev/null | tr -d '\r'; }
reg query "$uninstall_key" /v InstallLocation | grep -q 'InstallLocation.*REG_SZ.*C:\\Program Files\\Palkeep$' ||
  fail "no InstallLocation in $uninstall_key"
size=$(reg query "$uninstall_key" /v EstimatedSize | sed -n 's/.*EstimatedSize.*REG_DWORD[[:space:]]*//p')
[ -n "$size" ] && [ $((size)) -gt 0 ] || fail "no EstimatedSize in $uninstall_key"
reg query "$vendor_key\Palkeep" | grep -q 'Program Files' || fail "no install folder in $vendor_key\Palkeep"
echo "installed: $program ($((size)) KiB, as the list of programs says)"
echo "Start menu: $shortcut"

# While palkeep.exe runs it can be neither removed nor replaced: silent, both fail and leave
# the program, its Start-menu entry and its uninstall entry as they were.
"$wine" exec "$prefix" 'C:\Program Files\Palkeep\palkeep.exe' --version >/dev/null 2>&1 </dev/null &
# Running once its image is mapped, which is when Windows holds the file.
running_pid() { { grep -lF "$program" /proc/[0-9]*/maps 2>/dev/null || true; } | head -n 1 | cut -d/ -f3; }
deadline=$((SECONDS + 120))
until pid=$(running_pid) && [ -n "$pid" ]; do
  [ $SECONDS -lt $deadline ] || fail "palkeep.exe did not start"
  sleep 0.1
done
left_whole() {
  [ -f "$program" ] && [ -f "$uninstaller" ] && [ -f "$shortcut" ] || fail "$1 removed files while palkeep.exe ran"
  reg query "$uninstall_key" /v InstallLocation | grep -q InstallLocation || fail "$1 removed $uninstall_key while palkeep.exe ran"
}
# _?= runs the uninstaller in place, so that its exit status is its own. It takes the rest of
# the command line as it stands, spaces and all, unquoted: a batch file gives it that way.
printf '@"C:\\Program Files\\Palkeep\\Uninstall.exe" /S _?=C:\\Program Files\\Palkeep\r\n@exit %%ERRORLEVEL%%\r\n' \
  >"$drive/palkeep-uninstall.bat"
status=0
"$wine" exec "$prefix" cmd /c 'C:\palkeep-uninstall.bat' </dev/null || status=$?
rm -f "$drive/palkeep-uninstall.bat"
[ $status -ne 0 ] || fail "the uninstaller succeeded while palkeep.exe ran"
left_whole "the uninstaller"
status=0
"$wine" exec "$prefix" "$installer" /S </dev/null || status=$?
[ $status -ne 0 ] || fail "the installer succeeded while palkeep.exe ran"
left_whole "the installer"
cmp -s "$program" "$(dirname "$installer")/_CPack_Packages/"*/NSIS/*/palkeep.exe || fail "the installer changed palkeep.exe while it ran"
echo "with palkeep.exe running: the uninstaller and the installer exit $status and change nothing"
kill "$pid"
deadline=$((SECONDS + 60))
while [ -e "/proc/$pid" ]; do
  [ $SECONDS -lt $deadline ] || fail "palkeep.exe did not end"
  sleep 0.1
done

# The uninstaller copies itself elsewhere and runs from there; wait for every process to end.
"$wine" exec "$prefix" "$uninstaller" /S
WINEPREFIX="$prefix" "$wineserver" -w
[ ! -e "$program" ] || fail "$program is still there after uninstalling"
[ ! -e "$shortcut" ] || fail "$shortcut is still there after uninstalling"
[ ! -e "$drive/Program Files/Palkeep" ] || fail "the Palkeep folder is still there after uninstalling"
# reg query fails only where the key is missing: an empty key left behind still counts.
for key in "$uninstall_key" "$vendor_key"; do
  if "$wine" exec "$prefix" reg query "$key" >/dev/null 2>&1 </dev/null; then
    fail "$key is still there after uninstalling"
  fi
done
# The queries started a Wine server of their own: let it end, so that the next user of the
# prefix can start its own.
WINEPREFIX="$prefix" "$wineserver" -w
echo "uninstalled: program, Start-menu entry and registry keys all gone"
