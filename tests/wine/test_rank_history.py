"""The rank history on Windows: after a run, the system menu's 「順位の推移」
entry opens the window of that name with the chart control (drawn by the
Windows backend) and the table of runs, newest first, from the history file
the run appended to."""
import datetime
import re
import subprocess

from wine_support import (IDC_RUN, IDOK, SC_CLOSE, SHOTS, WM_MOUSEMOVE, WM_SYSCOMMAND, WORK, FakeEngineProcess, check, item_record,
                          new_folder, run, screenshot, set_proxy, wait_for)

IDM_HISTORY = 0x20
IDC_HISTORY_ITEM, IDC_HISTORY_CHART, IDC_HISTORY_LIST = 1020, 1021, 1022
TITLE = "通販ショップの商品ページ"
URL = "kovantis-test.example/shop/"
KEYWORD = "雑貨 通販"
HEADER = "日時,管理No.,項目名,検索URL,キーワード1,キーワード2,キーワード3,エンジン,検索総数,順位,状態\r\n"
EARLIER = [(3, "6", "13?"), (2, "5", "12"), (1, "5", "9")]
# Runs at 18:00 of an earlier day that failed: each a small mark beside that day's 09:00 point.
EVENING = [(3, "エラー", "エラー")]


def entries(prefix, rank):
    out = ["www.%s%02d-site.example/p.html" % (prefix, i) for i in range(1, 11)]
    out[rank - 1] = "www.kovantis-test.example/shop/item.html"
    return out


def earlier_history():
    lines = [HEADER]
    for days, yahoo, google, hour in [e + ("09:00",) for e in EARLIER] + [e + ("18:00",) for e in EVENING]:
        when = (datetime.datetime.now() - datetime.timedelta(days=days)).strftime("%Y/%m/%d " + hour)
        for engine, rank in (("Yahoo! JAPAN", yahoo), ("Google", google)):
            lines.append("%s,0000001,%s,%s,%s,,,%s,1500,%s,正常\r\n" % (when, TITLE, URL, KEYWORD, engine, rank))
    return "".join(lines).encode("cp932")


def test(s):
    config = {"routes": [{"match": {"host": host}, "body": [{"page": {"engine": engine, "total": 1500,
                                                                        "entries": entries(engine[0], rank)}}]}
                         for host, engine, rank in (("search.yahoo.co.jp", "yahoo", 4),
                                                    ("www.google.co.jp", "google", 6))]}
    folder = new_folder()
    with open(folder + "/KOVANTIS.bin", "wb") as f:
        f.write(item_record(1, TITLE, URL, KEYWORD))
    with open(folder + "/KOVANTIS_history.csv", "wb") as f:
        f.write(earlier_history())
    with FakeEngineProcess(WORK, config) as engine:
        set_proxy(engine.port)
        p = s.start(folder)
        main = s.main_window()
        main.click(IDC_RUN)
        box, caption, text = s.message_box(timeout=60)
        check(text == "検索処理は正常に終了しました。", "the run ended with %r" % text)
        s.answer(box)

        main.post(WM_SYSCOMMAND, IDM_HISTORY)
        window = s.window_captioned("順位の推移")
        check(window.text(IDC_HISTORY_ITEM) == "管理No.：0000001　%s　%s" % (TITLE, URL),
              "the window's heading: %r" % window.text(IDC_HISTORY_ITEM))
        wait_for(lambda: window.rows(IDC_HISTORY_LIST) == 2 * len(EARLIER + EVENING) + 2, what="the runs in the table")
        rows = [[window.cell(r, c, IDC_HISTORY_LIST) for c in range(7)] for r in range(4)]
        when = rows[0][0]
        check(re.fullmatch(r"\d{4}/\d\d/\d\d \d\d:\d\d", when), "the newest run's time reads %r" % when)
        earlier = (datetime.datetime.now() - datetime.timedelta(days=1)).strftime("%Y/%m/%d 09:00")
        want = [[when, "Google", KEYWORD, "1500", "6", "↑3", "正常"],
                [when, "Yahoo! JAPAN", KEYWORD, "1500", "4", "↑1", "正常"],
                [earlier, "Google", KEYWORD, "1500", "9", "↑3", "正常"],
                [earlier, "Yahoo! JAPAN", KEYWORD, "1500", "5", "→", "正常"]]
        check(rows == want, "the newest rows read %r" % rows)

        # Both lines were drawn: the two engines' colours are in the chart.
        left, top, right, bottom = window.rect(IDC_HISTORY_CHART)
        shot = SHOTS + "/rank_history_wine_full.png"
        subprocess.run(["import", "-window", "root", shot], check=True)
        subprocess.run(["convert", shot, "-crop", "%dx%d+%d+%d" % (right - left, bottom - top, left, top), "+repage",
                        shot], check=True)
        colours = subprocess.run(["convert", shot, "-format", "%c", "histogram:info:-"], capture_output=True,
                                 text=True, check=True).stdout.replace(" ", "")
        for rgb in ("(0,90,200)", "(220,90,0)"):
            check(rgb in colours, "no line of colour %s in the chart" % rgb)
        screenshot("順位の推移", "rank_history_wine.png")

        # Pointing at today's Yahoo! JAPAN point (the rightmost of its colour)
        # shows that run in the table.
        pixels = subprocess.run(["convert", shot, "txt:-"], capture_output=True, text=True, check=True).stdout
        blue = [(int(m.group(1)), int(m.group(2))) for m in re.finditer(r"^(\d+),(\d+):.*#005AC8", pixels, re.M)]
        check(blue, "no Yahoo! JAPAN line in the chart")
        right = max(x for x, _ in blue)
        ys = [y for x, y in blue if x >= right - 2]
        x, y = right - 3, sum(ys) // len(ys)
        window.post_to(IDC_HISTORY_CHART, WM_MOUSEMOVE, 0, (y << 16) | x)
        wait_for(lambda: window.selected(IDC_HISTORY_LIST) == 1, what="the run's row to be selected")
        check(window.cell(1, 1, IDC_HISTORY_LIST) == "Yahoo! JAPAN", "the selected row is not Yahoo! JAPAN's")

        window.click(IDOK)
        wait_for(lambda: not window.alive(), what="the history window to close")
        main.post(WM_SYSCOMMAND, SC_CLOSE)
        check(p.wait_exit() == 0, "exit status after closing")
    history = p.read("KOVANTIS_history.csv")
    check(history.startswith(earlier_history()) and history.count(b"\r\n") == len(EARLIER + EVENING) * 2 + 3,
          "the history file after the run: %r" % history[-300:])


if __name__ == "__main__":
    run(test)
