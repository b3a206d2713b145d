; SPDX-FileCopyrightText: 2026 The Tolvane developers
; SPDX-License-Identifier: GPL-3.0-or-later
;
; What the installer and the uninstaller do beyond CPack's own script:
; the firewall's rules for the receiver, the receiver closed before its file
; is replaced or removed, the uninstall entry as Windows reads it, the
; receiver's start at login and the user's settings taken away when asked,
; and "Run Tolvane" started as the user who logged in. Included from
; CPACK_NSIS_DEFINES (packaging/windows.cmake), which defines TOLVANE_TITLE,
; TOLVANE_VERSION and TOLVANE_RC_VERSION first.

!define TOLVANE_RECEIVER "tolvane-receiver.exe"
!define TOLVANE_UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${TOLVANE_TITLE}"
!define TOLVANE_RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
; The value's name is the one the receiver's "Start at login" writes.
!define TOLVANE_RUN_VALUE "${TOLVANE_TITLE} Receiver"
!define TOLVANE_FIREWALL_RULE "${TOLVANE_TITLE} Receiver"

; The installer's own version resource, as the programs have theirs.
VIProductVersion "${TOLVANE_VERSION}.0"
VIFileVersion "${TOLVANE_VERSION}.0"
VIAddVersionKey "ProductName" "${TOLVANE_TITLE}"
VIAddVersionKey "CompanyName" "${TOLVANE_TITLE}"
VIAddVersionKey "FileDescription" "${TOLVANE_TITLE} ${TOLVANE_RC_VERSION} Setup"
VIAddVersionKey "FileVersion" "${TOLVANE_RC_VERSION}"
VIAddVersionKey "ProductVersion" "${TOLVANE_RC_VERSION}"
VIAddVersionKey "LegalCopyright" "The ${TOLVANE_TITLE} developers; GNU GPL 3 or later"
VIAddVersionKey "OriginalFilename" "${TOLVANE_TITLE}-${TOLVANE_VERSION}-win64.exe"

; The last page's "Run Tolvane": the installer runs elevated, and a program
; it starts would be too, with the administrator's settings. Explorer, which
; runs as the user who logged in, starts it instead.
!define MUI_FINISHPAGE_RUN_FUNCTION tolvaneRunAsUser
Function tolvaneRunAsUser
  Exec '"$WINDIR\explorer.exe" "$INSTDIR\bin\tolvane.exe"'
FunctionEnd

; tolvaneCloseReceiver: a receiver that runs from this folder holds its file,
; which then can be neither replaced nor removed, and it may sit in the tray
; unseen. Asked first (silent: yes), it is closed; when it cannot be, nothing
; is changed and the (un)installer stops.
!macro tolvaneCloseReceiver un what
  IfFileExists "$INSTDIR\bin\${TOLVANE_RECEIVER}" 0 tolvane${un}ReceiverFree
  Call ${un}tolvaneReceiverHeld
  Pop $R0
  StrCmp $R0 held 0 tolvane${un}ReceiverFree
  MessageBox MB_OKCANCEL|MB_ICONEXCLAMATION \
    "${TOLVANE_TITLE} Receiver is running. It is closed now, so that it can be ${what}: a remote or a phone that steers it is let go." \
    /SD IDOK IDOK tolvane${un}CloseReceiver
  Abort "${TOLVANE_TITLE} Receiver is still running: nothing was changed."
  tolvane${un}CloseReceiver:
  DetailPrint "Closing ${TOLVANE_TITLE} Receiver"
  nsExec::Exec '"$SYSDIR\taskkill.exe" /F /IM ${TOLVANE_RECEIVER}'
  Pop $R0
  ; It lets go of its file when its process has ended: up to ten seconds.
  StrCpy $R1 0
  tolvane${un}WaitForReceiver:
  Call ${un}tolvaneReceiverHeld
  Pop $R0
  StrCmp $R0 held 0 tolvane${un}ReceiverFree
  IntOp $R1 $R1 + 1
  IntCmp $R1 100 0 0 tolvane${un}ReceiverStuck
  Sleep 100
  Goto tolvane${un}WaitForReceiver
  tolvane${un}ReceiverStuck:
  MessageBox MB_OK|MB_ICONSTOP \
    "${TOLVANE_TITLE} Receiver could not be closed. Quit it from its window or its tray icon, then try again: nothing was changed." \
    /SD IDOK
  Abort "${TOLVANE_TITLE} Receiver could not be closed: nothing was changed."
  tolvane${un}ReceiverFree:
