#!/bin/bash
# The layer check passes on the tree as it is and fails, naming the rule, on
# each include planted against the arrows.
#   tests/source/check_layers_test.sh <source root>
set -uo pipefail
src=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fresh_copy() {
    rm -rf "$work/tree" && mkdir -p "$work/tree"
    cp -r "$src/app" "$src/run" "$src/search" "$src/items" "$src/res" "$src/platform" "$work/tree/"
}

# plant <file> <include> <expected message>
plant() {
    fresh_copy
    printf '#include "%s"\n' "$2" >>"$work/tree/$1"
    if out=$(bash "$src/tools/check_layers.sh" "$work/tree" 2>&1); then
        echo "FAIL: $1 including $2 passed the check"
        failures=$((failures + 1))
    elif ! grep -qF "$3: $1 includes $2" <<<"$out"; then
        echo "FAIL: $1 including $2: expected \"$3\", got:"
        echo "$out" | tail -3
        failures=$((failures + 1))
    else
        echo "ok: $1 -> $2 refused ($3)"
    fi
}

fresh_copy
if ! bash "$src/tools/check_layers.sh" "$work/tree" >/dev/null; then
    echo "FAIL: the unchanged tree fails the check"
    failures=$((failures + 1))
fi

above="code above the platform includes a backend's or a system body's own folder"
plant app/cmolvar_dlg.cpp platform/wx/wx_backend.h "$above"
plant search/rank_search.cpp platform/system/posix/regular_file.h "$above"
plant items/item_file.cpp platform/headless/headless_backend.h "$above"
plant res/messages.cpp platform/win32/win32_api.h "$above"
plant platform/wx/wx_chart.cpp platform/headless/headless_backend.h "a backend includes another backend"
plant platform/headless/headless_backend.cpp platform/wx/wx_text.h "a backend includes another backend"
plant platform/system/posix/file_bytes.cpp platform/wx/wx_text.h "a system body includes a backend"
plant platform/system/win32/file_bytes.cpp platform/win32/win32_api.h "a system body includes a backend"
plant platform/wx/wx_backend.cpp platform/system/posix/regular_file.h "a backend includes a system body"
plant platform/ui/dialog.cpp platform/wx/wx_text.h "upward include"
plant platform/base/decimal.cpp app/cmolvar_dlg.h "upward include"
plant items/item_file.cpp search/rank_search.h "upward include"

exit $((failures > 0))
