#!/usr/bin/env bash
# A benchmark on the wx backend, on a display of its own:
#   bench/wx_bench.sh <build dir> <benchmark> [benchmark options]
# e.g. bench/wx_bench.sh build history_window_bench. Needs Xvfb.
set -euo pipefail
build=$(cd "$1" && pwd)
name=$2
shift 2
work=$(mktemp -d)
trap 'kill $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT
display=:$((100 + RANDOM % 400))
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=$display NO_AT_BRIDGE=1 XDG_RUNTIME_DIR=$work
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
"$build/$name" "$@"
