#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Tolvane developers
# SPDX-License-Identifier: GPL-3.0-or-later
#
# The installer on Wine: its pages as CPack wrote them (the GPL, "Run
# Tolvane" started as the user who logged in) and its version resource; a
# silent install puts both programs, the licences, the README and their
# Start-menu entries in place, opens the firewall to the receiver on private
# and domain networks, and writes an uninstall entry as Windows reads it; a
# silent uninstall closes a running receiver first, takes away all it made
# (the firewall's rule and the receiver's start at login too), keeps the
# user's settings unless told to remove them, and then leaves nothing behind.
# Run through wineRun.sh --shell, in a prefix of its own; Wine's netsh has
# no firewall, so a fake that keeps the rules stands in for it.
#
#   installerTest.sh Tolvane-x.y.z-win64.exe tolvane.exe tolvane-receiver.exe project.nsi netshFake.exe
set -euo pipefail
installer="$1"
built="$2"
builtReceiver="$3"
nsi="$4"
netshFake="$5"
[ -f "$installer" ] || { echo "FAIL: no installer at $installer"; exit 1; }
fail() { echo "FAIL: $*"; exit 1; }

# The pages, as CPack wrote them for NSIS.
license=$(sed -n 's/^ *!insertmacro MUI_PAGE_LICENSE "\(.*\)"/\1/p' "$nsi")
[ -n "$license" ] || fail "no licence page"
# Never "cmd | grep -q" here: grep ends at its first match, cmd may then die
# of SIGPIPE, and pipefail fails a sound installer for it.
[[ "$(head -1 "$license")" == *"GNU GENERAL PUBLIC LICENSE"* ]] || fail "the licence page shows $license"
grep -q '^ *!define MUI_FINISHPAGE_RUN ".*\\tolvane\.exe"' "$nsi" || fail "the last page does not offer to run Tolvane"
grep -qx ' *UninstallCaption "Tolvane Uninstall"' "$nsi" || fail "the uninstaller's title is not \"Tolvane Uninstall\""
# Modern UI's subcaption of one blank on the last page, replaced after it.
lastPages=$(sed -n '/MUI_UNPAGE_INSTFILES\|MUI_PAGE_INSTFILES/,$p' "$nsi")
grep -qx ' *UninstallSubCaption 2 ""' <<<"$lastPages" ||
  fail "the uninstaller's last page keeps a title that ends in a blank"
# "Run Tolvane" goes through Explorer, which runs as the user, not elevated.
ownScript=$(sed -n 's/^ *!include "\(.*installer\.nsh\)"$/\1/p' "$nsi")
[ -f "$ownScript" ] || fail "the installer does not include its own script installer.nsh"
grep -qx ' *Exec .*explorer\.exe.*tolvane\.exe.*' "$ownScript" &&
  grep -qx ' *!define MUI_FINISHPAGE_RUN_FUNCTION tolvaneRunAsUser' "$ownScript" ||
  fail "the last page runs Tolvane from the elevated installer"
# The question about the user's settings names all that goes.
question=$(grep 'Remove your own' "$ownScript")
for what in 'the address and port the remote remembers' "the receiver's keys" 'trusted remotes' 'paired phones'; do
  grep -qF "$what" <<<"$question" || fail "the question about the settings does not name $what"
done
# The installer's version resource, its strings in UTF-16.
command -v wrestool >/dev/null || fail "wrestool (icoutils) is not installed"
version=$(wrestool -x --raw --type=16 "$installer" | tr -d '\000')
for wanted in 'ProductNameTolvane' 'FileVersion1.00.0002' 'ProductVersion1.00.0002' 'FileDescriptionTolvane 1.00.0002 Setup'; do
  grep -q "$wanted" <<<"$version" || fail "the installer's version resource lacks $wanted"
done

