#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Tolvane developers
# SPDX-License-Identifier: GPL-3.0-or-later
#
# Builds a static Qt for 64-bit Windows from Debian's own qt6-base source,
# with Debian's MinGW-w64, once: the result is kept outside the clone and
# reused as long as it is complete. QtWebSockets (qt6-websockets) and
# libqrencode (qrencode), for the receiver's browser remote, are built from
# Debian's sources into the same prefix, each with a stamp of its own, so
# that a prefix made before them is extended, not built again. Prints the
# Qt prefix on its last line.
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
# The modules on top of qtbase: Debian's source package, its version (that
# of the -dev package installed here), and a stamp each.
websockets_version="$(dpkg-query -W -f='${Version}' qt6-websockets-dev)"
qrencode_version="$(dpkg-query -W -f='${Version}' libqrencode-dev)"
websockets_stamp="$prefix/.tolvane-complete-qtwebsockets"
qrencode_stamp="$prefix/.tolvane-complete-qrencode"

stamped() { [ -f "$1" ] && [ "$(cat "$1")" = "$2" ]; }
all_stamped() {
  stamped "$stamp" "$version" && stamped "$websockets_stamp" "$websockets_version" \
    && stamped "$qrencode_stamp" "$qrencode_version"
}

if all_stamped; then
  echo "$prefix"
  exit 0
fi

mkdir -p "$cache"
exec 9>"$cache/qt-build.lock"
flock 9
# Someone else may have finished it while we waited.
if all_stamped; then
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

updated=
# fetch_source PACKAGE VERSION: the checked .dsc of Debian's source package;
# fails when the archive does not have every file of it.
fetch_source() {
  local package="$1" wanted="$2" dsc
  dsc="$sources/${package}_${wanted#*:}.dsc"
  if [ ! -f "$dsc" ] || ! (cd "$sources" && sha256sum --check --strict --quiet "SHA256SUMS-$package") >/dev/null 2>&1; then
    echo "Fetching Debian's $package $wanted source" >&2
    if [ -z "$updated" ]; then
      apt-get "${apt_options[@]}" -q update >&2 || return 1
      updated=yes
    fi
    (cd "$sources" && apt-get "${apt_options[@]}" -q source --download-only "$package=$wanted") >&2 || return 1
  fi
  # Every file the .dsc names must match its sha256 there.
  awk '/^Checksums-Sha256:/ { on = 1; next } /^[^ ]/ { on = 0 } on && NF == 3 { print $1 "  " $3 }' "$dsc" \
    >"$sources/SHA256SUMS-$package"
  [ -s "$sources/SHA256SUMS-$package" ] || { echo "No sha256 sums in $dsc" >&2; return 1; }
  (cd "$sources" && sha256sum --check --strict --quiet "SHA256SUMS-$package") >&2 || return 1
  echo "$dsc"
}

# unpack DSC FOLDER: the source with Debian's patches applied.
unpack() {
  local dsc="$1" src="$2"
  if [ ! -f "$src/.tolvane-unpacked" ]; then
    rm -rf "$src"
    dpkg-source --no-check --no-copy -x "$dsc" "$src" >/dev/null 2>&1
    touch "$src/.tolvane-unpacked"
  fi
}

if ! stamped "$stamp" "$version"; then
dsc="$(fetch_source qt6-base "$version")" || exit 1
src="$work/qtbase-$upstream"
unpack "$dsc" "$src"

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
fi

# --- QtWebSockets, against the static qtbase just made or found ------------
# Without them the receiver is built without its browser remote; the next
# run tries again.
if ! stamped "$websockets_stamp" "$websockets_version" \
  && ! dsc="$(fetch_source qt6-websockets "$websockets_version")"; then
  echo "Debian's qt6-websockets $websockets_version source cannot be fetched: no QtWebSockets for Windows" >&2
elif ! stamped "$websockets_stamp" "$websockets_version"; then
  src="$work/qtwebsockets-$upstream"
  unpack "$dsc" "$src"
  build="$work/build-qtwebsockets"
  rm -rf "$build"
  cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$prefix/lib/cmake/Qt6/qt.toolchain.cmake" \
    -DQT_CHAINLOAD_TOOLCHAIN_FILE="$here/mingw-w64-x86_64.cmake" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DQT_BUILD_TESTS=OFF -DQT_BUILD_EXAMPLES=OFF \
    >"$work/configure-qtwebsockets.log" 2>&1 || { tail -40 "$work/configure-qtwebsockets.log" >&2; exit 1; }
  cmake --build "$build" --parallel "$jobs" >"$work/build-qtwebsockets.log" 2>&1 \
    || { tail -40 "$work/build-qtwebsockets.log" >&2; exit 1; }
  cmake --install "$build" >"$work/install-qtwebsockets.log" 2>&1 \
    || { tail -40 "$work/install-qtwebsockets.log" >&2; exit 1; }
  rm -rf "$build" "$src"
  echo "$websockets_version" >"$websockets_stamp"
  echo "QtWebSockets for Windows built, $((SECONDS - started)) s so far" >&2
fi

# --- libqrencode: the library alone, static ---------------------------------
if ! stamped "$qrencode_stamp" "$qrencode_version" \
  && ! dsc="$(fetch_source qrencode "$qrencode_version")"; then
  echo "Debian's qrencode $qrencode_version source cannot be fetched: no libqrencode for Windows" >&2
elif ! stamped "$qrencode_stamp" "$qrencode_version"; then
  src="$work/qrencode-$qrencode_version"
  unpack "$dsc" "$src"
  build="$work/build-qrencode"
  rm -rf "$build"
  cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$here/mingw-w64-x86_64.cmake" -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DBUILD_SHARED_LIBS=OFF -DWITH_TOOLS=NO -DWITH_TESTS=NO -DWITHOUT_PNG=YES \
    >"$work/configure-qrencode.log" 2>&1 || { tail -40 "$work/configure-qrencode.log" >&2; exit 1; }
  cmake --build "$build" --parallel "$jobs" >"$work/build-qrencode.log" 2>&1 \
    || { tail -40 "$work/build-qrencode.log" >&2; exit 1; }
  cmake --install "$build" >"$work/install-qrencode.log" 2>&1 \
    || { tail -40 "$work/install-qrencode.log" >&2; exit 1; }
  rm -rf "$build" "$src"
  echo "$qrencode_version" >"$qrencode_stamp"
  echo "libqrencode for Windows built, $((SECONDS - started)) s so far" >&2
fi
echo "$prefix"
