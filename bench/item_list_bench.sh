#!/usr/bin/env bash
# The item list benchmark on the wx backend, on a display of its own:
#   bench/item_list_bench.sh <build dir> [benchmark options]
set -euo pipefail
exec "$(dirname "$0")/wx_bench.sh" "$1" item_list_bench "${@:2}"
