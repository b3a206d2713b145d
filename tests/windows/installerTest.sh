#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Tolvane developers
# SPDX-License-Identifier: GPL-3.0-or-later
#
# The installer on Wine: its pages as CPack wrote them (the GPL, "Run
# Tolvane"); a silent install puts both programs, the licence, the README
# and their Start-menu entries in place; a silent uninstall takes away all
# it made, keeps the user's settings unless told to remove them, and then
# leaves nothing behind. Run through wineRun.sh --shell, in a prefix of its
# own.
#
#   installerTest.sh Tolvane-x.y.z-win64.exe tolvane.exe tolvane-receiver.exe project.nsi
set -euo pipefail
installer="$1"
built="$2"
builtReceiver="$3"
nsi="$4"
[ -f "$installer" ] || { echo "FAIL: no installer at $installer"; exit 1; }
fail() { echo "FAIL: $*"; exit 1; }

# The pages, as CPack wrote them for NSIS.
license=$(sed -n 's/^ *!insertmacro MUI_PAGE_LICENSE "\(.*\)"/\1/p' "$nsi")
[ -n "$license" ] || fail "no licence page"
head -1 "$license" | grep -q 'GNU GENERAL PUBLIC LICENSE' || fail "the licence page shows $license"
grep -q '^ *!define MUI_FINISHPAGE_RUN ".*\\tolvane\.exe"' "$nsi" || fail "the last page does not offer to run Tolvane"
grep -qx ' *UninstallCaption "Tolvane Uninstall"' "$nsi" || fail "the uninstaller's title is not \"Tolvane Uninstall\""
# Modern UI's subcaption of one blank on the last page, replaced after it.
sed -n '/MUI_UNPAGE_INSTFILES\|MUI_PAGE_INSTFILES/,$p' "$nsi" | grep -qx ' *UninstallSubCaption 2 ""' ||
  fail "the uninstaller's last page keeps a title that ends in a blank"

root="$WINEPREFIX/drive_c/Program Files/Tolvane"
shortcuts() { find "$WINEPREFIX/drive_c" -ipath '*/start menu/*' -iname 'Tolvane*.lnk' 2>/dev/null | sed 's|.*/||' | sort; }
localAppData=$(find "$WINEPREFIX/drive_c/users" -mindepth 3 -maxdepth 3 -ipath '*/AppData/Local' ! -ipath '*/Public/*' | head -1)
receiverSettings="$localAppData/tolvane-receiver.conf"
# The registry files are written when the prefix's server ends.
registry() {
  "$WINESERVER" --wait
  grep -ci "^\[Software\\\\\\\\Tolvane[]\\\\]" "$WINEPREFIX/$1" || true
}
# Everything in the prefix but Windows' own folder and the temporary ones.
snapshot() {
  (cd "$WINEPREFIX/drive_c" && find . -path ./windows -prune -o -ipath '*/temp' -prune -o -print | sort)
}

# The user's settings, as the two programs keep them.
"$WINE" reg add 'HKCU\Software\Tolvane\OrganizationDefaults\Settings' /v 'Remote IP' /d 10.0.0.9 /f >/dev/null
printf '[Buttons]\nSlower=Ctrl+Shift+Left\n' >"$receiverSettings"
"$WINESERVER" --wait
before=$(snapshot)

"$WINE" "$installer" /S
"$WINESERVER" --wait
cmp "$built" "$root/bin/tolvane.exe" || fail "tolvane.exe not installed"
cmp "$builtReceiver" "$root/bin/tolvane-receiver.exe" || fail "tolvane-receiver.exe not installed"
head -1 "$root/bin/LICENSE.txt" | grep -q 'GNU GENERAL PUBLIC LICENSE' || fail "no LICENSE.txt beside the programs"
grep -q 'tolvane-receiver' "$root/bin/README.txt" || fail "no README.txt beside the programs"
[ -f "$root/Uninstall.exe" ] || fail "no uninstaller"
[ "$(shortcuts | tr "\n" ",")" = "Tolvane Receiver.lnk,Tolvane.lnk," ] ||
  fail "the Start menu holds: $(shortcuts | tr '\n' ' ')"
echo "installed: $(cd "$root" && find . -type f | sort | tr '\n' ' ')"
echo "Start menu: $(shortcuts | tr '\n' ' ')"

# The uninstaller copies itself away and returns at once: wait for the copy.
# Silent, it answers no to removing the user's settings.
"$WINE" 'C:\Program Files\Tolvane\Uninstall.exe' /S
[ "$(registry system.reg)" = 0 ] || fail "HKLM\\Software\\Tolvane is still there"
[ ! -e "$root" ] || fail "the program's folder is still there: $(cd "$root" && find . | tr '\n' ' ')"
[ -z "$(shortcuts)" ] || fail "the Start menu still holds: $(shortcuts | tr '\n' ' ')"
[ "$(registry user.reg)" != 0 ] || fail "the user's settings went without being asked"
[ -f "$receiverSettings" ] || fail "the receiver's settings went without being asked"
echo "uninstalled, the user's settings kept"

"$WINE" "$installer" /S
"$WINESERVER" --wait
"$WINE" 'C:\Program Files\Tolvane\Uninstall.exe' /S /REMOVESETTINGS
[ "$(registry user.reg)" = 0 ] || fail "the user's settings are still in HKCU\\Software\\Tolvane"
[ "$(registry system.reg)" = 0 ] || fail "HKLM\\Software\\Tolvane is still there"
[ ! -e "$receiverSettings" ] || fail "the receiver's settings are still there"
after=$(snapshot)
left=$(diff <(echo "$before" | grep -vxF "./${receiverSettings#"$WINEPREFIX/drive_c/"}") <(echo "$after") || true)
[ -z "$left" ] || fail "left behind or taken away: $left"
echo "uninstalled with the settings: nothing left behind"
