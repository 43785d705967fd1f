"""Result pages in the style of the two engines' Japanese web search of the
late 2000s, built from (engine, query, total, entries, offset).

An entry is either a string, the address text the engine displays (inserted
verbatim, so it may hold tags such as <b> or an ending such as " - 12k - "),
or a dict:
    {"display": "...", "title": "...", "href": "...", "snippet": "..."}
    {"raw": "<li>...</li>"}   inserted as it stands, in place of an entry
The total is an int (printed with thousands separators), a string (printed as
it stands) or None (the page then has no total sentence: a "nothing found"
page).

Run as a program it rewrites the static fixture pages in fixtures/.
"""

import html
import os
import re
import sys
import urllib.parse

YAHOO_HOST = "search.yahoo.co.jp"
GOOGLE_HOST = "www.google.co.jp"
HOSTS = {"yahoo": YAHOO_HOST, "google": GOOGLE_HOST}

_SENTENCES = [
    "検索エンジンでの順位を毎日確認できます。",
    "ホームページの作り方を初心者向けにわかりやすく解説しています。",
    "東京都内の店舗情報、営業時間、アクセス方法はこちら。",
    "最新のニュースとお知らせを掲載しています。",
    "よくある質問とその回答をまとめました。",
    "会社概要、事業内容、採用情報について。",
    "価格比較、口コミ、ランキングで人気の商品を探せます。",
    "日記やブログで日々の出来事を綴っています。",
    "無料でダウンロードできるソフトウェアを紹介。",
    "旅行の予約、ホテル、温泉の情報が満載です。",
    "料理のレシピと季節の食材について。",
]

_TAG = re.compile(r"<[^>]*>")


def format_total(total):
    if total is None:
        return None
    if isinstance(total, bool):
        raise TypeError("total must be an int, a string or None")
    if isinstance(total, int):
        return f"{total:,}"
    return str(total)


def _snippet(index, sentences):
    parts = [_SENTENCES[(index * 7 + k) % len(_SENTENCES)] for k in range(sentences)]
    return "".join(parts)


def _entry_fields(entry, index, sentences):
    if isinstance(entry, str):
        entry = {"display": entry}
    display = entry.get("display", "")
    plain = html.unescape(_TAG.sub("", display)).split(" ")[0]
    host = plain.split("/")[0]
    href = entry.get("href") or ("http://" + plain if plain else "http://example.invalid/")
    title = entry.get("title") or f"{host or '無題'} のページ {index + 1}"
    snippet = entry.get("snippet") or _snippet(index, sentences)
    return display, html.escape(href, quote=True), html.escape(title, quote=False), snippet


def _padding_script(size):
    """Inline script of about `size` bytes, as the engines put in their pages."""
    if size <= 0:
        return ""
    lines = []
    total = 0
    i = 0
    while total < size:
        line = f'srp.log[{i}]={{sec:"w",pos:{i},t:{(i * 7919) % 100000}}};\n'
        lines.append(line)
        total += len(line)
        i += 1
    return '<script type="text/javascript">\nvar srp={log:[]};\n' + "".join(lines) + "</script>\n"


