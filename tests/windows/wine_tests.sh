#!/usr/bin/env bash
# The Windows programs under Wine: the command-line main job end to end
# against the stand-in driver DLL, the usage text with its exit status, and
# gfxpick.exe alone in an empty folder. Builds them first (once) with
# scripts/build-windows.sh. Skipped, saying why, only when Wine cannot be
# installed.
#
# Wine is run the way that stays reliable on a build machine: one private
# prefix per run, booted once with its output in a file (a pipe can hang on
# Wine's background services), Mono, Gecko and the menu builder switched
# off, every program's output in files, wineserver -k at the end.
set -uo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver

if [ ! -x "$wine" ]; then
  if [ "$(id -u)" -eq 0 ]; then
    (apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends wine64) \
      >/tmp/zn-wine-install.log 2>&1
  fi
  if [ ! -x "$wine" ]; then
    echo "windows: SKIPPED: Wine (Debian wine64) cannot be installed on this machine"
    exit 0
  fi
fi

./scripts/build-windows.sh >/dev/null || { echo "windows: the cross build failed"; exit 1; }
bin=$root/build/windows/bin

work=$(mktemp -d /tmp/zn-wine.XXXXXX)
export WINEPREFIX=$work/prefix
export WINEDLLOVERRIDES="mscoree=d;mshtml=d;winemenubuilder.exe=d"
export WINEDEBUG=${WINEDEBUG:--all}
unset DISPLAY WAYLAND_DISPLAY ZN_UI
cleanup() {
  "$wineserver" -k >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT

# The path Wine's programs see for a file of this machine.
winpath() { printf 'Z:%s' "${1//\//\\}"; }

if ! timeout 300 "$wine" wineboot -i >"$work/wineboot.log" 2>&1; then
  echo "windows: wineboot failed:"; tail -20 "$work/wineboot.log"
  exit 1
fi

mkdir -p "$work/system"
cp "$bin"/nvapi64.dll "$bin"/QsSettings.dll "$bin"/ZezaVidazi.dll "$work/system/"
export ZN_SYSTEM_DIR
ZN_SYSTEM_DIR=$(winpath "$work/system")

passed=0 failed=0
pass() { passed=$((passed + 1)); echo "PASS $1"; }
fail() { failed=$((failed + 1)); echo "FAIL $1"; shift; printf '  %s\n' "$@"; }

# run NAME EXE ARGS...: runs a program with a fresh trace file; leaves its
# status in $status, its trace in $trace, its output in $work/NAME.out/.err.
run() {
  local name=$1 exe=$2
  shift 2
  : >"$work/$name.trace"
  ZN_DEBUG_OUTPUT=$(winpath "$work/$name.trace") timeout 120 "$wine" "$exe" "$@" \
    >"$work/$name.out" 2>"$work/$name.err"
  status=$?
  trace=$(cat "$work/$name.trace")
}

expect_status() {  # NAME EXPECTED
  if [ "$status" -eq "$2" ]; then return 0; fi
  fail "$1" "status $status, expected $2" "$(grep -a -m3 'wine: \|err:' "$work/$1.err")"
  return 1
}

expect_trace() {  # NAME EXPECTED-TRACE
  if [ "$trace" == "$2" ]; then pass "$1"; else fail "$1" "trace:" "$trace" "expected:" "$2"; fi
}

export GFXPICK_DRIVER_DB
GFXPICK_DRIVER_DB=$(winpath "$work/driver.db")
not_found=$(printf ' NVAPI error: NVAPI_SETTING_NOT_FOUND\n%.0s' 1 2 3 4 5 6)

exe='C:\Tools\New Tool\tool.exe'
run power "$bin/gfxpick.exe" "executable=$exe" power
expect_status power 0 && expect_trace power "Nvidia profile is missing
Nvidia profile is created
$exe
Forcing Nvidia card
Changing acceleration setting
Setting default values
$not_found
Done updating profile
Storing profile updates
Session Closed"

run inspect "$bin/drs-inspect.exe" --json show "$exe"
if expect_status inspect 0; then
  shown=$(cat "$work/inspect.out")
  want='"id": "0x10F9DC81", "name": "SHIM_RENDERING_MODE_ID", "type": "dword", "value": 1, "location": "profile"'
  if [[ "$shown" == *"\"friendlyName\": \"${exe//\\/\\\\}\""* && "$shown" == *"$want"* ]]; then
    pass "profile in the stand-in database"
  else
    fail "profile in the stand-in database" "$shown"
  fi
fi

run optimize "$bin/gfxpick.exe" "executable=$exe" power optimize
if expect_status optimize 0; then
  if [[ "$trace" != *"Nvidia profile is missing"* && "$trace" == *"Done updating profile
Storing profile updates
Session Closed" ]]; then
    pass "power optimize on the existing profile"
  else
    fail "power optimize on the existing profile" "$trace"
  fi
fi

quiet='C:\Tools\quiet.exe'
run integrated "$bin/gfxpick.exe" "executable=$quiet" integrated
expect_status integrated 0 && expect_trace integrated "Nvidia profile is missing
Nvidia profile is created
$quiet
Forcing integrated card
Setting default values
$not_found
Done updating profile
Storing profile updates
Session Closed"

run default "$bin/gfxpick.exe" "executable=$exe" power default
expect_status default 0 && expect_trace "default deletes the profile" "Profile Deleted
Storing profile updates
Session Closed"
run inspect_default "$bin/drs-inspect.exe" --json show "$exe"
if [ "$status" -ne 0 ]; then pass "the deleted profile is gone"; else fail "the deleted profile is gone" "$(cat "$work/inspect_default.out")"; fi

GFXPICK_DRIVER_FAULTS=NvAPI_Initialize=-6 run init_fails "$bin/gfxpick.exe" "executable=$exe" power
expect_status init_fails 0 && expect_trace "NvAPI_Initialize failure reported" " NVAPI error: "

run help "$bin/gfxpick.exe" help
if expect_status help 255; then
  if grep -q '^Usage: gfxpick executable=' "$work/help.err"; then
    pass "help: status 255, the usage text on standard error without a display"
  else
    fail "help: usage text" "$(cat "$work/help.err")"
  fi
fi

# Copied alone into an empty folder, the program starts (no DLL missing).
mkdir -p "$work/alone"
cp "$bin/gfxpick.exe" "$work/alone/"
ZN_SYSTEM_DIR=$(winpath "$work/empty-system") run alone "$work/alone/gfxpick.exe" help
expect_status alone 255 && pass "gfxpick.exe alone in an empty folder starts"

# The named scene objects are the system's: a second process sees them while
# the program runs (held inside its driver save by GFXPICK_DRIVER_PAUSE), and
# they are gone once it has ended.
: >"$work/held.trace"
GFXPICK_DRIVER_PAUSE=NvAPI_DRS_SaveSettings ZN_DEBUG_OUTPUT=$(winpath "$work/held.trace") \
  "$wine" "$bin/gfxpick.exe" "executable=C:\\Tools\\held.exe" power >"$work/held.out" 2>&1 &
held=$!
for _ in $(seq 1 300); do
  grep -q "Storing profile updates" "$work/held.trace" 2>/dev/null && break
  sleep 0.1
done
seen=""
for object in "mutex MorwickScene" "semaphore MorwickSceneTimer"; do
  # shellcheck disable=SC2086
  timeout 60 "$wine" "$bin/kernel-probe.exe" $object >/dev/null 2>&1
  seen+="$object=$? "
done
kill "$held" 2>/dev/null
wait "$held" 2>/dev/null
timeout 60 "$wine" "$bin/kernel-probe.exe" mutex MorwickScene >/dev/null 2>&1
after=$?
if [ "$seen" == "mutex MorwickScene=0 semaphore MorwickSceneTimer=0 " ] && [ "$after" -eq 1 ]; then
  pass "MorwickScene and MorwickSceneTimer seen by a second process, gone after the run"
else
  fail "named scene objects across processes" "while running: $seen" "after the run: $after" \
    "trace: $(cat "$work/held.trace")"
fi

echo "windows: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
