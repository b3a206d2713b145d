#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Tolvane developers
# SPDX-License-Identifier: GPL-3.0-or-later
#
# Builds a static Qt for 64-bit Windows from Debian's own qt6-base source,
# with Debian's MinGW-w64, once: the result is kept outside the clone and
# reused as long as it is complete. Qt WebSockets and libqrencode, for the
# receiver's browser remote, are built from the tarballs in third_party/
# into the same prefix, each with a stamp of its own, so that a prefix made
# before them is extended, not built again. Says on stderr what it builds,
# at least once a minute; prints only the Qt prefix on stdout.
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
# The modules on top of qtbase come from third_party/: a stamp each, which
# holds the tarball's checksum, so that a new tarball is built again.
third_party="$here/../third_party"
checksum() { awk -v f="$1" '$2 == f { print $1 }' "$third_party/SHA256SUMS"; }
websockets_tarball=qtwebsockets-$upstream.tar.xz
qrencode_tarball=qrencode_4.1.1.orig.tar.bz2
websockets_version="$websockets_tarball $(checksum "$websockets_tarball")"
qrencode_version="$qrencode_tarball $(checksum "$qrencode_tarball")"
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

# fail_with LOG: the end of a step's log, for the one who reads the error.
fail_with() {
  echo "$1 failed; its end:" >&2
  tail -40 "$1" >&2
  exit 1
}

# progress NAME LOG PID: while the build runs, a line a minute with how far
# Ninja has come ([done/all]) and on what.
progress() {
  local name="$1" log="$2" pid="$3" since=$SECONDS tick
  while kill -0 "$pid" 2>/dev/null; do
    for tick in $(seq 60); do
      kill -0 "$pid" 2>/dev/null || return 0
      sleep 1
    done
    awk -v name="$name" -v s=$((SECONDS - since)) '
      /^\[[0-9]+\/[0-9]+\]/ { step = $1; what = $NF }
      END { if (step != "") printf "%s: %s after %d s (%s)\n", name, step, s, what
            else printf "%s: building, %d s\n", name, s }' "$log" >&2
  done
}

# build_module NAME SOURCE CONFIGURE...: runs CONFIGURE in a new build
# folder, builds there and installs into the prefix, each step's output in a
# log of its own under qt-work; then removes the build folder and the
# source, which are not needed again.
build_module() {
  local name="$1" src="$2" build="$work/build-$1" from=$SECONDS pid
  shift 2
  rm -rf "$build"
  mkdir -p "$build"
  echo "$name: configuring" >&2
  (cd "$build" && "$@") >"$work/configure-$name.log" 2>&1 || fail_with "$work/configure-$name.log"
  echo "$name: building with $jobs jobs (log: $work/build-$name.log)" >&2
  cmake --build "$build" --parallel "$jobs" >"$work/build-$name.log" 2>&1 &
  pid=$!
  progress "$name" "$work/build-$name.log" "$pid"
  wait "$pid" || fail_with "$work/build-$name.log"
  cmake --install "$build" >"$work/install-$name.log" 2>&1 || fail_with "$work/install-$name.log"
  rm -rf "$build" "$src"
  echo "$name: built and installed in $((SECONDS - from)) s" >&2
}

# unpack_third_party TARBALL FOLDER: the tarball, checked against its sum.
unpack_third_party() {
  local tarball="$1" src="$2"
  (cd "$third_party" && grep " $tarball\$" SHA256SUMS | sha256sum --check --strict --quiet) >&2 ||
    { echo "third_party/$tarball does not match its sha256 in third_party/SHA256SUMS" >&2; exit 1; }
  rm -rf "$src"
  mkdir -p "$src"
  tar -xf "$third_party/$tarball" -C "$src" --strip-components=1
}

# The modules are built against the prefix's own Qt, with the same MinGW.
module_cmake=(
  cmake -S "$work/src" -B . -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix"
)

if ! stamped "$stamp" "$version"; then
  dsc="$(fetch_source qt6-base "$version")" || exit 1
  src="$work/qtbase-$upstream"
  unpack "$dsc" "$src"
  rm -rf "$prefix"
  # Debian's tarball lacks the tablet library; SQL is not needed. Bundled
  # libraries, so that a MinGW zlib or libpng installed here is never taken.
  build_module qtbase "$src" "$src/configure" \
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
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
  # A module's stamp means nothing for a new qtbase.
  rm -f "$websockets_stamp" "$qrencode_stamp"
  echo "$version" >"$stamp"
fi

if ! stamped "$websockets_stamp" "$websockets_version"; then
  unpack_third_party "$websockets_tarball" "$work/src"
  build_module qtwebsockets "$work/src" "${module_cmake[@]}" \
    -DCMAKE_TOOLCHAIN_FILE="$prefix/lib/cmake/Qt6/qt.toolchain.cmake" \
    -DQT_CHAINLOAD_TOOLCHAIN_FILE="$here/mingw-w64-x86_64.cmake" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DQT_BUILD_TESTS=OFF -DQT_BUILD_EXAMPLES=OFF
  echo "$websockets_version" >"$websockets_stamp"
fi

# libqrencode: the library alone, static.
if ! stamped "$qrencode_stamp" "$qrencode_version"; then
  unpack_third_party "$qrencode_tarball" "$work/src"
  build_module qrencode "$work/src" "${module_cmake[@]}" \
    -DCMAKE_TOOLCHAIN_FILE="$here/mingw-w64-x86_64.cmake" \
    -DBUILD_SHARED_LIBS=OFF -DWITH_TOOLS=NO -DWITH_TESTS=NO -DWITHOUT_PNG=YES
  echo "$qrencode_version" >"$qrencode_stamp"
fi
echo "Static Qt for Windows with Qt WebSockets and libqrencode: $((SECONDS - started)) s with $jobs jobs" >&2
echo "$prefix"
