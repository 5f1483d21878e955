#!/usr/bin/env bash
# The unit tests built for 64-bit ARM with Debian's cross compiler and run
# under qemu-user: the golden frames and the reference comparisons must match
# bit for bit on a machine without SSE too, which also keeps the portable
# code paths (the fog table's plain loop among them) honest.
#
# GoogleTest is built from the sources libgtest-dev ships in
# /usr/src/googletest; the game is the `aarch64` preset of CMakePresets.json;
# everything goes to build/aarch64.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
out="$root/build/aarch64"
toolchain="$root/cmake/aarch64-linux-gnu.cmake"
jobs=${JOBS:-$(nproc)}
ctest_jobs=${CTEST_JOBS:-$jobs}

gtest="$out/googletest"
if [ ! -f "$gtest/install/lib/cmake/GTest/GTestConfig.cmake" ]; then
  cmake -S /usr/src/googletest -B "$gtest/build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$gtest/install" -DBUILD_GMOCK=OFF >/dev/null
  cmake --build "$gtest/build" -j "$jobs" >/dev/null
  cmake --install "$gtest/build" >/dev/null
fi

cd "$root"
cmake --preset aarch64 >/dev/null
cmake --build --preset aarch64 -j "$jobs"

# Every unit test (the preset's filter): the end-to-end scenarios need the
# real window, the demo tests need the real raylib, which is not built here,
# and the soak run takes too long emulated.
ctest --preset aarch64 -j "$ctest_jobs"
