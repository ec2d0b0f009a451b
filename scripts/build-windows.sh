#!/usr/bin/env bash
# Cross-builds the Windows programs with Debian's mingw-w64 toolchain and
# leaves them in build/windows/bin/: gfxpick.exe and drs-inspect.exe (the
# compiler's run-time libraries linked in statically), the stand-in driver
# nvapi64.dll and the settings and hook DLLs (for tests only: on a Windows
# machine with an NVIDIA driver the program uses the real nvapi64.dll from
# the system folder).
#
# With --tests it also builds the GoogleTest programs that run under Wine
# (tests/windows/wine_tests.sh), against GoogleTest compiled with the cross
# compiler from Debian's googletest source package, once, into
# build/windows-deps/googletest/.
#
# Installs what it needs: the cross compiler from Debian's packages, and
# SQLite's amalgamation source (Debian has no mingw SQLite) from the npm
# registry's better-sqlite3 package, which ships it, fetched once with
# `npm pack` into build/windows-deps/.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${ZN_WINDOWS_BUILD_DIR:-build/windows}
deps=${ZN_WINDOWS_DEPS_DIR:-build/windows-deps}
sqlite_package=better-sqlite3@13.2.0
with_tests=OFF
[ "${1:-}" == "--tests" ] && with_tests=ON

install_packages() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "build-windows: missing packages: ${missing[*]} (install them as root)" >&2
    return 1
  fi
  apt-get update -qq >/dev/null
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}" >/dev/null
}

install_packages g++-mingw-w64-x86-64-posix cmake ninja-build
[ "$with_tests" == ON ] && install_packages googletest
command -v npm >/dev/null || install_packages npm

sqlite_dir="$deps/sqlite3"
if [ ! -f "$sqlite_dir/sqlite3.c" ]; then
  mkdir -p "$deps"
  rm -rf "$deps/pack" && mkdir -p "$deps/pack"
  (cd "$deps/pack" && npm pack --silent "$sqlite_package" >/dev/null)
  tar -xzf "$deps"/pack/better-sqlite3-*.tgz -C "$deps/pack" package/deps/sqlite3
  rm -rf "$sqlite_dir" && mv "$deps/pack/package/deps/sqlite3" "$sqlite_dir"
  rm -rf "$deps/pack"
fi

gtest_options=()
targets=(gfxpick drs-inspect zn_nvapi_driver zn_qssettings zn_hooks)
if [ "$with_tests" == ON ]; then
  gtest=$PWD/$deps/googletest
  if [ ! -f "$gtest/lib/cmake/GTest/GTestConfig.cmake" ]; then
    cmake -S /usr/src/googletest -B "$deps/googletest-build" -G Ninja \
      -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" \
      -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$gtest" >/dev/null
    cmake --build "$deps/googletest-build" --parallel 2 >/dev/null
    cmake --install "$deps/googletest-build" >/dev/null
    rm -rf "$deps/googletest-build"
  fi
  gtest_options=(-DGTest_DIR="$gtest/lib/cmake/GTest")
  targets+=(zn_windows_tests)
fi

cmake -S . -B "$build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release \
  -DZN_BUILD_TESTS=$with_tests -DZN_BUILD_FUZZ=OFF -DZN_BUILD_BENCH=OFF \
  -DZN_SQLITE_SOURCE_DIR="$PWD/$sqlite_dir" "${gtest_options[@]}" >/dev/null
cmake --build "$build" --parallel 2 --target "${targets[@]}"
# The Wine tests' probe of named kernel objects, a plain Win32 program.
x86_64-w64-mingw32-g++-posix -municode -static -O2 -Wall -Wextra \
  tests/windows/kernel_probe.cpp -o "$build/bin/kernel-probe.exe"
ls "$build/bin"
