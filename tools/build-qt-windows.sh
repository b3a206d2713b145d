#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Tolvane developers
# SPDX-License-Identifier: GPL-3.0-or-later
#
# Builds a static Qt for 64-bit Windows from Debian's own qt6-base source,
# with Debian's MinGW-w64, once: the result is kept outside the clone and
# reused as long as it is complete. Prints the Qt prefix on its last line.
#
#   TOLVANE_CACHE   where to keep it (default ~/.cache/tolvane)
#   JOBS            parallel jobs (default: every core)
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
cache="${TOLVANE_CACHE:-$HOME/.cache/tolvane}"
jobs="${JOBS:-$(nproc 2>/dev/null || echo 2)}"

# The host tools (moc, rcc, uic) are Debian's, so the source must be the
# same version as theirs.
version="$(dpkg-query -W -f='${Version}' qt6-base-dev-tools)"
upstream="${version%%+*}"
upstream="${upstream%%-*}"
prefix="$cache/qt-$upstream-mingw-static"
stamp="$prefix/.tolvane-complete"

if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$version" ]; then
  echo "$prefix"
  exit 0
fi

mkdir -p "$cache"
exec 9>"$cache/qt-build.lock"
flock 9
# Someone else may have finished it while we waited.
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$version" ]; then
  echo "$prefix"
  exit 0
fi

started=$SECONDS
work="$cache/qt-work"
sources="$cache/qt-source"
mkdir -p "$work" "$sources"

# --- Fetch Debian's source under an apt configuration of our own ---------
# The archive's address comes from this machine's own apt sources; a
# deb-src entry is added for each of its deb entries.
apt_dir="$cache/apt"
mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial"
deb_src_lines() {
  local file
  for file in /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] || continue
    # deb822 stanzas: Types, URIs, Suites, Components, Signed-By.
    awk '
      function flush() {
        if (types ~ /(^| )deb( |$)/ && uris != "") {
          n = split(uris, u, " "); m = split(suites, s, " ")
          for (i = 1; i <= n; i++) for (j = 1; j <= m; j++) {
            opt = signed != "" ? "[signed-by=" signed "] " : ""
            print "deb-src " opt u[i] " " s[j] " " components
          }
        }
        types = uris = suites = components = signed = ""
      }
      /^[ \t]*$/ { flush(); next }
      /^#/ { next }
      /^Types:/ { sub(/^Types:[ \t]*/, ""); types = $0 }
      /^URIs:/ { sub(/^URIs:[ \t]*/, ""); uris = $0 }
      /^Suites:/ { sub(/^Suites:[ \t]*/, ""); suites = $0 }
      /^Components:/ { sub(/^Components:[ \t]*/, ""); components = $0 }
      /^Signed-By:/ { sub(/^Signed-By:[ \t]*/, ""); signed = $0 }
      END { flush() }
    ' "$file"
  done
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$file" ] || continue
    sed -n 's/^[ \t]*deb[ \t]\+/deb-src /p' "$file"
  done
}
deb_src_lines >"$apt_dir/sources.list"
if [ ! -s "$apt_dir/sources.list" ]; then
  echo "No deb entries in this machine's apt sources to take the archive from." >&2
  exit 1
fi
apt_options=(
  -o "Dir::Etc::sourcelist=$apt_dir/sources.list"
  -o "Dir::Etc::sourceparts=$apt_dir/sources.list.d"
  -o "Dir::State::Lists=$apt_dir/lists"
  -o "Dir::Cache=$apt_dir/cache"
  -o "APT::Sandbox::User=$(id -un)"
)
mkdir -p "$apt_dir/cache/archives/partial"

dsc="$sources/qt6-base_${version}.dsc"
if [ ! -f "$dsc" ]; then
  echo "Fetching Debian's qt6-base $version source" >&2
  apt-get "${apt_options[@]}" -q update >&2
  (cd "$sources" && apt-get "${apt_options[@]}" -q source --download-only "qt6-base=$version") >&2
fi

# Every file the .dsc names must match its sha256 there.
awk '/^Checksums-Sha256:/ { on = 1; next } /^[^ ]/ { on = 0 } on && NF == 3 { print $1 "  " $3 }' "$dsc" \
  >"$sources/SHA256SUMS"
[ -s "$sources/SHA256SUMS" ] || { echo "No sha256 sums in $dsc" >&2; exit 1; }
(cd "$sources" && sha256sum --check --strict --quiet SHA256SUMS) >&2

# --- Unpack, with Debian's patches --------------------------------------
src="$work/qtbase-$upstream"
if [ ! -f "$src/.tolvane-unpacked" ]; then
  rm -rf "$src"
  dpkg-source --no-check --no-copy -x "$dsc" "$src" >/dev/null 2>&1
  touch "$src/.tolvane-unpacked"
fi

# --- Configure and build --------------------------------------------------
build="$work/build"
rm -rf "$build" "$prefix"
mkdir -p "$build"
cd "$build"
# Debian's tarball lacks the tablet library; SQL is not needed. Bundled
# libraries, so that a MinGW zlib or libpng installed here is never taken.
"$src/configure" \
  -prefix "$prefix" \
  -release -static -static-runtime -optimize-size \
  -platform linux-g++ -xplatform win32-g++ \
  -qt-host-path /usr \
  -nomake tests -nomake examples \
  -no-opengl -no-dbus -schannel -no-openssl \
  -no-feature-tabletevent -no-feature-sql \
  -qt-zlib -qt-pcre -qt-libpng -qt-libjpeg -qt-harfbuzz -qt-freetype \
  -- \
  -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$here/mingw-w64-x86_64.cmake" \
  -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  >"$work/configure.log" 2>&1 || { tail -40 "$work/configure.log" >&2; exit 1; }
cmake --build . --parallel "$jobs" >"$work/build.log" 2>&1 || { tail -40 "$work/build.log" >&2; exit 1; }
cmake --install . >"$work/install.log" 2>&1 || { tail -40 "$work/install.log" >&2; exit 1; }

# The build tree is some gigabytes and is not needed again; the checked
# source stays, so that a rebuild need not fetch it.
rm -rf "$build" "$src"
echo "$version" >"$stamp"
echo "Static Qt $upstream for Windows built in $((SECONDS - started)) s with $jobs jobs" >&2
echo "$prefix"
