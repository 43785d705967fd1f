#!/usr/bin/env bash
# Start-up time: from exec to the main window mapped on the X display, for the
# program and, measured the same way in the same run, for two yardsticks:
#   a bare wx dialog of the main window's size, and
#   a plain wx dialog holding the main window's controls and nothing else
#   (what the toolkit alone needs for them).
# With an item count, also the program with that many items (in use, the
# usual record layout) against the program with an empty item file, both
# timed to the first picture of the window (the first screen of rows drawn),
# with the item file in the page cache from an earlier start; and the peak
# memory and processor time of both (the processor time, summed over the
# program's threads, says what a busy machine's wall time hides). With a
# history line count, the program with items also finds a rank history of
# that many lines (runs of its items, the last one of each per engine
# matching), which it reads once its first picture is shown.
#   bench/startup_time.sh <build dir> [runs] [items] [history lines]
# Needs Xvfb; starts its own display.
set -euo pipefail
build=$(cd "$1" && pwd)
runs=${2:-21}
items=${3:-0}
history=${4:-0}
work=$(mktemp -d)
trap 'kill $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT
display=:$((100 + RANDOM % 400))
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=$display NO_AT_BRIDGE=1 XDG_RUNTIME_DIR=$work
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
cp "$build/kovantis" "$work/kovantis"

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
spread() { sort -n | awk '{a[NR]=$1} END {printf "min/median/max %s/%s/%s", a[1], a[int((NR+1)/2)], a[NR]}'; }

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

[ "$items" -gt 0 ] || exit 0

# Records of 1472 bytes: in use, numbered, a title, a URL and two keywords in
# Shift-JIS, the rest zero.
python3 - "$work/items.bin" "$items" <<'PY'
import struct, sys
def field(text):
    raw = text.encode("cp932")
    return raw + b"\0" * (256 - len(raw))
with open(sys.argv[1], "wb") as f:
    for n in range(1, int(sys.argv[2]) + 1):
        f.write(struct.pack("<ii", 1, n) + b"\0" * 120 + field("商品ページ その%d" % n) +
                field("http://www.example.co.jp/items/%d.html" % n) + field("検索語%d" % (n % 97)) +
                field("キーワード") + field("") + struct.pack("<ii", 0, 0) + b"\0" * 56)
PY
# History lines as runs write them: both engines of every item, day after
# day, the items' keywords as they are today.
[ "$history" -le 0 ] || python3 - "$work/history.csv" "$items" "$history" <<'PY'
import sys
items, lines = int(sys.argv[2]), int(sys.argv[3])
header = "日時,管理No.,項目名,検索URL,キーワード1,キーワード2,キーワード3,エンジン,検索総数,順位,状態\r\n"
with open(sys.argv[1], "wb") as f:
    f.write(header.encode("cp932"))
    out = []
    for k in range(lines):
        n = (k // 2) % items + 1
        day = k // (2 * items)
        engine = "Google" if k % 2 else "Yahoo! JAPAN"
        out.append("2026/%02d/%02d 09:00,%07d,商品ページ その%d,http://www.example.co.jp/items/%d.html,検索語%d,キーワード,,%s,%d,%d,正常\r\n"
                   % (1 + day // 28 % 12, 1 + day % 28, n, n, n, n % 97, engine, 1000 + n, (n + day) % 100 + 1))
        if len(out) == 10000:
            f.write("".join(out).encode("cp932"))
            out = []
    f.write("".join(out).encode("cp932"))
PY
start_with() {  # <item file or nothing> <output>: one start, timed to the first picture
  rm -f "$work"/KOVANTIS*
  if [ -n "$1" ]; then cp "$1" "$work/KOVANTIS.bin"; else : >"$work/KOVANTIS.bin"; fi
  # The history, when there is one, goes with the items.
  if [ -n "$1" ] && [ "$history" -gt 0 ]; then ln "$work/history.csv" "$work/KOVANTIS_history.csv"; fi
  (cd "$work" && "$build/map_timer" --painted --usage ./kovantis 2>/dev/null) >>"$2"
}
start_with "$work/items.bin" /dev/null  # the item file into the page cache
: >"$work/e" && : >"$work/n"
for _ in $(seq "$runs"); do
  start_with "" "$work/e"
  start_with "$work/items.bin" "$work/n"
done
e=$(cut -d' ' -f1 <"$work/e" | median)
n=$(cut -d' ' -f1 <"$work/n" | median)
er=$(cut -d' ' -f2 <"$work/e" | median)
nr=$(cut -d' ' -f2 <"$work/n" | median)
ec=$(cut -d' ' -f3 <"$work/e" | median)
nc=$(cut -d' ' -f3 <"$work/n" | median)
size=$(stat -c %s "$work/items.bin")
echo "empty item file:       median ${e} ms to the first picture, peak ${er} KiB, ${ec} ms of processor time"
echo "$items items$([ "$history" -le 0 ] || echo ", $history history lines"):         median ${n} ms to the first picture, peak ${nr} KiB, ${nc} ms of processor time"
echo "  to the first picture, ms: empty $(cut -d' ' -f1 <"$work/e" | spread), items $(cut -d' ' -f1 <"$work/n" | spread)"
awk -v e="$e" -v n="$n" -v er="$er" -v nr="$nr" -v size="$size" 'BEGIN {
  printf "items / empty:    %.2f (goal <= 1.50)\n", n / e
  printf "memory over empty: %.0f MiB for a %.0f MiB item file (goal <= file + 60 MiB)\n",
         (nr - er) / 1024, size / 1048576
}'
