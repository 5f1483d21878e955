#!/usr/bin/env bash
# Installs what building, running and testing gridcaster needs: Debian packages
# (only those missing) and raylib, built once from Debian's source package into
# .cache/raylib for the desktop and into .cache/raylib-web for the browser,
# GoogleTest for WebAssembly, the browser test's node modules (tests/web) and
# the page's static server (scripts/web-server).
# Safe to run again: it does nothing when everything is there.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cache="$root/.cache"
raylib_prefix="$cache/raylib/install"

packages=(
  cmake g++ make pkg-config dpkg-dev
  libgtest-dev libbenchmark-dev
  libsdl2-dev libgl1-mesa-dev libgl1-mesa-dri
  xvfb xdotool x11-utils x11-apps imagemagick faketime
  clang-14 libclang-rt-14-dev clang-format-14
  g++-aarch64-linux-gnu qemu-user
  emscripten node-acorn chromium
  desktop-file-utils appstream groff-base man-db
)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "install-deps: installing ${missing[*]}"
  as_root apt-get update -qq
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

have_system_raylib() {
  pkg-config --atleast-version=5.0 raylib 2>/dev/null
}
raylib_web_prefix="$cache/raylib-web/install"
need_desktop=1
if have_system_raylib || [ -f "$raylib_prefix/lib/cmake/raylib/raylib-config.cmake" ]; then
  need_desktop=0
fi
need_web=1
[ -f "$raylib_web_prefix/lib/cmake/raylib/raylib-config.cmake" ] && need_web=0

# The unpacking and the builds are long and loud, so their output goes to a
# log ($log, set before each) that a failure shows the end of, instead of
# burying the other messages.
logged() {
  "$@" >>"$log" 2>&1 && return 0
  local status=$?
  echo "install-deps: '$*' failed (exit status $status); the end of $log:" >&2
  tail -n 40 "$log" >&2
  exit "$status"
}

# GoogleTest for the unit tests built for WebAssembly, from the sources
# libgtest-dev ships.
gtest_web="$cache/googletest-web"
if [ ! -f "$gtest_web/install/lib/cmake/GTest/GTestConfig.cmake" ]; then
  echo "install-deps: building GoogleTest for WebAssembly (output in $gtest_web/build.log)"
  rm -rf "$gtest_web"
  mkdir -p "$gtest_web"
  log="$gtest_web/build.log"
  logged cmake -S /usr/src/googletest -B "$gtest_web/build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/emscripten.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$gtest_web/install" -DBUILD_GMOCK=OFF
  logged cmake --build "$gtest_web/build" -j "$(nproc)"
  logged cmake --install "$gtest_web/build"
fi

# Node modules, exactly the versions a lockfile names, installed into their own
# folder of .cache once and again whenever that lockfile changes; npm takes the
# registry from its own configuration.
install_node_modules() {
  local from=$1 into=$2 what=$3
  if ! cmp -s "$from/package-lock.json" "$into/package-lock.json" 2>/dev/null || [ ! -d "$into/node_modules" ]; then
    echo "install-deps: installing $what into $into"
    rm -rf "$into"
    mkdir -p "$into"
    cp "$from/package.json" "$from/package-lock.json" "$into/"
    (cd "$into" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error >/dev/null)
  fi
}

# The browser test's client, which downloads no browser (it drives Debian's
# chromium), and the static server of `make serve-web` and the page's tests.
install_node_modules "$root/tests/web" "$cache/web-test" "the browser test's node modules"
install_node_modules "$root/scripts/web-server" "$cache/web-server" "the page's static server"

if [ "$need_desktop" -eq 0 ] && [ "$need_web" -eq 0 ]; then
  exit 0
fi

mkdir -p "$cache/raylib"
log="$cache/raylib/build.log"
: >"$log"

# Debian's raylib source package, fetched and unpacked once for both builds.
src="$cache/raylib/src"
if [ ! -f "$src/tree/CMakeLists.txt" ]; then
  # The Debian mirror this machine already uses, read from its apt configuration.
  mirror=""
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    mirror=$(awk '/^URIs:/ && $2 !~ /security/ {print $2; exit}' "$f")
    [ -n "$mirror" ] && break
  done
  if [ -z "$mirror" ] && [ -f /etc/apt/sources.list ]; then
    mirror=$(awk '$1 == "deb" && $0 !~ /security/ {for (i = 2; i <= NF; i++) if ($i ~ /:\/\//) {print $i; exit}}' /etc/apt/sources.list)
  fi
  if [ -z "$mirror" ]; then
    echo "install-deps: no Debian mirror found in the apt configuration" >&2
    exit 1
  fi

  # A private sources list, so the system's apt sources stay untouched.
  apt_dir="$cache/apt"
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/archives/partial"
  echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $mirror sid main" >"$apt_dir/sources.list"
  apt_opts=(
    -o "Dir::Etc::SourceList=$apt_dir/sources.list"
    -o "Dir::Etc::SourceParts=/dev/null"
    -o "Dir::State::Lists=$apt_dir/lists"
    -o "Dir::Cache=$apt_dir"
    -o "APT::Sandbox::User=root"
  )
  echo "install-deps: fetching the raylib source package"
  apt-get "${apt_opts[@]}" -qq update
  rm -rf "$src"
  mkdir -p "$src"
  (cd "$src" && apt-get "${apt_opts[@]}" -qq source --download-only raylib)
  (cd "$src" && logged dpkg-source -x --no-check ./raylib_*.dsc tree)
fi

if [ "$need_desktop" -eq 1 ]; then
  echo "install-deps: building raylib (output in $log)"
  logged cmake -S "$src/tree" -B "$cache/raylib/build" -DPLATFORM=SDL -DBUILD_EXAMPLES=OFF \
    -DBUILD_SHARED_LIBS=OFF -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$raylib_prefix" \
    -DCMAKE_POSITION_INDEPENDENT_CODE=ON
  logged cmake --build "$cache/raylib/build" -j "$(nproc)"
  logged cmake --install "$cache/raylib/build"
  echo "install-deps: raylib installed in $raylib_prefix"
fi

# raylib's web platform with emscripten's GLFW; the game plays no sound.
if [ "$need_web" -eq 1 ]; then
  echo "install-deps: building raylib for the web (output in $log)"
  logged cmake -S "$src/tree" -B "$cache/raylib-web/build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/emscripten.cmake" \
    -DPLATFORM=Web -DUSE_AUDIO=OFF -DBUILD_EXAMPLES=OFF -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$raylib_web_prefix" -DCMAKE_C_FLAGS="-include $root/cmake/raylib_web_glfw.h"
  logged cmake --build "$cache/raylib-web/build" -j "$(nproc)"
  logged cmake --install "$cache/raylib-web/build"
  echo "install-deps: raylib for the web installed in $raylib_web_prefix"
fi
