#!/usr/bin/env bash
# Start-up time: from exec to the main window mapped on the X display, for the
# program and, measured the same way in the same run, for two yardsticks:
#   a bare wx dialog of the main window's size, and
#   a plain wx dialog holding the main window's controls and nothing else
#   (what the toolkit alone needs for them).
#   bench/startup_time.sh <build dir> [runs]
# Needs Xvfb; starts its own display.
set -euo pipefail
build=$(cd "$1" && pwd)
runs=${2:-21}
work=$(mktemp -d)
trap 'kill $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT
display=:$((100 + RANDOM % 400))
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=$display NO_AT_BRIDGE=1 XDG_RUNTIME_DIR=$work
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
cp "$build/kovantis" "$work/kovantis"

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

: >"$work/k" && : >"$work/b" && : >"$work/p"
for _ in $(seq "$runs"); do
  # Alternate, so that all three see the same machine state. The program
  # starts in an empty folder each time, as on its first start.
  rm -f "$work"/KOVANTIS*
  (cd "$work" && "$build/map_timer" ./kovantis 2>/dev/null) >>"$work/k"
  "$build/map_timer" "$build/bare_wx_dialog" 2>/dev/null >>"$work/b"
  "$build/map_timer" "$build/plain_controls_dialog" 2>/dev/null >>"$work/p"
done
k=$(median <"$work/k")
b=$(median <"$work/b")
p=$(median <"$work/p")
echo "kovantis:              median ${k} ms over $runs starts"
echo "bare wx dialog:        median ${b} ms"
echo "plain controls dialog: median ${p} ms"
awk -v k="$k" -v b="$b" -v p="$p" 'BEGIN {
  printf "kovantis / bare:  %.2f (goal <= 1.20)\n", k / b
  printf "plain / bare:     %.2f (the toolkit alone, for these controls)\n", p / b
  printf "kovantis / plain: %.2f (the program'"'"'s own share)\n", k / p
}'