root="$WINEPREFIX/drive_c/Program Files/Tolvane"
shortcuts() { find "$WINEPREFIX/drive_c" -ipath '*/start menu/*' -iname 'Tolvane*.lnk' 2>/dev/null | sed 's|.*/||' | sort; }
localAppData=$(find "$WINEPREFIX/drive_c/users" -mindepth 3 -maxdepth 3 -ipath '*/AppData/Local' ! -ipath '*/Public/*' | head -1)
receiverSettings="$localAppData/tolvane-receiver.conf"
receiverPhones="$localAppData/tolvane-receiver-phones.json"
runKey='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
uninstallKey='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tolvane'
# One value of the registry as reg.exe shows it: its type and its data.
regValue() { "$WINE" reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | awk -v n="$2" 'index($0, n) { sub(/^ *[^ ].*  +REG_/, "REG_"); print }' || true; }
# The firewall's rules, as the fake netsh keeps them.
rules="$WINEPREFIX/drive_c/windows/firewall-rules.txt"
firewallRules() { cat "$rules" 2>/dev/null || true; }
# The prefix's system files are linked to its template: unlinked first.
rm -f "$WINEPREFIX/drive_c/windows/system32/netsh.exe"
cp "$netshFake" "$WINEPREFIX/drive_c/windows/system32/netsh.exe"
# Wine prefers its own netsh to a program file of the same name, unless told.
export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;netsh.exe=n"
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
printf '{"phones": []}\n' >"$receiverPhones"
"$WINESERVER" --wait
before=$(snapshot)

"$WINE" "$installer" /S
"$WINESERVER" --wait
cmp "$built" "$root/bin/tolvane.exe" || fail "tolvane.exe not installed"
cmp "$builtReceiver" "$root/bin/tolvane-receiver.exe" || fail "tolvane-receiver.exe not installed"
[[ "$(head -1 "$root/bin/LICENSE.txt")" == *"GNU GENERAL PUBLIC LICENSE"* ]] || fail "no LICENSE.txt beside the programs"
grep -q 'tolvane-receiver' "$root/bin/README.txt" || fail "no README.txt beside the programs"
[ -f "$root/Uninstall.exe" ] || fail "no uninstaller"
[ "$(shortcuts | tr "\n" ",")" = "Tolvane Receiver.lnk,Tolvane.lnk," ] ||
  fail "the Start menu holds: $(shortcuts | tr '\n' ' ')"
for licence in LGPL-3.0-only GPL-2.0-only GPL-3.0-only LGPL-2.1-or-later; do
  [ -f "$root/bin/third-party/$licence.txt" ] || fail "no $licence.txt for Qt WebSockets and libqrencode"
