#!/usr/bin/env bash
# Checks that each Windows program imports Windows' own DLLs only, so that it runs from a
# single .exe: the compiler's runtime (libstdc++, libgcc, winpthread) must be linked in.
#   windows-imports.sh OBJDUMP PROGRAM.exe...
set -euo pipefail

objdump=$1
shift

# DLLs every Windows since 7 has in its system folder.
system='^(kernel32|user32|gdi32|comctl32|comdlg32|shell32|shlwapi|advapi32|ole32|oleaut32|uxtheme|dwmapi|version|imm32|winmm|ntdll|bcrypt|crypt32|rpcrt4|secur32|ws2_32|msvcrt|ucrtbase|api-ms-win-[a-z0-9-]+)\.dll$'

status=0
for program in "$@"; do
  dlls=$("$objdump" -p "$program" | sed -n 's/^[[:space:]]*DLL Name: //p')
  if [ -z "$dlls" ]; then
    echo "$program: no import table found" >&2
    status=1
    continue
  fi
  echo "$program imports:" $dlls
  for dll in $dlls; do
    if ! echo "$dll" | tr 'A-Z' 'a-z' | grep -Eq "$system"; then
      echo "$program: imports $dll, which is not part of Windows" >&2
      status=1
    fi
  done
done
exit $status
