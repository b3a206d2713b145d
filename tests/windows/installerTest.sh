#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Tolvane developers
# SPDX-License-Identifier: GPL-3.0-or-later
#
# The installer on Wine: a silent install puts the program and a Start-menu
# entry in place, and a silent uninstall takes them away again. Run through
# wineRun.sh --shell, in a prefix of its own.
#
#   installerTest.sh Tolvane-x.y.z-win64.exe tolvane.exe
set -euo pipefail
installer="$1"
built="$2"
[ -f "$installer" ] || { echo "FAIL: no installer at $installer"; exit 1; }

root="$WINEPREFIX/drive_c/Program Files/Tolvane"
startMenu() { find "$WINEPREFIX/drive_c" -ipath '*/start menu/*' -iname 'Tolvane.lnk' 2>/dev/null; }

"$WINE" "$installer" /S
"$WINESERVER" --wait
cmp "$built" "$root/bin/tolvane.exe" || { echo "FAIL: tolvane.exe not installed"; exit 1; }
[ -f "$root/Uninstall.exe" ] || { echo "FAIL: no uninstaller"; exit 1; }
[ -n "$(startMenu)" ] || { echo "FAIL: no Start-menu entry"; exit 1; }
echo "installed: $(cd "$root" && find . -type f | sort | tr '\n' ' ')"
echo "Start menu: $(startMenu | sed "s|$WINEPREFIX/||")"

# The uninstaller copies itself away and returns at once: wait for the copy.
"$WINE" 'C:\Program Files\Tolvane\Uninstall.exe' /S
"$WINESERVER" --wait
[ ! -e "$root/bin/tolvane.exe" ] || { echo "FAIL: tolvane.exe is still there"; exit 1; }
[ -z "$(startMenu)" ] || { echo "FAIL: the Start-menu entry is still there"; exit 1; }
echo "uninstalled"
