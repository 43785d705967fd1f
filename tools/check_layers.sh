#!/bin/bash
# Prints the include graph between the program's rooms and fails on an include
# against the arrows of docs/architecture.md.
#   tools/check_layers.sh [source root]   (default: the repository this lies in)
#
# Layers from the bottom: platform, res, items, search, run, app; a layer includes
# from itself and the layers below (search takes the item record from items).
# Inside platform:
#   system          the system interface (portable headers and flows)
#   base            portable helpers, over the system interface
#   ui              the dialog framework and the backend interface
#   system/posix, system/win32   the bodies of the system interface, one per system
#   wx, win32, headless          the window backends
# Code above the platform speaks to ui, base and system only: never to a
# backend or a system body. A backend never includes another backend nor a
# system body; a system body never includes a backend nor the other body.
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"

# The rooms each room may include from (besides itself).
declare -A allowed=(
    [app]="run search items res ui base system"
    [run]="search items res ui base system"
    [search]="items res ui base system"
    [items]="res ui base system"
    [res]="ui base system"
    [ui]="base system"
    [base]="system"
    [system]=""
    [system/posix]="system base"
    [system/win32]="system base"
    [wx]="ui base system"
    [win32]="ui base system"
    [headless]="ui base system"
)
declare -A kind=(
    [app]=above [run]=above [search]=above [items]=above [res]=above
    [ui]=portable [base]=portable [system]=portable
    [system/posix]=body [system/win32]=body
    [wx]=backend [win32]=backend [headless]=backend
)

# Every include between rooms as "from to file target". The room of a path
# below the root: platform/system/posix/x.cpp is system/posix, platform/ui/x.h
# is ui, app/x.h is app.
edges=$(find app run search items res platform \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z |
    xargs -0 grep -HoE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"[a-z0-9_]+/[^"]*"' |
    awk -F: '
        function room(path,   parts, n) {
            n = split(path, parts, "/")
            if (parts[1] != "platform") return parts[1]
            if (n == 2) return "platform"
            if (parts[2] == "system" && n >= 4 && (parts[3] == "posix" || parts[3] == "win32")) return "system/" parts[3]
            return parts[2]
        }
        {
            file = $1; target = $2
            sub(/^[^"]*"/, "", target); sub(/"$/, "", target)
            from = room(file); to = room(target)
            if (from != to) print from, to, file, target
        }' | while read -r from to file target; do
    # Includes of outside libraries that happen to carry a folder pass.
    if [ -n "${kind[$to]+x}" ] || [ "$to" = platform ]; then echo "$from $to $file $target"; fi
done)

echo "Includes between rooms (count):"
if [ -n "$edges" ]; then
    awk '{print $1 " -> " $2}' <<<"$edges" | sort | uniq -c
fi

status=0
while read -r from to file target; do
    [ -z "$from" ] && continue
    if [ -z "${kind[$from]+x}" ] || [ -z "${kind[$to]+x}" ]; then
        echo "include outside the rooms: $file includes $target" >&2
        status=1
        continue
    fi
    case " ${allowed[$from]} " in *" $to "*) continue ;; esac
    case "${kind[$from]}:${kind[$to]}" in
    above:backend | above:body) why="code above the platform includes a backend's or a system body's own folder" ;;
    backend:backend) why="a backend includes another backend" ;;
    body:backend) why="a system body includes a backend" ;;
    backend:body) why="a backend includes a system body" ;;
    body:body) why="a system body includes another system's body" ;;
    *) why="upward include" ;;
    esac
    echo "$why: $file includes $target" >&2
    status=1
done <<<"$edges"
exit $status