done
# One inbound rule for the receiver, TCP, on private and domain networks.
program='C:\Program Files\Tolvane\bin\tolvane-receiver.exe'
wantedRule="name=Tolvane Receiver | dir=in | action=allow | program=$program | protocol=TCP | profile=private,domain | enable=yes"
[ "$(firewallRules | sed 's/ | description=.*//')" = "$wantedRule" ] || fail "the firewall's rules are: $(firewallRules)"
# The uninstall entry: numbers where Windows reads numbers, the size in KB.
[ "$(regValue "$uninstallKey" NoModify)" = "REG_DWORD    0x1" ] || fail "NoModify is $(regValue "$uninstallKey" NoModify)"
[ "$(regValue "$uninstallKey" NoRepair)" = "REG_DWORD    0x1" ] || fail "NoRepair is $(regValue "$uninstallKey" NoRepair)"
estimated=$(regValue "$uninstallKey" EstimatedSize)
size=$(du -sk "$root" | cut -f1)
[[ "$estimated" =~ ^REG_DWORD\ +0x([0-9a-f]+)$ ]] || fail "EstimatedSize is $estimated"
kb=$((16#${BASH_REMATCH[1]}))
[ "$kb" -gt $((size * 9 / 10)) ] && [ "$kb" -le $((size + 64)) ] || fail "EstimatedSize is $kb KB for $size KB"
echo "installed: $(cd "$root" && find . -type f | sort | tr '\n' ' ')"
echo "Start menu: $(shortcuts | tr '\n' ' ')"

# Installed again over itself: still one rule.
"$WINE" "$installer" /S
"$WINESERVER" --wait
[ "$(firewallRules | sed 's/ | description=.*//')" = "$wantedRule" ] || fail "after a second install the rules are: $(firewallRules)"

# The receiver runs, from its tray, and starts at login, as its box sets it.
"$WINE" reg add "$runKey" /v 'Tolvane Receiver' /d "\"$program\"" /f >/dev/null
"$WINE" "$program" --no-window --listen 127.0.0.1:0 --web 127.0.0.1:0 --dry-run >"$WINEPREFIX/receiver.log" 2>&1 &
receiverPid=$!
for _ in $(seq 300); do
  grep -q 'listening on port' "$WINEPREFIX/receiver.log" && break
  sleep 0.1
done
grep -q 'listening on port' "$WINEPREFIX/receiver.log" || fail "the installed receiver did not start: $(cat "$WINEPREFIX/receiver.log")"

# When the receiver cannot be closed (here: no taskkill), the uninstaller
# stops and changes nothing. Run in place (_?=, the rest of the command line
# unquoted), it returns when it ends.
installedState() {
  (cd "$root" && find . -type f -exec md5sum {} + | sort)
  regValue "$uninstallKey" UninstallString
  regValue "$runKey" 'Tolvane Receiver'
  firewallRules
}
whole=$(installedState)
WINEDLLOVERRIDES="$WINEDLLOVERRIDES;taskkill.exe=d" "$WINE" 'C:\Program Files\Tolvane\Uninstall.exe' /S '_?=C:\Program' 'Files\Tolvane' && stopped=0 || stopped=$?
# 2: stopped by the script, as NSIS reports it.
[ "$stopped" = 2 ] || fail "the uninstaller ended with $stopped while the receiver could not be closed"
kill -0 "$receiverPid" 2>/dev/null || fail "the receiver ended, though it could not be closed"
[ "$(installedState)" = "$whole" ] || fail "an uninstall that stopped changed: $(diff <(echo "$whole") <(installedState))"
echo "with the receiver not to be closed, the uninstaller stopped and changed nothing"

# The uninstaller copies itself away and returns at once: wait for the copy.
# Silent, it closes the receiver and answers no to removing the user's settings.
"$WINE" 'C:\Program Files\Tolvane\Uninstall.exe' /S
for _ in $(seq 300); do
  kill -0 "$receiverPid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$receiverPid" 2>/dev/null; then
  kill "$receiverPid"
  fail "the receiver still runs after the uninstall"
fi
"$WINESERVER" --wait
[ -z "$(regValue "$runKey" 'Tolvane Receiver')" ] || fail "the receiver's start at login is still there"
[ -z "$(firewallRules)" ] || fail "the firewall still has: $(firewallRules)"
[ "$(registry system.reg)" = 0 ] || fail "HKLM\\Software\\Tolvane is still there"
[ ! -e "$root" ] || fail "the program's folder is still there: $(cd "$root" && find . | tr '\n' ' ')"
[ -z "$(shortcuts)" ] || fail "the Start menu still holds: $(shortcuts | tr '\n' ' ')"
[ "$(registry user.reg)" != 0 ] || fail "the user's settings went without being asked"
[ -f "$receiverSettings" ] || fail "the receiver's settings went without being asked"
[ -f "$receiverPhones" ] || fail "the receiver's paired phones went without being asked"
echo "uninstalled, the user's settings kept"

"$WINE" "$installer" /S
"$WINESERVER" --wait
"$WINE" 'C:\Program Files\Tolvane\Uninstall.exe' /S /REMOVESETTINGS
[ "$(registry user.reg)" = 0 ] || fail "the user's settings are still in HKCU\\Software\\Tolvane"
[ "$(registry system.reg)" = 0 ] || fail "HKLM\\Software\\Tolvane is still there"
[ ! -e "$receiverSettings" ] || fail "the receiver's settings are still there"
[ ! -e "$receiverPhones" ] || fail "the receiver's paired phones are still there"
after=$(snapshot)
left=$(diff <(echo "$before" | grep -vxF -e "./${receiverSettings#"$WINEPREFIX/drive_c/"}" \
  -e "./${receiverPhones#"$WINEPREFIX/drive_c/"}") <(echo "$after") || true)
[ -z "$left" ] || fail "left behind or taken away: $left"
echo "uninstalled with the settings: nothing left behind"
