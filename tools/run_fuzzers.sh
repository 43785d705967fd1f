#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time.
#   tools/run_fuzzers.sh [seconds per target]   (default 20; `make fuzz FUZZ_SECONDS=600` for a long run)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
build=${FUZZ_BUILD:-build-fuzz}
CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKOVANTIS_FUZZ=ON \
  -DKOVANTIS_GUI=OFF -DKOVANTIS_BENCH=OFF >/dev/null
targets=$(cd tests/fuzz && ls fuzz_*.cpp | sed 's/\.cpp$//')
cmake --build "$build" -j "$(nproc)" --target $targets
export XDG_RUNTIME_DIR=$(mktemp -d)
for t in $targets; do
  work=$(mktemp -d)
  seeds="tests/fuzz/corpus/${t#fuzz_}"
  [ -d "$seeds" ] && cp -r "$seeds/." "$work/"
  # The decoders' seeds are the fake engine's result pages themselves.
  case "$t" in fuzz_page_decode | fuzz_page_one_pass) cp tests/fake_engine/fixtures/*.html "$work/" ;; esac
  echo "== $t for ${seconds}s"
  ASAN_OPTIONS=detect_leaks=1 "$build/$t" "$work" -max_total_time="$seconds" -max_len=65536 \
    -timeout=10 -rss_limit_mb=4096 -artifact_prefix="$build/$t-" -print_final_stats=1 2>&1 | tail -n 12
  rm -rf "$work"
done
