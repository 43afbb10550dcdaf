; The NUMBLITZ installer for 64-bit Windows, made by bash scripts/windows-installer:
;   makensis -DVERSION=1.0 -DFILES=DIR -DLIST=DIR -DICON=FILE -DSIZE_KB=N -DOUTFILE=FILE numblitz.nsi
; FILES is the folder of what the zip holds (the programs, the licence, the README); LIST holds
; files.nsh, the list of them the script writes. It installs into Program Files with a
; Start-menu entry that starts the window and an uninstaller registered with Windows, which
; removes all of it again. /S installs (and uninstall.exe /S removes) without a question.
Unicode true
; The default stub is 32-bit, which a 64-bit-only Windows (or wine) cannot run.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestDPIAware true

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\NUMBLITZ"

Name "NUMBLITZ ${VERSION}"
OutFile "${OUTFILE}"
Icon "${ICON}"
UninstallIcon "${ICON}"
InstallDir "$PROGRAMFILES64\NUMBLITZ"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
ShowInstDetails show
ShowUninstDetails show

LicenseData "${FILES}\LICENSE.txt"
Page license
Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section "NUMBLITZ"
  SetRegView 64
  SetShellVarContext all
  SetOutPath "$INSTDIR"
  !define INSTALL_FILES
  !include "${LIST}\files.nsh"
  !undef INSTALL_FILES
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\NUMBLITZ.lnk" "$INSTDIR\numblitzw.exe" "" \
                 "$INSTDIR\numblitzw.exe" 0 SW_SHOWNORMAL "" "A quick reaction game"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "NUMBLITZ"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "the NUMBLITZ developers"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\numblitzw.exe,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}
SectionEnd

Section "Uninstall"
  SetRegView 64
  SetShellVarContext all
  Delete "$SMPROGRAMS\NUMBLITZ.lnk"
  ; The files the installer put there, one by one, and the folder if nothing else is in it: a
  ; folder chosen by the player may hold files of their own.
  !define UNINSTALL_FILES
  !include "${LIST}\files.nsh"
  !undef UNINSTALL_FILES
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
