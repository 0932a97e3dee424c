; Whether palkeep.exe in $INSTDIR is running, found by opening it for writing with no sharing:
; Windows refuses that (a sharing violation) while the program is loaded. A running copy
; could be neither replaced nor removed, and the install or uninstall would stop half done;
; so the user is asked to close it first. Silent, nothing is changed and the exit status is 2.
!ifndef PALKEEP_RUNNING_NSH
!define PALKEEP_RUNNING_NSH

!macro PalkeepNotRunning
  palkeep_check:
  IfFileExists "$INSTDIR\palkeep.exe" 0 palkeep_not_running
  ; GENERIC_WRITE, no sharing, OPEN_EXISTING; the last error is pushed after the handle.
  System::Call 'kernel32::CreateFileW(w "$INSTDIR\palkeep.exe", i 0x40000000, i 0, p 0, i 3, i 0, p 0) p .r0 ?e'
  Pop $1
  IntPtrCmp $0 -1 0 palkeep_opened palkeep_opened
  IntCmp $1 32 0 palkeep_not_running palkeep_not_running ; ERROR_SHARING_VIOLATION
  MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
    "Palkeep is running. Close every Palkeep window, then choose Retry." /SD IDCANCEL IDRETRY palkeep_check
  ; Quit, not Abort: an uninstaller's Abort would still end with status 0.
  SetErrorLevel 2
  Quit
  palkeep_opened:
  System::Call 'kernel32::CloseHandle(p r0)'
  palkeep_not_running:
!macroend

!endif
