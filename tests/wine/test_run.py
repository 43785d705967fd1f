"""A whole run against the fake engine, from a folder whose name holds 表 and
ソ (second bytes 0x5C): an item added through its dialog, MAX checked, one run.
WinINet reaches the engine through the system's proxy setting; the engines see
the expected requests, the row shows each engine's total and rank, the end
message says the run went well, and the day's two result files hold every
counted entry in Shift-JIS with CR LF, beside the program."""
import os
import re
import time

from wine_support import (IDC_ITEM_NAME, IDC_ITEM_URL, IDC_KEYWORD1, IDC_NEW_ITEM, IDC_RANGE, IDC_RUN, IDC_SEARCH_MAX,
                          IDC_STOP, IDOK, SC_CLOSE, WM_SYSCOMMAND, WORK, FakeEngineProcess, check, item_record,
                          new_folder, run, set_proxy, wait_for)

FOLDER = "表示ソフト"
TITLE = "通販ショップの商品ページ"
URL = "kovantis-test.example/shop/"
KEYWORD = "雑貨 通販"
TOTAL = 40
GOOGLE_RANK = 17
USER_AGENT = "Mozilla/4.0 (compatible; MSIE 7.0; Windows NT 5.1)"

# Distinct hosts, none inside another; tags, Japanese and a character
# reference show what reaches the result file.
YAHOO_ENTRIES = ["www.y%02d-site.example/p%d.html" % (i, i) for i in range(1, TOTAL + 1)]
YAHOO_ENTRIES[4] = "www.kovantis-test.example/blog/"
YAHOO_ENTRIES[7] = "www.y08-site.example/お知らせ/"
YAHOO_ENTRIES[22] = "www.<b>y23-site</b>.example/<b>雑貨</b>/"
GOOGLE_ENTRIES = ["www.g%02d-site.example/p%d.html" % (i, i) for i in range(1, TOTAL + 1)]
GOOGLE_ENTRIES[3] = "www.g04-site.example/会社概要.html"
GOOGLE_ENTRIES[8] = "www.g09-site.example/list?a=1&amp;b=2"
GOOGLE_ENTRIES[GOOGLE_RANK - 1] = "www.<b>kovantis-test</b>.example/shop/item.html"


def expected_csv(entries):
    return b"".join(b"%d," % (n + 1) + re.sub("<[^>]*>", "", e).encode("cp932") + b"\r\n"
                    for n, e in enumerate(entries))


def expected_requests():
    """Request lines as WinINet writes them to a proxy: absolute, with the port."""
    words = "".join("%%%02X" % b for b in KEYWORD.encode("utf-8"))
    yahoo = ["http://search.yahoo.co.jp:80/search?p=%s&b=%d&n=100" % (words, offset + 1) for offset in (0, 10, 20, 30)]
    google = ["http://www.google.co.jp:80/search?hl=ja&q=%s" % words] + [
        "http://www.google.co.jp:80/search?hl=ja&q=%s&start=%d&sa=N" % (words, offset) for offset in (10, 20, 30)]
    return ["GET %s HTTP/1.1" % target for target in yahoo + google]


def today():
    return time.strftime("%Y%m%d")


def test(s):
    config = {"engines": {"yahoo": {"total": TOTAL, "entries": YAHOO_ENTRIES},
                          "google": {"total": TOTAL, "entries": GOOGLE_ENTRIES}}}
    with FakeEngineProcess(WORK, config) as engine:
        set_proxy(engine.port)
        folder = new_folder(FOLDER)
        p = s.start(folder)
        main = s.main_window()

        main.click(IDC_NEW_ITEM)
        dialog = s.item_dialog()
        dialog.set_text(IDC_ITEM_NAME, TITLE)
        dialog.set_text(IDC_ITEM_URL, URL)
        dialog.set_text(IDC_KEYWORD1, KEYWORD)
        dialog.click(IDOK)
        wait_for(lambda: main.rows() == 1, what="the new row")

        main.click(IDC_SEARCH_MAX)
        wait_for(lambda: main.state(IDC_SEARCH_MAX)[2] == 1, what="MAX to be checked")
        wait_for(lambda: not main.state(IDC_RANGE)[0], what="the range field to be disabled")

        started = today()
        main.click(IDC_RUN)
        box, caption, text = s.message_box(timeout=90)
        ended = today()
        check((caption, text) == ("確認", "検索処理は正常に終了しました。"), "the run ended with %r %r" % (caption, text))
        s.answer(box)
        check(not main.state(IDC_STOP)[0], "stop disabled after the run")
        cells = main.row(0)
        check(cells == ["0000001", TITLE, URL, KEYWORD, "", "", str(TOTAL), "-", str(TOTAL), str(GOOGLE_RANK)],
              "after the run the row reads %r" % cells)

        requests = engine.requests()
        lines = [line for line, _ in requests]
        check(lines == expected_requests(), "the engines were asked for:\n  " + "\n  ".join(lines))
        for line, headers in requests:
            host = re.match(r"GET http://([^:/]+)", line).group(1)
            check(headers.get("Host") == host and headers.get("User-Agent") == USER_AGENT,
                  "headers of %s: %r" % (line, headers))

        main.post(WM_SYSCOMMAND, SC_CLOSE)
        check(p.wait_exit() == 0, "exit status after closing")

    dates = [d for d in {started, ended} if os.path.exists(p.file(d + "_y.csv"))]
    check(len(dates) == 1, "no result files of the run's day: %r" % sorted(os.listdir(folder)))
    day = dates[0]
    check(sorted(os.listdir(folder)) == sorted(["kovantis.exe", "KOVANTIS.bin", "KOVANTIS.ini", "KOVANTIS_history.csv",
                                                day + "_y.csv", day + "_g.csv"]),
          "files in the folder: %r" % sorted(os.listdir(folder)))
    history = p.read("KOVANTIS_history.csv").decode("cp932")
    line = r"\d{4}/\d\d/\d\d \d\d:\d\d,0000001,%s,%s,%s,,,%%s,%d,%%s,正常\r\n" % (TITLE, URL, KEYWORD, TOTAL)
    want = ("日時,管理No.,項目名,検索URL,キーワード1,キーワード2,キーワード3,エンジン,検索総数,順位,状態\r\n" +
            line % ("Yahoo! JAPAN", "-") + line % ("Google", GOOGLE_RANK))
    check(re.fullmatch(want, history), "the history file reads %r" % history)
    for letter, entries in (("y", YAHOO_ENTRIES), ("g", GOOGLE_ENTRIES)):
        got = p.read("%s_%s.csv" % (day, letter))
        check(got == expected_csv(entries), "%s_%s.csv reads %r" % (day, letter, got[:300]))
    ini = p.read("KOVANTIS.ini")
    check(ini == "[実行]\r\n方法=0\r\n時=\r\n分=\r\nタスクトレイ=0\r\n検索=1\r\n検索範囲=\r\n".encode("cp932"),
          "the settings file reads %r" % ini.decode("cp932", "replace"))
    check(p.read("KOVANTIS.bin") == item_record(1, TITLE, URL, KEYWORD), "the run changed the item file")


if __name__ == "__main__":
    run(test)
