#!/usr/bin/env bash
# The Windows programs under Wine: the command-line main job end to end
# against the stand-in driver DLL, the usage text with its exit status,
# gfxpick.exe alone in an empty folder, the cross-built GoogleTest programs,
# and the real windows on a private Xvfb. Builds them first (once) with
# scripts/build-windows.sh --tests. Skipped, saying why, only when Wine cannot be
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

./scripts/build-windows.sh --tests >/dev/null || { echo "windows: the cross build failed"; exit 1; }
bin=$root/build/windows/bin

work=$(mktemp -d /tmp/zn-wine.XXXXXX)
export WINEPREFIX=$work/prefix
export WINEDLLOVERRIDES="mscoree=d;mshtml=d;winemenubuilder.exe=d"
export WINEDEBUG=${WINEDEBUG:--all}
unset DISPLAY WAYLAND_DISPLAY ZN_UI
xvfb=""
cleanup() {
  "$wineserver" -k >/dev/null 2>&1
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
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

# ZN_UI=win32 insists on the desktop: without a display the run ends at once
# with one line and the status of a run nobody can answer.
ZN_UI=win32 run forced "$bin/gfxpick.exe" help
if expect_status forced 3; then
  if grep -q '^ZN_UI=win32: no display' "$work/forced.err"; then
    pass "ZN_UI=win32 without a display: one line, status 3"
  else
    fail "ZN_UI=win32 without a display" "$(cat "$work/forced.err")"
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

# --- The cross-built GoogleTest programs ---------------------------------------
# The kernel side on the Windows API, the window system, the dialog toolkit
# and the headless interactive run of the real gfxpick.exe; the DLLs they
# load come from ZN_SYSTEM_DIR.
for test in test_platform test_window_system test_application_thread test_dialog \
  test_gfxpick_interactive; do
  (cd "$bin" && timeout 600 "$wine" "./$test.exe" >"$work/$test.log" 2>&1)
  status=$?
  summary=$(grep -a -m1 '^\[  PASSED  \]' "$work/$test.log" | tr -d '\r')
  if [ "$status" -eq 0 ] && [ -n "$summary" ]; then
    pass "$test under Wine: ${summary#\[  PASSED  \] }"
  else
    fail "$test under Wine" "status $status" "$(grep -a 'Failure\|FAILED\|wine: ' "$work/$test.log" | head -20)"
  fi
done

# --- The real windows, on a private X display ---------------------------------
# Under Wine the desktop is the X display: the real message box, the real
# file dialog and the chooser drawn by our window system through GDI, driven
# with xdotool. Screenshots are kept in build/windows-artifacts/.
missing_tools=""
for tool in Xvfb xdotool import convert; do
  command -v "$tool" >/dev/null || missing_tools+=" $tool"
done
if [ -n "$missing_tools" ]; then
  echo "windows: the display tests are SKIPPED: missing$missing_tools"
  echo "windows: $passed passed, $failed failed"
  [ "$failed" -eq 0 ]
  exit
fi

artifacts=$root/build/windows-artifacts
rm -rf "$artifacts" && mkdir -p "$artifacts"
Xvfb -displayfd 7 -screen 0 1280x800x24 -nolisten tcp 7>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 1 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -1 "$work/display")"
# The running Wine desktop was made without a display; the next program
# starts one on the X display.
"$wineserver" -k >/dev/null 2>&1
"$wineserver" -w >/dev/null 2>&1

# find_window TITLE: the X id of the visible window titled exactly TITLE,
# waiting up to 60 s; fails when none shows up.
find_window() {
  local id
  for _ in $(seq 1 600); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1)
    if [ -n "$id" ]; then echo "$id"; return 0; fi
    sleep 0.1
  done
  return 1
}
shot() { import -window root "$artifacts/$1.png" 2>/dev/null; }
# wait_painted WINDOW: waits (up to 10 s) until the window's corner is no
# longer the black of a window not painted yet; fails when it stays black.
wait_painted() {
  local red
  for _ in $(seq 1 100); do
    import -window "$1" "$work/corner.png" 2>/dev/null
    red=$(convert "$work/corner.png" -format '%[fx:int(255*p{2,2}.r)]' info: 2>/dev/null)
    [ "${red:-0}" -gt 0 ] && return 0
    sleep 0.1
  done
  return 1
}
keys() { xdotool windowfocus --sync "$1" key --delay 50 "${@:2}"; }

