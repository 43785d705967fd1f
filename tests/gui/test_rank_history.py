"""The rank history after two runs: 「順位の推移(H)...」 stands just above the About
entry of the window's context menu, greyed while the list is empty; from it
the window 「順位の推移」 shows the item's days on a chart (earlier days from the
history file, today's from the runs) and its runs newest first. The first run
meets a failed Google page, the second does not. Under a window manager, as a
user sees it; the screenshot is kept for a person to look at."""
import datetime
import os
import re
import subprocess
import tempfile

import pyatspi

from gui_support import (APP_DIR, MAIN_CAPTION, FakeEngineProcess, Program, WindowManager, add_item, alert_ok,
                         alert_texts, button, check, click, click_on, extents, item_table, key, program_file,
                         request_close, role, run, screenshot, shown_of, wait_for, window_titled)

HISTORY_CAPTION = "順位の推移"
HISTORY_ENTRY = "順位の推移(H)..."
ABOUT_ENTRY = "バージョン情報 molvar(A)..."
TITLE = "通販ショップの商品ページ"
URL = "kovantis-test.example/shop/"
KEYWORD = "雑貨 通販"
HEADER = "日時,管理No.,項目名,検索URL,キーワード1,キーワード2,キーワード3,エンジン,検索総数,順位,状態\r\n"
# Earlier days the file already holds: (days ago, Yahoo! JAPAN's rank, Google's rank).
EARLIER = [(12, "15", "31"), (11, "13?", "28"), (10, "12", "-"), (9, "11", "24"), (8, "-", "22"), (7, "9", "エラー"),
           (6, "9", "19"), (5, "エラー", "17"), (4, "7", "16"), (3, "6", "13?"), (2, "5", "12"), (1, "5", "9")]
# Runs at 18:00 of an earlier day that failed: each a small mark beside that day's 09:00 point.
EVENING = [(3, "エラー", "エラー")]


def entries(prefix, rank):
    out = ["www.%s%02d-site.example/p.html" % (prefix, i) for i in range(1, 11)]
    out[rank - 1] = "www.kovantis-test.example/shop/item.html"
    return out


def page_route(host, engine, rank, times=None):
    route = {"match": {"host": host}, "body": [{"page": {"engine": engine, "total": 1500, "entries":
                                                         entries(engine[0], rank)}}]}
    if times:
        route["match"]["times"] = times
    return route


def earlier_history():
    lines = [HEADER]
    for days, yahoo, google, hour in [e + ("09:00",) for e in EARLIER] + [e + ("18:00",) for e in EVENING]:
        when = (datetime.datetime.now() - datetime.timedelta(days=days)).strftime("%Y/%m/%d " + hour)
        for engine, rank in (("Yahoo! JAPAN", yahoo), ("Google", google)):
            state = "Google 1～10件目：HTTP 503" if rank == "エラー" else "正常"
            lines.append("%s,0000001,%s,%s,%s,,,%s,1500,%s,%s\r\n" % (when, TITLE, URL, KEYWORD, engine, rank, state))
    return "".join(lines).encode("cp932")


