#!/usr/bin/env bash
# Start-up time: from exec to the main window mapped on the X display, for the
# program and for a bare wx dialog measured the same way in the same run.
#   bench/startup_time.sh <kovantis> <bare_wx_dialog> [runs]
# Needs Xvfb and xdotool; starts its own display.
set -euo pipefail
program=$1
bare=$2
runs=${3:-15}
work=$(mktemp -d)
trap 'kill $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT
display=:$((100 + RANDOM % 400))
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=$display NO_AT_BRIDGE=1 XDG_RUNTIME_DIR=$work
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
cp "$program" "$work/kovantis"

# Milliseconds from exec to a visible window of the started process.
measure() {
  local start end pid
  start=$(date +%s%N)
  "$@" >/dev/null 2>&1 &
  pid=$!
  # Poll every few milliseconds (xdotool's own --sync waits half a second between looks).
  until xdotool search --onlyvisible --pid "$pid" >/dev/null 2>&1; do sleep 0.005; done
  end=$(date +%s%N)
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  echo $(((end - start) / 1000000))
}

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

: >"$work/k" && : >"$work/b"
for _ in $(seq "$runs"); do
  # Alternate, so that both see the same machine state.
  (cd "$work" && measure ./kovantis) >>"$work/k"
  measure "$bare" >>"$work/b"
done
k=$(median <"$work/k")
b=$(median <"$work/b")
echo "kovantis: median ${k} ms over $runs starts"
echo "bare wx dialog: median ${b} ms over $runs starts"
awk -v k="$k" -v b="$b" 'BEGIN {printf "ratio: %.2f (goal <= 1.20)\n", k / b}'