# start_gui NAME ARGS...: gfxpick.exe in the background, started in the
# folder of the program to configure; finish_gui waits for it and leaves
# its status and trace as run does.
mkdir -p "$work/games"
: >"$work/games/game.exe"
game=$(winpath "$work/games/game.exe")
start_gui() {
  gui_name=$1
  shift
  : >"$work/$gui_name.trace"
  (cd "$work/games" && ZN_DEBUG_OUTPUT=$(winpath "$work/$gui_name.trace") \
    exec timeout 120 "$wine" "$bin/gfxpick.exe" "$@" >"$work/$gui_name.out" 2>"$work/$gui_name.err") &
  gui=$!
}
finish_gui() {
  wait "$gui"
  status=$?
  trace=$(cat "$work/$gui_name.trace")
}
# Chooses the program to configure in the real file dialog: its folder is
# the one the dialog opens in.
choose_game() {
  local dialog
  dialog=$(find_window "Select Executable to Configure Graphics") && wait_painted "$dialog" ||
    return 1
  [ -n "${1:-}" ] && shot "$1"
  xdotool windowfocus --sync "$dialog" type --delay 50 "game.exe"
  keys "$dialog" Return
}

# "help": the usage in a real message box; its OK ends the run with 255.
start_gui help_box help
if box=$(find_window " Message") && wait_painted "$box"; then
  shot help-message-box
  keys "$box" Return
fi
finish_gui
if [ "$status" -eq 255 ] && [ -n "$box" ] && ! grep -q "Usage:" "$work/help_box.err"; then
  pass "help with a display: the usage in a real message box, status 255"
else
  fail "help with a display" "status $status, box '${box}'" "$(head -3 "$work/help_box.err")"
fi

# The same program set up from the command line, for comparison.
GFXPICK_DRIVER_DB=$(winpath "$work/command-line.db") run command_line "$bin/gfxpick.exe" \
  "executable=$game" power optimize
expected=$trace

# A click on the chooser's first button applies the recommended settings:
# the same driver calls as "power optimize", then the result in a message box.
export GFXPICK_DRIVER_DB
GFXPICK_DRIVER_DB=$(winpath "$work/gui.db")
start_gui recommended
clicked=""
if choose_game file-dialog && chooser=$(find_window "Select Graphics Processor Mode") &&
  wait_painted "$chooser"; then
  shot chooser
  eval "$(xdotool getwindowgeometry --shell "$chooser")"
  # The first button spans the top row of the chooser.
  xdotool mousemove --window "$chooser" $((WIDTH / 2)) 14 click 1
  if box=$(find_window " Message") && wait_painted "$box"; then
    shot result-message-box
    keys "$box" Return
    clicked=yes
  fi
fi
finish_gui
if [ -n "$clicked" ] && [ "$status" -eq 0 ] && [ -n "$expected" ] && [ "$trace" == "$expected" ]; then
  pass "interactive: the file dialog, then a click on the first button applies the recommended settings"
else
  fail "interactive: first button" "status $status, clicked '${clicked}'" "trace:" "$trace" \
    "expected:" "$expected" "$(grep -a -m3 'wine: \|err:' "$work/recommended.err")"
fi

# Escape in the chooser changes nothing: no driver session, the profile the
# click made stays as it was.
run before_escape "$bin/drs-inspect.exe" --json show "$game"
before=$(cat "$work/before_escape.out")
start_gui escape
escaped=""
if choose_game && chooser=$(find_window "Select Graphics Processor Mode") &&
  wait_painted "$chooser"; then
  keys "$chooser" Escape
  escaped=yes
fi
finish_gui
run after_escape "$bin/drs-inspect.exe" --json show "$game"
after=$(cat "$work/after_escape.out")
if [ -n "$escaped" ] && [ "$status" -eq 0 ] && [ -z "$trace" ] && [[ "$before" == *SHIM_RENDERING_MODE_ID* ]] &&
  [ "$before" == "$after" ]; then
  pass "interactive: Escape in the chooser changes nothing"
else
  fail "interactive: Escape" "status $status, escaped '${escaped}'" "trace: $trace" "before: $before" \
    "after: $after"
fi

echo "windows: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