def yahoo_page(query, total, entries, offset=0, per_page=10, sentences=2, padding=2000):
    q = html.escape(query, quote=True)
    shown = entries[offset:offset + per_page]
    figure = format_total(total)
    out = []
    out.append('<!DOCTYPE HTML PUBLIC "-//W3C//DTD HTML 4.01//EN" "http://www.w3.org/TR/html4/strict.dtd">\n')
    out.append('<html lang="ja">\n<head>\n')
    out.append('<meta http-equiv="Content-Type" content="text/html; charset=utf-8">\n')
    out.append(f"<title>Yahoo!検索 - {q}</title>\n")
    out.append('<link rel="stylesheet" type="text/css" href="http://i.yimg.jp/images/search/css/srp.css">\n')
    out.append(_padding_script(padding))
    out.append('</head>\n<body>\n<div id="doc">\n')
    out.append('<div id="yschhd"><a href="http://www.yahoo.co.jp/">Yahoo! JAPAN</a> - <a href="#">ヘルプ</a>\n')
    out.append('<form action="http://search.yahoo.co.jp/search" method="get">'
               f'<input type="text" name="p" value="{q}" size="40"><input type="submit" value="検索">'
               '<input type="hidden" name="ei" value="UTF-8"></form></div>\n')
    out.append('<div id="yschnav"><ul><li class="on">ウェブ</li><li><a href="#">画像</a></li>'
               '<li><a href="#">動画</a></li><li><a href="#">辞書</a></li><li><a href="#">知恵袋</a></li>'
               '<li><a href="#">ブログ</a></li></ul></div>\n')
    if figure is not None:
        if shown:
            span = f"<strong>{offset + 1}～{offset + len(shown)}</strong>件目 / "
        else:
            span = ""
        out.append(f'<div id="yschinfo"><p><strong>{q}</strong>で検索した結果&nbsp;&nbsp;{span}'
                   f'約<strong>{figure}</strong>件 - <strong>0.21</strong>秒</p></div>\n')
    else:
        out.append(f'<div id="yschinfo"><p><strong>{q}</strong>に一致するウェブページは見つかりませんでした。</p>'
                   '<ul><li>キーワードに誤字・脱字がないか確認してください。</li>'
                   '<li>違うキーワードを使ってみてください。</li></ul></div>\n')
    out.append('<div id="yschcont">\n<div id="yschpri">\n')
    if shown:
        out.append(f'<div id="web"><h2>ウェブ</h2>\n<ol start="{offset + 1}">\n')
        for k, entry in enumerate(shown):
            if isinstance(entry, dict) and "raw" in entry:
                out.append(entry["raw"] + "\n")
                continue
            display, href, title, snippet = _entry_fields(entry, offset + k, sentences)
            out.append(f'<li><div class="hd"><a class="yschttl" href="{href}">{title}</a></div>'
                       f'<div class="abs">{snippet}</div>'
                       f'<em class="yschurl">{display}</em> - '
                       f'<a href="http://cache.yahoofs.jp/search/cache?c=x{offset + k}&amp;p={q}">キャッシュ</a></li>\n')
        out.append("</ol>\n</div>\n")
        nxt = offset + per_page
        out.append('<div id="yschpg"><p>')
        if offset > 0:
            out.append(f'<a href="/search?p={urllib.parse.quote(query)}&amp;b={max(1, offset - per_page + 1)}">'
                       '&lt;前へ</a> ')
        if isinstance(total, int) and nxt < total:
            out.append(f'<a href="/search?p={urllib.parse.quote(query)}&amp;b={nxt + 1}">次へ&gt;</a>')
        out.append("</p></div>\n")
    out.append("</div>\n")
    out.append('<div id="yschsec"><h3>スポンサーサイト</h3><ul>'
               '<li><a href="http://ov.yahoo.co.jp/">SEO対策なら専門業者へ</a><p>上位表示を目指すなら今すぐ相談。</p></li>'
               "</ul></div>\n</div>\n")
    out.append('<div id="yschft"><p>Copyright (C) 2008 Yahoo Japan Corporation. All Rights Reserved.</p></div>\n')
    out.append("</div>\n</body>\n</html>\n")
    return "".join(out)


def google_page(query, total, entries, offset=0, per_page=10, sentences=2, padding=2000):
    q = html.escape(query, quote=True)
    shown = entries[offset:offset + per_page]
    figure = format_total(total)
    out = []
    out.append('<!doctype html><html><head><meta http-equiv=content-type content="text/html; charset=UTF-8">')
    out.append(f"<title>{q} - Google 検索</title>")
    out.append("<style>body,td,div,.p,a{font-family:arial,sans-serif}.g{margin:1em 0}"
               "cite{color:#0E774A;font-style:normal}.gl{color:#77c}</style>\n")
    out.append(_padding_script(padding))
    out.append("</head><body bgcolor=#ffffff text=#000000 link=#0000cc vlink=#551a8b alink=#ff0000 topmargin=3>\n")
    out.append('<div id=gbar><nobr><b class=gb1>ウェブ</b> <a href="http://images.google.co.jp/images?hl=ja" class=gb1>'
               '画像</a> <a href="http://video.google.co.jp/?hl=ja" class=gb1>動画</a> '
               '<a href="http://maps.google.co.jp/maps?hl=ja" class=gb1>地図</a> '
               '<a href="http://news.google.co.jp/nwshp?hl=ja" class=gb1>ニュース</a></nobr></div>\n')
    out.append(f'<form name=gs method=GET action=/search><input type=hidden name=hl value=ja>'
               f'<input type=text name=q size=41 maxlength=2048 value="{q}" title="Google 検索">'
               '<input type=submit name="btnG" value="検索"></form>\n')
    if figure is not None:
        if shown:
            span = f" 件中 <b>{offset + 1}</b> - <b>{offset + len(shown)}</b> 件目"
        else:
            span = " 件"
        # The range closes the figure with "件中"; a page without entries closes it with "件".
        out.append(f"<div id=ssb><div id=prs><b>ウェブ</b></div><p>&nbsp;<b>{q}</b> の検索結果 約 <b>{figure}</b>"
                   f"{span} (<b>0.23</b> 秒)&nbsp;</p></div>\n")
    else:
        out.append(f"<div id=ssb><div id=prs><b>ウェブ</b></div></div>\n"
                   f"<p style=padding-top:.33em>「<b>{q}</b>」に一致する情報は見つかりませんでした。</p>"
                   "<p>検索のヒント:</p><ul><li>キーワードに誤字・脱字がないか確認します。</li>"
                   "<li>別のキーワードを試してみます。</li><li>もっと一般的なキーワードに変えてみます。</li></ul>\n")
    if shown:
        out.append("<div id=res><h2 class=hd>検索結果</h2><div><ol>\n")
        for k, entry in enumerate(shown):
            if isinstance(entry, dict) and "raw" in entry:
                out.append(entry["raw"] + "\n")
                continue
            display, href, title, snippet = _entry_fields(entry, offset + k, sentences)
            out.append(f'<li class=g><h3 class=r><a href="{href}" class=l>{title}</a></h3>'
                       f'<div class="s">{snippet}<br><cite>{display}</cite>'
                       f'<span class=gl> - <a href="http://www.google.co.jp/search?q=cache:x{offset + k}">キャッシュ</a>'
                       ' - <a href="/search?hl=ja&amp;q=related:x">類似ページ</a></span></div></li>\n')
        out.append("</ol></div></div>\n")
        out.append("<div id=navcello><table><tr>")
        if offset > 0:
            out.append(f'<td><a href="/search?hl=ja&amp;q={urllib.parse.quote(query)}&amp;start={offset - 10}'
                       '&amp;sa=N">前へ</a></td>')
        if isinstance(total, int) and offset + per_page < total:
            out.append(f'<td><a href="/search?hl=ja&amp;q={urllib.parse.quote(query)}&amp;start={offset + per_page}'
                       '&amp;sa=N">次へ</a></td>')
        out.append("</tr></table></div>\n")
    out.append('<div id=ft><a href="/intl/ja/about.html">Google について</a> - &copy;2008 Google</div>'
               "</body></html>\n")
    return "".join(out)