!macroend

; tolvaneReceiverHeld: "held" while a running program holds the receiver's
; file (Windows lets nobody write to a program file that runs), "free"
; otherwise.
!macro tolvaneReceiverHeldFunction un
Function ${un}tolvaneReceiverHeld
  ClearErrors
  FileOpen $R2 "$INSTDIR\bin\${TOLVANE_RECEIVER}" a
  IfErrors 0 +3
  Push held
  Return
  FileClose $R2
  Push free
FunctionEnd
!macroend
!insertmacro tolvaneReceiverHeldFunction ""
!insertmacro tolvaneReceiverHeldFunction "un."

; Before any file is written.
!macro tolvanePreinstall
  !insertmacro tolvaneCloseReceiver "" "replaced"
!macroend

; The firewall lets remotes and phones reach the receiver on private and
; domain networks, not on public ones; the rule is made anew, never twice.
!macro tolvaneInstall
  nsExec::ExecToLog '"$SYSDIR\netsh.exe" advfirewall firewall delete rule name="${TOLVANE_FIREWALL_RULE}" program="$INSTDIR\bin\${TOLVANE_RECEIVER}"'
  Pop $R0
  nsExec::ExecToLog '"$SYSDIR\netsh.exe" advfirewall firewall add rule name="${TOLVANE_FIREWALL_RULE}" dir=in action=allow program="$INSTDIR\bin\${TOLVANE_RECEIVER}" protocol=TCP profile=private,domain enable=yes description="Remotes and phones that steer the slideshow (ports 50001 and 50002 unless changed)"'
  Pop $R0
  StrCmp $R0 0 +2
  DetailPrint "The firewall's rule for ${TOLVANE_TITLE} Receiver could not be added ($R0): Windows asks at its first start."
  ; Numbers, as Windows reads them; the size in KB, for Apps & features.
  WriteRegDWORD SHCTX "${TOLVANE_UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${TOLVANE_UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $R0 $R1 $R2
  IntFmt $R0 "0x%08X" $R0
  WriteRegDWORD SHCTX "${TOLVANE_UNINSTALL_KEY}" "EstimatedSize" "$R0"
!macroend

; Before anything is removed: the receiver closed, its rule and its start
; at login gone; then, on yes (or /REMOVESETTINGS when silent), the user's
; own settings: the remote's registry key and the receiver's two files.
!macro tolvaneUninstall
  !insertmacro tolvaneCloseReceiver "un." "removed"
  nsExec::ExecToLog '"$SYSDIR\netsh.exe" advfirewall firewall delete rule name="${TOLVANE_FIREWALL_RULE}" program="$INSTDIR\bin\${TOLVANE_RECEIVER}"'
  Pop $R0
  DeleteRegValue HKCU "${TOLVANE_RUN_KEY}" "${TOLVANE_RUN_VALUE}"
  DeleteRegKey SHCTX "Software\${TOLVANE_TITLE}\${TOLVANE_TITLE}"
  DeleteRegKey /ifempty SHCTX "Software\${TOLVANE_TITLE}"
  ${un.GetParameters} $R0
  ClearErrors
  ${un.GetOptions} $R0 "/REMOVESETTINGS" $R1
  IfErrors 0 tolvaneRemoveSettings
  MessageBox MB_YESNO|MB_ICONQUESTION \
    "Remove your own ${TOLVANE_TITLE} settings too: the address and port the remote remembers, and the receiver's keys, its trusted remotes and its paired phones?" \
    /SD IDNO IDYES tolvaneRemoveSettings
  Goto tolvaneSettingsDone
  tolvaneRemoveSettings:
    DeleteRegKey HKCU "Software\${TOLVANE_TITLE}"
    ReadEnvStr $R2 LOCALAPPDATA
    Delete "$R2\tolvane-receiver.conf"
    Delete "$R2\tolvane-receiver-phones.json"
  tolvaneSettingsDone:
!macroend
