; Run at the end of the install: what Windows' list of programs shows of palkeep, its
; folder and its size in KiB, beside what the installer's own template writes there.
WriteRegStr SHCTX "Software\Microsoft\Windows\CurrentVersion\Uninstall\Palkeep" "InstallLocation" "$INSTDIR"
SectionGetSize 0 $0
WriteRegDWORD SHCTX "Software\Microsoft\Windows\CurrentVersion\Uninstall\Palkeep" "EstimatedSize" $0
