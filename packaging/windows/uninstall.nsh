; Run during the uninstall: the installer's own key goes, and with it the vendor's key that
; held only it, so that nothing of palkeep is left in the registry.
DeleteRegKey SHCTX "Software\Palkeep developers\Palkeep"
DeleteRegKey /ifempty SHCTX "Software\Palkeep developers"