def build_page(engine, query, total, entries, offset=0, per_page=10, sentences=2, padding=2000):
    if engine == "yahoo":
        return yahoo_page(query, total, entries, offset, per_page, sentences, padding)
    if engine == "google":
        return google_page(query, total, entries, offset, per_page, sentences, padding)
    raise ValueError(f"unknown engine {engine!r}")


def paging_of(engine, params):
    """(offset, per_page) that a request's query parameters ask for."""

    def number(name, default):
        try:
            return int(params.get(name, default))
        except (TypeError, ValueError):
            return default

    if engine == "yahoo":
        return max(0, number("b", 1) - 1), min(100, max(1, number("n", 10)))
    return max(0, number("start", 0)), min(100, max(1, number("num", 10)))


def query_of(engine, params):
    return params.get("p" if engine == "yahoo" else "q", "")


# Static fixture pages: a few fixed shapes that tests can name directly.
_SAMPLE = [
    "www.<b>kensaku</b>-juni.example.jp/",
    "www.kensaku-juni.example.jp/tools/",
    "seo.example.ne.jp/<b>ranking</b>/index.html",
    "blog.example.co.jp/diary/2008/05/",
    "www.shop.example.com/item?id=1024&amp;cat=3",
    "example.or.jp/",
    "www.example.ac.jp/~lab/seo.html",
    "news.example.jp/article/20080512/",
    "www.travel.example.jp/onsen/",
    "recipe.example.jp/season/spring/",
]

FIXTURES = {
    "yahoo_first_page.html": ("yahoo", "順位 検索", 1230000, _SAMPLE, 0, 10),
    "yahoo_hundred_entries.html": ("yahoo", "ホームページ", 45600,
                                   [f"www.site{i:03d}.example.jp/page/{i}/" for i in range(100)], 0, 100),
    "google_first_page.html": ("google", "順位 検索", 12300, [
        "www.<b>kensaku</b>-juni.example.jp/ - 12k - ",
        {"raw": '<li class=g><h3 class=r><a href="http://news.example.jp/" class=l>順位 検索 のニュース検索結果</a></h3>'
                '<table><tr><td><h4><a href="http://news.example.jp/a/1">検索順位の変動について</a></h4>'
                "<cite>news.example.jp</cite></td></tr></table></li>"},
        "www.kensaku-juni.example.jp &rsaquo; tools",
        "seo.example.ne.jp/<b>ranking</b>/index.html",
        "blog.example.co.jp/diary/2008/05/ - 8k - ",
        "www.shop.example.com/item?id=1024&amp;cat=3",
        "example.or.jp/ - 3k - ",
        "www.example.ac.jp/~lab/seo.html",
        "news.example.jp/article/20080512/",
        "www.travel.example.jp/onsen/ - 25k - ",
    ], 0, 10),
    "google_no_results.html": ("google", "該当なしの語", None, [], 0, 10),
}


def write_fixtures(directory):
    os.makedirs(directory, exist_ok=True)
    for name, (engine, query, total, entries, offset, per_page) in FIXTURES.items():
        page = build_page(engine, query, total, entries, offset, per_page)
        with open(os.path.join(directory, name), "w", encoding="utf-8", newline="\n") as f:
            f.write(page)


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    write_fixtures(sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "fixtures"))
