"""The end of a run of twenty items with problems, chosen from the メニュー
button: a short box captioned 確認 (ranks were found) with the counts, five
short lines and 「ほか%d件」, no path (after 「上位10件まで調べました。」: MAX is not checked), no taller than 60 % of the screen's work
area; its 「詳細...」 opens a resizable window listing every problem, which
コピー puts on the clipboard as text. Under a window manager; screenshots of
the box and of the list are kept."""
import os
import subprocess
import tempfile

from gui_support import (APP_DIR, MAIN_CAPTION, FakeEngineProcess, Program, WindowManager, alert_texts, button, check,
                         click_on, extents, item_record, item_table, program_file, request_close, run, screenshot,
                         shown_of, wait_for, window_geometry, window_titled)

COUNT = 20
FAILING = range(1, COUNT + 1, 2)  # items 1, 3, …, 19: Google refuses their pages
ITEMS = [(n, "ページ%d" % n, "www.item%02d.example" % n, "kw%02d" % n) for n in range(1, COUNT + 1)]


def engine_config():
    entries = ["www.item%02d.example/" % n for n in range(1, 11)]
    routes = [{"match": {"host": "www.google.co.jp", "query": {"q": "kw%02d" % n}}, "status": 503, "body": "busy"}
              for n in FAILING]
    return {"engines": {"yahoo": {"total": 10, "entries": entries}, "google": {"total": 10, "entries": entries}},
            "routes": routes}


def work_area_height():
    out = subprocess.run(["xprop", "-root", "_NET_WORKAREA"], capture_output=True, text=True).stdout
    values = [int(v.strip()) for v in out.split("=", 1)[1].split(",")] if "=" in out else []
    if len(values) >= 4:
        return values[3]
    return int(subprocess.run(["xdotool", "getdisplaygeometry"], capture_output=True, text=True,
                              check=True).stdout.split()[1])


def test():
    workdir = tempfile.mkdtemp(dir=os.path.dirname(APP_DIR))
    with open(program_file("KOVANTIS.bin"), "wb") as f:
        f.write(b"".join(item_record(*item) for item in ITEMS))
    with open(program_file("KOVANTIS.ini"), "wb") as f:
        f.write("[実行]\r\n方法=0\r\n検索=0\r\n検索範囲=10\r\n[詳細]\r\n項目間隔=0\r\n".encode("cp932"))
    with WindowManager(), FakeEngineProcess(workdir, engine_config()) as engine:
        with Program(engine.proxy_env()) as p:
            frame = p.window(MAIN_CAPTION)
            table = item_table(frame)
            wait_for(lambda: table.queryTable().nRows == COUNT, what="the twenty rows")
            click_on(button(frame, "メニュー"))
            entry = wait_for(lambda: shown_of(p.app(), "menu item", "全項目を実行(K)"), what="the menu")[0]
            click_on(entry)

            summary = p.window("確認", timeout=60)
            texts = [t.replace("\r\n", "\n") for t in alert_texts(summary)]
            want = "\n".join(["20項目を検索しました（正常10・エラー10）", "上位10件まで調べました。"] +
                             ["%07d Google：HTTP 503" % n for n in list(FAILING)[:5]] +
                             ["ほか5件", "時間をおいて、もう一度実行してください。"])
            check(texts == [want], "the box reads %r" % texts)
            summary_xid = window_titled(p.pid, "確認")
            _, _, _, height = window_geometry(summary_xid)
            area = work_area_height()
            print("the box is %d px tall, the work area %d px" % (height, area))
            check(height <= 0.6 * area, "the box is %d px tall, over 60 %% of %d" % (height, area))
            screenshot(summary_xid, "run_summary.png")

            click_on(button(summary, "詳細..."))
            problems = p.window("問題の一覧")
            table = [a for a in shown_of(problems, "table") + shown_of(problems, "tree table")][0]
            t = table.queryTable()
            rows = [[t.getAccessibleAt(r, c).name for c in range(4)] for r in range(t.nRows)]
            check(rows == [["%07d" % n, "Google", "HTTP 503", ""] for n in FAILING], "the list reads %r" % rows)
            problems_xid = window_titled(p.pid, "問題の一覧")
            screenshot(problems_xid, "run_problems.png")
            click_on(button(problems, "閉じる"))
            wait_for(lambda: not [w for w in p.showing_windows() if w.name == "問題の一覧"], what="the list to close")
            click_on(button(summary, "OK"))
            wait_for(lambda: [w.name for w in p.showing_windows()] == [MAIN_CAPTION], what="the box to close")
            request_close(window_titled(p.pid, MAIN_CAPTION))
            check(p.wait_exit() == 0, "exit status")


if __name__ == "__main__":
    run(test)
