"""A run of every item, stopped: 「全項目を実行(K)」 chosen from the window's
context menu with real mouse events, over three items. Item 1 is answered at
once (its Google page fails), item 2's pages never come. While item 2 waits the
window takes input (a click selects a row), the caption says where the run is
and 実行 is greyed; then 停止 ends the run with the stop message (3 items, 1 searched) and item 1's
short problem line, 実行 comes back, item 3 is never asked for, and item 2
leaves no result file and no history line. Under a window manager, as a user
sees it; a screenshot of the window during the run is kept."""
import os
import urllib.parse
import tempfile
import time

import pyatspi

from gui_support import (APP_DIR, MAIN_CAPTION, FakeEngineProcess, Failure, Program, WindowManager, alert_ok,
                         alert_texts, button, check, click, click_on, extents, frame_of, item_record, item_table, key,
                         program_file, request_close, row_cells, run, screenshot, screenshot_area, shown_of, title_of,
                         wait_for, window_geometry, window_titled)

RUN_ALL = "全項目を実行(K)"
RUN_SELECTED = "選択項目を実行(J)"
ABOUT_ENTRY = "バージョン情報 molvar(A)..."
# (管理No., title, URL, keyword): each item's keyword tells its requests apart.
ITEMS = [(1, "一番目のページ", "www.first.example", "alpha"),
         (2, "二番目のページ", "www.second.example", "beta"),
         (3, "三番目のページ", "www.third.example", "gamma")]
TOTAL = 10
# Long enough to be a server that never answers: only a stop ends item 2.
STALL_MS = 60000


def engine_config():
    entries = ["www.site%02d.example/p.html" % i for i in range(1, TOTAL + 1)]
    entries[2] = "www.first.example/index.html"
    return {
        "engines": {"yahoo": {"total": TOTAL, "entries": entries}, "google": {"total": TOTAL, "entries": entries}},
        "routes": [
            {"match": {"host": "www.google.co.jp", "query": {"q": "alpha"}}, "status": 503, "body": "busy"},
            {"match": {"host": "search.yahoo.co.jp", "query": {"p": "beta"}}, "delayMs": STALL_MS,
             "body": [{"page": {"engine": "yahoo", "query": "beta", "total": TOTAL, "entries": entries}}]},
            {"match": {"host": "www.google.co.jp", "query": {"q": "beta"}}, "delayMs": STALL_MS,
             "body": [{"page": {"engine": "google", "query": "beta", "total": TOTAL, "entries": entries}}]},
        ]}