def context_menu_entries(p, frame):
    """Opens the window's context menu with a right-click on its surface; its entries by name."""
    fx, fy, fw, fh = extents(frame)
    click(fx + (50 * fw) // 459, fy + (80 * fh) // 283, button=3)  # left of Execute, below the item button
    wait_for(lambda: shown_of(p.app(), "menu item", ABOUT_ENTRY), what="the context menu")
    return {m.name: m for m in shown_of(p.app(), "menu item")}


def run_once(p, frame):
    click_on(button(frame, "実行"))
    alert = p.window(roles=("alert",), timeout=60)
    texts = alert_texts(alert)
    click_on(alert_ok(alert))
    wait_for(lambda: [w.name for w in p.showing_windows()] == [MAIN_CAPTION], what="the end message to close")
    return texts


def test():
    workdir = tempfile.mkdtemp(dir=os.path.dirname(APP_DIR))
    config = {"routes": [
        {"match": {"host": "www.google.co.jp", "times": 1}, "status": 503, "body": "busy"},
        page_route("search.yahoo.co.jp", "yahoo", 8, times=1),
        page_route("search.yahoo.co.jp", "yahoo", 4),
        page_route("www.google.co.jp", "google", 6),
    ]}
    with WindowManager(), FakeEngineProcess(workdir, config) as engine:
        with Program(engine.proxy_env()) as p:
            frame = p.window(MAIN_CAPTION)
            main_xid = window_titled(p.pid, MAIN_CAPTION)

            # With no item the entry is there, above About, and greyed.
            menu = context_menu_entries(p, frame)
            names = [m.name for m in shown_of(p.app(), "menu item")]
            check(names[-2:] == [HISTORY_ENTRY, ABOUT_ENTRY], "the context menu reads %r" % names)
            check(not menu[HISTORY_ENTRY].getState().contains(pyatspi.STATE_SENSITIVE),
                  "the history entry is offered with an empty list")
            key("Escape")
            wait_for(lambda: not shown_of(p.app(), "menu item"), what="the menu to close")

            add_item(p, frame, TITLE, URL, KEYWORD)
            with open(program_file("KOVANTIS_history.csv"), "wb") as f:
                f.write(earlier_history())
            first = run_once(p, frame)
            check(first == ["検索処理は終了しましたが、次の問題がありました。\nGoogle 1～10件目：HTTP 503\n時間をおいて、もう一度実行してください。"],
                  "the first run ended with %r" % first)
            request_close(main_xid)
            check(p.wait_exit() == 0, "exit status after the first run")

        # The second run comes from a new start of the program, as a user would come back the next day.
        with Program(engine.proxy_env()) as p:
            frame = p.window(MAIN_CAPTION)
            main_xid = window_titled(p.pid, MAIN_CAPTION)
            second = run_once(p, frame)
            check(second == ["検索処理は正常に終了しました。"], "the second run ended with %r" % second)

            menu = context_menu_entries(p, frame)
            check(menu[HISTORY_ENTRY].getState().contains(pyatspi.STATE_SENSITIVE), "the history entry is greyed")
            click_on(menu[HISTORY_ENTRY])
            window = p.window(HISTORY_CAPTION, roles=("dialog", "frame"))
            table = item_table(window)
            wait_for(lambda: table.queryTable().nRows == 2 * len(EARLIER + EVENING) + 4, what="the runs in the table")
            t = table.queryTable()
            rows = [[t.getAccessibleAt(r, c).name for c in range(8)] for r in range(4)]
            when = rows[0][0]
            check(re.fullmatch(r"\d{4}/\d\d/\d\d \d\d:\d\d", when), "the newest run's time reads %r" % when)
            want = [
                [when, "Google", KEYWORD, "1500", "6", "", "正常", "100"],
                [when, "Yahoo! JAPAN", KEYWORD, "1500", "4", "↑4", "正常", "100"],
                [rows[2][0], "Google", KEYWORD, "", "エラー", "", "Google 1～10件目：HTTP 503", ""],
                [rows[2][0], "Yahoo! JAPAN", KEYWORD, "1500", "8", "↓3", "正常", "100"],
            ]
            check(rows == want, "the newest rows read %r" % rows)
            labels = [a.name for a in shown_of(window, "label")]
            check("管理No.：0000001　%s　%s" % (TITLE, URL) in labels, "the window's heading: %r" % labels)

            shot = screenshot(window_titled(p.pid, HISTORY_CAPTION), "rank_history.png")
            # Both lines were drawn: the two engines' colours are in the picture.
            colours = subprocess.run(["convert", shot, "-format", "%c", "histogram:info:-"], capture_output=True,
                                     text=True, check=True).stdout
            for rgb in ("(0,90,200)", "(220,90,0)"):
                check(rgb in colours.replace(" ", ""), "no line of colour %s in the chart" % rgb)

            # Thirty days: the evening's failures stand as small crosses beside their day's points.
            thirty = shown_of(window, "radio button", "30日")
            check(thirty, "no choice 30日")
            click_on(thirty[0])
            wait_for(lambda: thirty[0].getState().contains(pyatspi.STATE_CHECKED), what="30日 to be chosen")
            screenshot(window_titled(p.pid, HISTORY_CAPTION), "rank_history_30_days.png")

            # Escape closes it, as in the other dialogs, back to the main window.
            key("Escape")
            wait_for(lambda: [w.name for w in p.showing_windows()] == [MAIN_CAPTION], what="Escape to close it")
            request_close(main_xid)
            check(p.wait_exit() == 0, "exit status after closing")
            p.check_quiet()

    with open(program_file("KOVANTIS_history.csv"), "rb") as f:
        lines = f.read().decode("cp932").split("\r\n")
    check(len(lines) == 2 * len(EARLIER + EVENING) + 4 + 2, "the history file holds %d lines" % (len(lines) - 2))
    # A file begun before 調べた件数 keeps its header; the lines added to it carry the depth.
    check(lines[0] + "\r\n" == HEADER, "the file's header kept: %r" % lines[0])
    # A first start searches to the full depth: a hundred of the 1500 results.
    check(lines[-3].endswith(",Yahoo! JAPAN,1500,4,正常,100") and lines[-2].endswith(",Google,1500,6,正常,100"),
          "the second run's lines: %r" % lines[-3:-1])


if __name__ == "__main__":
    run(test)
