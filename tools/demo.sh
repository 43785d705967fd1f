#!/usr/bin/env bash
# A whole run without the internet: the fake search engine on 127.0.0.1, and a
# copy of the program in a demo folder of its own (never the user's files),
# reaching the engine through http_proxy. Press 実行 to watch a run.
#   tools/demo.sh <path to kovantis> [demo folder]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
exe=$1
demo=${2:-$root/build/demo}
mkdir -p "$demo"
install -m 755 "$exe" "$demo/kovantis"

# A sample item, written once; the demo folder keeps what the user changes.
if [ ! -s "$demo/KOVANTIS.bin" ]; then
  /usr/bin/python3 - "$demo/KOVANTIS.bin" <<'PY'
import struct, sys
def field(text):
    b = text.encode("cp932")
    return b + b"\0" * (256 - len(b))
record = (struct.pack("<ii", 1, 1) + b"\0" * 120 + field("Kovantis デモページ") + field("www.kovantis-demo.example")
          + field("順位") + field("チェック") + field("") + struct.pack("<ii", 0, 0) + b"\0" * 56)
open(sys.argv[1], "wb").write(record)
PY
  # Search up to 100 results, so that the Google rank (12) is reached.
  printf '[\x8e\xc0\x8d\x73]\r\n\x8c\x9f\x8d\xf5=1\r\n' > "$demo/KOVANTIS.ini"
fi

cat > "$demo/engine.json" <<'JSON'
{"engines": {
  "yahoo": {"total": 48200, "entries": [
    "www.rank-check.example/", "seo.example.jp/tools/rank.html", "www.kovantis-demo.example/index.html",
    "blog.example.ne.jp/entry/42", "www.search-tips.example/", "help.example.co.jp/search/",
    "www.webmaster.example/rank/", "news.example.jp/it/2008/", "www.tools.example.com/", "ja.wiki.example/順位"]},
  "google": {"total": 126000, "entries": [
    "www.rank-check.example/ - 12k - ", "seo.example.jp/tools/rank.html - 8k - ", "www.search-tips.example/",
    "blog.example.ne.jp/entry/42 - 20k - ", "help.example.co.jp/search/", "www.webmaster.example/rank/",
    "news.example.jp/it/2008/", "www.tools.example.com/", "ja.wiki.example/順位", "forum.example.jp/t/1",
    "www.seo-lab.example/", "www.kovantis-demo.example/about.html - 5k - ", "qa.example.jp/q/77"]}}}
JSON

portfile=$(mktemp)
/usr/bin/python3 "$root/tests/fake_engine/fake_engine.py" --port-file "$portfile" --log "$demo/engine.log" \
  --config "$demo/engine.json" >/dev/null 2>&1 &
engine=$!
trap 'kill $engine 2>/dev/null; rm -f "$portfile"' EXIT
for _ in $(seq 50); do [ -s "$portfile" ] && break; sleep 0.1; done
port=$(grep -o '[0-9]*' "$portfile" | head -n 1)
echo "Fake engine on 127.0.0.1:$port; demo folder $demo"
cd "$demo" && http_proxy="http://127.0.0.1:$port" no_proxy="" ./kovantis