def context_menu(p, frame):
    """Opens the window's context menu with a right-click on its surface; its entries in order."""
    fx, fy, fw, fh = extents(frame)
    click(fx + (50 * fw) // 459, fy + (80 * fh) // 283, button=3)  # left of Execute, below the item button
    wait_for(lambda: shown_of(p.app(), "menu item", ABOUT_ENTRY), what="the context menu")
    return shown_of(p.app(), "menu item")


def sensitive(acc):
    return acc.getState().contains(pyatspi.STATE_SENSITIVE)


def selected_rows(table):
    t = table.queryTable()
    return [r for r in range(t.nRows) if t.isRowSelected(r)]


def keywords_asked(engine):
    """The keyword of every request the engines received, in order."""
    out = []
    for target in engine.request_targets():
        query = target.split("?", 1)[1] if "?" in target else ""
        params = dict(urllib.parse.parse_qsl(query))
        out.append(params.get("p") or params.get("q"))
    return out


def test():
    workdir = tempfile.mkdtemp(dir=os.path.dirname(APP_DIR))
    with open(program_file("KOVANTIS.bin"), "wb") as f:
        f.write(b"".join(item_record(*item) for item in ITEMS))
    with open(program_file("KOVANTIS.ini"), "wb") as f:
        f.write("[実行]\r\n方法=0\r\n検索=1\r\n[詳細]\r\n項目間隔=0\r\n".encode("cp932"))

    with WindowManager(), FakeEngineProcess(workdir, engine_config()) as engine:
        with Program(engine.proxy_env()) as p:
            frame = p.window(MAIN_CAPTION)
            main_xid = window_titled(p.pid, MAIN_CAPTION)
            table = item_table(frame)
            wait_for(lambda: table.queryTable().nRows == 3, what="the three rows")
            run_button, stop_button = button(frame, "実行"), button(frame, "停止")

            # The two entries open the menu; with no row selected only the first is offered.
            entries = context_menu(p, frame)
            names = [m.name for m in entries]
            check(names[:2] == [RUN_ALL, RUN_SELECTED], "the context menu reads %r" % names)
            check(sensitive(entries[0]) and not sensitive(entries[1]),
                  "with no selection: %s %s" % (sensitive(entries[0]), sensitive(entries[1])))
            started = time.strftime("%Y%m%d")
            click_on(entries[0])

            # Item 1 is done and item 2 waits for its first page.
            try:
                wait_for(lambda: "beta" in keywords_asked(engine), timeout=30, what="item 2's first request")
            except Exception:
                screenshot(main_xid, "run_all_no_item_2.png")
                raise Failure("item 2 was never asked for; the engines saw %r, the window's caption %r" %
                              (keywords_asked(engine), title_of(main_xid)))
            check(title_of(main_xid) == MAIN_CAPTION + " 2/3 Yahoo! JAPAN",
                  "the caption during item 2 reads %r" % title_of(main_xid))
            check(not sensitive(run_button) and sensitive(stop_button),
                  "during the run Execute is %s, Stop %s" % (sensitive(run_button), sensitive(stop_button)))
            cells = row_cells(table, 0, 10)[6:]
            check(cells == [str(TOTAL), "3", "", "エラー"], "item 1's row reads %r during the run" % cells)

            # The window answers while the run waits: a click selects a row.
            x, y, w, h = extents(table.queryTable().getAccessibleAt(2, 1))
            click(x + w // 2, y + h // 2)
            wait_for(lambda: selected_rows(table) == [2], what="a click to select row 3 during the run")
            time.sleep(0.3)
            screenshot_area(framed(main_xid), "run_all_during.png")
            check("beta" in keywords_asked(engine) and not alert_present(p), "the run ended before the stop")

            stop_at = time.monotonic()
            click_on(stop_button)
            summary = p.window("確認", timeout=30)
            print("stop to the end message: %.2f s" % (time.monotonic() - stop_at))
            texts = [t.replace("\r\n", "\n") for t in alert_texts(summary)]
            check(texts == ["検索処理を停止しました（3項目中1項目）。\n0000001 Google：HTTP 503\n時間をおいて、もう一度実行してください。"],
                  "the run ended with %r" % texts)
            click_on(button(summary, "OK"))
            wait_for(lambda: [w.name for w in p.showing_windows()] == [MAIN_CAPTION], what="the message to close")

            wait_for(lambda: sensitive(run_button), what="Execute to be enabled again")
            check(not sensitive(stop_button), "Stop still enabled after the run")
            check(title_of(main_xid) == MAIN_CAPTION, "the caption after the run reads %r" % title_of(main_xid))
            rows = [row_cells(table, r, 10)[6:] for r in range(3)]
            check(rows == [[str(TOTAL), "3", "", "エラー"], ["", "", "", ""], ["", "", "", ""]],
                  "the rows after the stop read %r" % rows)
            # With a row selected, both entries are offered again.
            entries = context_menu(p, frame)
            check(sensitive(entries[0]) and sensitive(entries[1]), "after the run the entries are greyed")
            key("Escape")
            wait_for(lambda: not shown_of(p.app(), "menu item"), what="the menu to close")

            asked = keywords_asked(engine)
            check("gamma" not in asked, "item 3 was requested: %r" % asked)
            check(asked == ["alpha", "alpha", "beta"], "the engines were asked for %r" % asked)

            request_close(main_xid)
            check(p.wait_exit() == 0, "exit status after closing")
            p.check_quiet()

    ended = time.strftime("%Y%m%d")
    names = sorted(os.listdir(APP_DIR))
    days = [d for d in {started, ended} if d + "_0000001_y.csv" in names]
    check(len(days) == 1, "no Yahoo! JAPAN file of item 1: %r" % names)
    # Item 1's two files (its failed Google page left an empty one: there was none before); nothing of
    # item 2, stopped, nor of item 3, nor the day's files of Execute.
    item_1 = [days[0] + "_0000001_y.csv", days[0] + "_0000001_g.csv"]
    check(names == sorted(["kovantis", "KOVANTIS.bin", "KOVANTIS.ini", "KOVANTIS.lock", "KOVANTIS_history.csv"] + item_1),
          "files in the program directory: %r" % names)
    with open(program_file(item_1[0]), "rb") as f:
        check(len(f.read().split(b"\r\n")) == TOTAL + 1, "item 1's Yahoo! JAPAN file is not whole")
    with open(program_file("KOVANTIS_history.csv"), "rb") as f:
        history = f.read().decode("cp932").split("\r\n")[1:-1]
    check([line.split(",")[1] for line in history] == ["0000001", "0000001"], "the history file reads %r" % history)


def framed(window):
    """(x, y, width, height) of the window with the title bar the window manager gives it."""
    wx, wy, left, right, top, bottom = frame_of(window)
    w, h = window_geometry(window)[2:]
    return (wx - left, wy - top, w + left + right, h + top + bottom)


def alert_present(p):
    return any(w.getRoleName() == "alert" for w in p.showing_windows())


if __name__ == "__main__":
    run(test)
