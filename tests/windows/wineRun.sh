#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Tolvane developers
# SPDX-License-Identifier: GPL-3.0-or-later
#
# Runs one Windows program on Wine, in a throwaway prefix of its own that is
# removed afterwards; exits with the program's exit code. CTest puts this in
# front of every Windows test (CMAKE_CROSSCOMPILING_EMULATOR).
#
#   wineRun.sh program.exe [arguments]
#   wineRun.sh --shell script.sh [arguments]   runs a script of several steps
#                                             in one prefix; it finds $WINE,
#                                             $WINESERVER and $WINEPREFIX set
#
# A booted template prefix is made once per Wine version and kept in
# ~/.cache/tolvane (or $TOLVANE_CACHE); each run starts from a copy of it.
set -euo pipefail

wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
cache="${TOLVANE_CACHE:-$HOME/.cache/tolvane}"
version="$("$wine" --version 2>/dev/null | tr -c 'A-Za-z0-9.\n-' '_')"
template="$cache/wine-template-$version"

export WINEDEBUG=-all
# Never the user's display: a test that needs one starts its own.
unset DISPLAY WAYLAND_DISPLAY
# No Mono or Gecko prompts: nothing here needs them. No menu builder: it
# would put every Start-menu entry and its icon into the desktop's menus.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# Nor any other home than one of Wine's own, made for each run and removed
# with it: Wine links the prefix's Desktop and Documents into the home.
private_home() {
  export HOME="$1"
  export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share" XDG_CACHE_HOME="$HOME/.cache"
  export XDG_DESKTOP_DIR="$HOME/Desktop" XDG_DOCUMENTS_DIR="$HOME/Documents"
  mkdir -p "$HOME"
}
# QTest writes to the debugger instead of stdout when no console is attached.
export QT_FORCE_STDERR_LOGGING=1
# A static Qt brings no fonts: on the offscreen platform, text is measured in
# the DejaVu faces that the Linux suite uses too.
export QT_QPA_FONTDIR="${QT_QPA_FONTDIR:-Z:/usr/share/fonts/truetype/dejavu}"
# Tests that Wine's own faults break are listed in BLACKLIST under "wine".
export QTEST_ENVIRONMENT="${QTEST_ENVIRONMENT:+$QTEST_ENVIRONMENT }wine"

if [ ! -f "$template/.tolvane-complete" ]; then
  mkdir -p "$cache"
  exec 9>"$cache/wine-template.lock"
  flock 9
  if [ ! -f "$template/.tolvane-complete" ]; then
    rm -rf "$template"
    templateHome="$(mktemp -d "${TMPDIR:-/tmp}/tolvane-wine-home.XXXXXX")"
    (private_home "$templateHome"
     WINEPREFIX="$template" "$wine" wineboot --init >/dev/null 2>&1 || true
     WINEPREFIX="$template" "$wineserver" --wait)
    rm -rf "$templateHome"
    [ -f "$template/system.reg" ] || { echo "wineRun: cannot make a Wine prefix" >&2; exit 1; }
    touch "$template/.tolvane-complete"
  fi
  exec 9>&-
fi

prefix="$(mktemp -d "${TMPDIR:-/tmp}/tolvane-wine.XXXXXX")"
finish() {
  WINEPREFIX="$prefix" "$wineserver" --kill >/dev/null 2>&1 || true
  rm -rf "$prefix" "$prefix.home"
}
trap finish EXIT
private_home "$prefix.home"
# The system's DLLs are only read: linked rather than copied, which takes a
# moment instead of 700 MB. Everything else, the registry above all, is a
# copy of the prefix's own.
(cd "$template" && find . -mindepth 1 -maxdepth 1 ! -name drive_c -exec cp -a {} "$prefix/" \;)
mkdir -p "$prefix/drive_c"
(cd "$template/drive_c" && find . -mindepth 1 -maxdepth 1 ! -name windows -exec cp -a {} "$prefix/drive_c/" \;)
mkdir -p "$prefix/drive_c/windows"
(cd "$template/drive_c/windows" && for entry in * .[!.]*; do
  [ -e "$entry" ] || continue
  case "$entry" in
    system32 | syswow64 | winsxs) cp -al "$entry" "$prefix/drive_c/windows/" ;;
    *) cp -a "$entry" "$prefix/drive_c/windows/" ;;
  esac
done)

# A template made by an older run links the user's folders (Desktop,
# Documents, ...) into the real home: here they are folders of the prefix.
find "$prefix/drive_c/users" -mindepth 2 -maxdepth 2 -type l | while read -r link; do
  rm -f "$link"
  mkdir -p "$link"
done

# Wine keeps QT_* variables of the Unix side away from Windows programs, so
# that a Windows Qt is not steered by Linux settings. Ours are meant for the
# Windows program: they go into the prefix's user environment instead.
# (Read into a variable first: "env | grep -q" may end env by SIGPIPE, which
# pipefail reports as a failure.)
qtVariables="$(env | grep '^QT_[A-Za-z0-9_]*=' || true)"
if [ -n "$qtVariables" ]; then
  printf '%s\n' "$qtVariables" | awk '
    FNR == NR { vars[++n] = $0; next }
    inside && !/^#/ {
      for (i = 1; i <= n; i++) {
        eq = index(vars[i], "="); name = substr(vars[i], 1, eq - 1); value = substr(vars[i], eq + 1)
        gsub(/\\/, "\\\\", value); gsub(/"/, "\\\"", value)
        printf "\"%s\"=\"%s\"\n", name, value
      }
      inside = 0
    }
    /^\[Environment\]/ { inside = 1 }
    { print }
  ' - "$prefix/user.reg" >"$prefix/user.reg.new"
  mv "$prefix/user.reg.new" "$prefix/user.reg"
fi

status=0
export WINEPREFIX="$prefix" TOLVANE_THROWAWAY_PREFIX=1
if [ "${1:-}" = --shell ]; then
  shift
  WINE="$wine" WINESERVER="$wineserver" bash "$@" || status=$?
else
  "$wine" "$@" || status=$?
fi
exit "$status"
