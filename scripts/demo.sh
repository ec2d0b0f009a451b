#!/usr/bin/env bash
# Builds the utility and runs it once from the command line against the
# stand-in driver, with a database of its own under build/demo/.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DZN_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --parallel "$(nproc)"
mkdir -p build/demo
export GFXPICK_DRIVER_DB=$PWD/build/demo/driver.db
export ZN_DEBUG_OUTPUT=-
echo "== gfxpick help"
"$build/bin/gfxpick" help || echo "(exit status $?)"
echo "== gfxpick executable=\"/opt/My Game/game.exe\" power optimize"
"$build/bin/gfxpick" executable="/opt/My Game/game.exe" power optimize || true
if [ -x "$build/bin/drs-inspect" ]; then
  echo "== drs-inspect show \"/opt/My Game/game.exe\""
  "$build/bin/drs-inspect" show "/opt/My Game/game.exe"
fi
