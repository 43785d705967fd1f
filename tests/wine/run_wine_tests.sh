#!/usr/bin/env bash
# Runs the Windows program's tests under Wine:
#   run_wine_tests.sh <Windows build dir> [test_x.py ...]   (default: every tests/wine/test_*.py)
# One session for all of them: an X server of its own on a free display, a
# window manager and a tray (openbox, trayer), and a Wine prefix with a
# persistent wineserver. Without a window manager, Wine waits 2 s for one
# each time a window hides; but under openbox, clicks on the icon Wine docks
# in trayer were lost in about half the sessions. A test that clicks the tray
# says so in a line "# window manager: none" and runs with openbox stopped. The prefix is made once per build directory (it
# takes 15-30 s) and kept; each test gets fresh program folders inside the
# session's work directory. Everything started here ends with the run.
set -euo pipefail

if [ "$#" -lt 1 ]; then
  echo "usage: $0 <Windows build dir> [test_x.py ...]" >&2
  exit 2
fi
win_build=$(realpath "$1")
shift
here=$(dirname "$(realpath "$0")")
tests=("$@")
if [ ${#tests[@]} -eq 0 ]; then
  tests=("$here"/test_*.py)
fi

WINE=/usr/lib/wine/wine64
WINESERVER=/usr/lib/wine/wineserver
# Wine's ANSI code page is 932 only in a Japanese locale; no Mono or Gecko
# installer dialogs; no debug chatter.
export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
export WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64
export WINEPREFIX="$win_build/wine-prefix"
# Windows never takes the proxy from the environment; Wine's WinINet would.
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY all_proxy ALL_PROXY no_proxy NO_PROXY

work=$(mktemp -d "${TMPDIR:-/tmp}/kovantis-wine.XXXXXX")
pids=()
cleanup() {
  local status=$?
  "$WINESERVER" -k 2>/dev/null || true
  for p in "${pids[@]}"; do
    kill "$p" 2>/dev/null || true
    wait "$p" 2>/dev/null || true
  done
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT INT TERM

exec 3<> <(:)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
pids+=($!)
display=""
read -r -t 20 display <&3 || true
exec 3<&-
if [ -z "$display" ]; then
  echo "Xvfb did not start" >&2
  cat "$work/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$display"
wm_pid=""
start_wm() {
  openbox --sm-disable >>"$work/openbox.log" 2>&1 &
  wm_pid=$!
  pids+=("$wm_pid")
  sleep 0.3
}
stop_wm() {
  kill "$wm_pid" 2>/dev/null || true
  wait "$wm_pid" 2>/dev/null || true
}
start_wm
trayer --edge top --align right --widthtype request --height 24 >"$work/trayer.log" 2>&1 &
pids+=($!)

started=$(date +%s)
if [ ! -f "$WINEPREFIX/.kovantis-ready" ]; then
  rm -rf "$WINEPREFIX"
  "$WINE" wineboot -i >"$work/wineboot.log" 2>&1
  "$WINESERVER" -w
  # Dialog sizes follow the font the dialog fonts resolve to: the same one
  # whatever else is installed.
  for font in "MS Shell Dlg" "MS Shell Dlg 2" "MS UI Gothic"; do
    "$WINE" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes' /v "$font" /t REG_SZ \
      /d IPAPGothic /f >/dev/null 2>&1
  done
  "$WINESERVER" -w
  touch "$WINEPREFIX/.kovantis-ready"
fi
echo "Wine prefix ready after $(( $(date +%s) - started )) s"
# One server for the whole run: each program then starts in about half a second.
"$WINESERVER" -p

mkdir -p "$win_build/wine-screenshots"
export KOVANTIS_WIN_EXE="$win_build/kovantis.exe"
export KOVANTIS_WIN_DRIVER="$win_build/kovantis_driver.exe"
export KOVANTIS_WINE_WORK="$work"
export KOVANTIS_SCREENSHOTS="$win_build/wine-screenshots"
export KOVANTIS_WINE="$WINE"
# The helpers both desktops' outside tests share live in tests/support.
export PYTHONPATH="$here:$here/../support${PYTHONPATH:+:$PYTHONPATH}"
export PYTHONDONTWRITEBYTECODE=1
export PYTHONIOENCODING=utf-8

failed=()
# The platform layer's Win32 bodies first (only in a whole run).
if [ "$#" -eq 0 ]; then
  mkdir -p "$work/platform"
  t0=$(date +%s%N)
  if (cd "$work/platform" && "$WINE" "$win_build/win32_platform_test.exe" --gtest_brief=1); then
    result=PASS
  else
    result=FAIL
    failed+=(win32_platform_test)
  fi
  echo "$result win32_platform_test ($(( ($(date +%s%N) - t0) / 1000000 )) ms)"
fi
for t in "${tests[@]}"; do
  name=$(basename "$t" .py)
  t0=$(date +%s%N)
  no_wm=""
  if grep -q '^# window manager: none$' "$t"; then
    no_wm=1
    stop_wm
  fi
  # Wine under a loaded machine now and then loses a window message; a test
  # that fails is run once more from fresh folders, and fails if it fails again.
  if /usr/bin/python3 -u "$t"; then
    result=PASS
  elif echo "RETRY $name" && /usr/bin/python3 -u "$t"; then
    result="PASS (second try)"
  else
    result=FAIL
    failed+=("$name")
  fi
  if [ -n "$no_wm" ]; then
    start_wm
  fi
  echo "$result $name ($(( ($(date +%s%N) - t0) / 1000000 )) ms)"
done
echo "Wine tests: ${#tests[@]} run, ${#failed[@]} failed, $(( $(date +%s) - started )) s in all"
[ ${#failed[@]} -eq 0 ]
