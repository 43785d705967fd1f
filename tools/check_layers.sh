#!/bin/bash
# Prints the include graph between the top-level folders of the program and
# fails when a folder includes from a layer above it.
#   tools/check_layers.sh [source root]   (default: the repository this lies in)
# Layers from the bottom: platform, res, items, search, app. A layer may include
# from itself and from the layers below; search takes the item record from items.
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"

declare -A rank=([platform]=0 [res]=1 [items]=2 [search]=3 [app]=4)

edges=$(for dir in platform res items search app; do
    find "$dir" -name '*.h' -o -name '*.cpp' | sort | while read -r file; do
        grep -oE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"[a-z_]+/' "$file" |
            sed -E 's/.*"([a-z_]+)\//\1/' | while read -r target; do
            [ "$target" != "$dir" ] && [ -n "${rank[$target]+x}" ] && printf '%s %s %s\n' "$dir" "$target" "$file"
        done
    done
done)

echo "Includes between top-level folders (count):"
if [ -n "$edges" ]; then
    awk '{print $1 " -> " $2}' <<<"$edges" | sort | uniq -c
fi

status=0
while read -r from to file; do
    [ -z "$from" ] && continue
    if [ "${rank[$to]}" -gt "${rank[$from]}" ]; then
        echo "upward include: $file includes from $to/" >&2
        status=1
    fi
done <<<"$edges"
exit $status
