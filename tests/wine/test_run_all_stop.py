"""A run of every item on Windows, stopped: the system menu, opened as Alt+Space
opens it, starts the run of both items with K, the letter of 「全項目を実行(&K)」
(a picture of the open menu is kept), a second run command during the run is
refused, and 停止 is clicked while item 1 waits for its second page. The run ends with the stop message alone, 実行 comes
back, item 1's cells show nothing of the abandoned engine, item 2 is never
asked for, and no result file is written."""
import os
import subprocess
import time
import urllib.parse

from wine_support import (IDC_RUN, IDC_STOP, MAIN_CAPTION, SC_CLOSE, SHOTS, WM_SYSCOMMAND, WORK,
                          FakeEngineProcess, check, item_record, new_folder, run, screenshot, set_proxy, wait_for)

IDM_RUN_ALL = 0x30
SC_KEYMENU = 0xF100
ITEMS = [(1, "一番目のページ", "www.first.example", "alpha"), (2, "二番目のページ", "www.second.example", "beta")]
TOTAL = 30
# Long enough to be a server that never answers: only a stop ends the page.
STALL_MS = 60000


def engine_config():
    entries = ["www.site%02d.example/p.html" % i for i in range(1, TOTAL + 1)]
    page = {"engine": "yahoo", "query": "alpha", "total": TOTAL, "entries": entries, "offset": 0, "perPage": 10}
    return {
        "engines": {"yahoo": {"total": TOTAL, "entries": entries}, "google": {"total": TOTAL, "entries": entries}},
        "routes": [
            # Item 1's first page comes at once, every later page of it never.
            {"match": {"host": "search.yahoo.co.jp", "query": {"p": "alpha", "b": "1"}}, "body": [{"page": page}]},
            {"match": {"query": {"p": "alpha"}}, "delayMs": STALL_MS, "body": "late"},
            {"match": {"query": {"q": "alpha"}}, "delayMs": STALL_MS, "body": "late"},
        ]}


def keywords_asked(engine):
    out = []
    for target in engine.request_targets():
        params = dict(urllib.parse.parse_qsl(target.partition("?")[2]))
        out.append((params.get("p") or params.get("q"), params.get("b") or params.get("start")))
    return out


def test(s):
    folder = new_folder()
    with open(os.path.join(folder, "KOVANTIS.bin"), "wb") as f:
        f.write(b"".join(item_record(*item) for item in ITEMS))
    with open(os.path.join(folder, "KOVANTIS.ini"), "wb") as f:
        f.write("[実行]\r\n方法=0\r\n検索=1\r\n[詳細]\r\n項目間隔=0\r\n".encode("cp932"))
    with FakeEngineProcess(WORK, engine_config()) as engine:
        set_proxy(engine.port)
        p = s.start(folder)
        main = s.main_window()
        wait_for(lambda: main.rows() == 2, what="the two rows")

        # The system menu opened as Alt+Space opens it (the driver cannot read another
        # process's menu under Wine: a person looks at the picture), then K, its
        # entry's letter, starts the run of every item.
        main.post(WM_SYSCOMMAND, SC_KEYMENU, 0x20)
        time.sleep(1.5)
        subprocess.run(["import", "-window", "root", os.path.join(SHOTS, "system_menu_wine.png")], check=True)
        subprocess.run(["xdotool", "key", "k"], check=True)
        wait_for(lambda: ("alpha", "11") in keywords_asked(engine), timeout=30, what="item 1's second page")
        wait_for(lambda: main.cell(0, 6) == str(TOTAL), what="item 1's Yahoo! JAPAN total")
        check(main.text(0) == MAIN_CAPTION + " 1/2 Yahoo! JAPAN",
              "the caption during the run reads %r" % main.text(0))
        check(not main.state(IDC_RUN)[0] and main.state(IDC_STOP)[0], "Execute and Stop during the run: %r %r" %
              (main.state(IDC_RUN), main.state(IDC_STOP)))
        # A second command during the run is refused quietly.
        main.post(WM_SYSCOMMAND, IDM_RUN_ALL)
        screenshot(main.text(0), "run_all_during_wine.png")

        stop_at = time.monotonic()
        main.click(IDC_STOP)
        box, caption, text = s.message_box(timeout=30)
        print("stop to the end message: %.2f s" % (time.monotonic() - stop_at))
        check((caption, text) == ("確認", "検索処理を停止しました（2項目中0項目）。"), "the run ended with %r %r" % (caption, text))
        s.answer(box)
        check(main.state(IDC_RUN)[0] and not main.state(IDC_STOP)[0], "Execute and Stop after the run: %r %r" %
              (main.state(IDC_RUN), main.state(IDC_STOP)))
        check(main.text(0) == MAIN_CAPTION, "the caption after the run reads %r" % main.text(0))
        rows = [main.row(r)[6:] for r in range(2)]
        check(rows == [["", "", "", ""], ["", "", "", ""]], "the rows after the stop read %r" % rows)

        asked = keywords_asked(engine)
        check(asked == [("alpha", "1"), ("alpha", "11")], "the engines were asked for %r" % asked)
        main.post(WM_SYSCOMMAND, SC_CLOSE)
        check(p.wait_exit() == 0, "exit status after closing")

    names = sorted(os.listdir(folder))
    check(set(names) <= {"kovantis.exe", "KOVANTIS.bin", "KOVANTIS.ini", "KOVANTIS_history.csv"},
          "files in the folder: %r" % names)
    if "KOVANTIS_history.csv" in names:
        lines = p.read("KOVANTIS_history.csv").decode("cp932").split("\r\n")
        check(len(lines) <= 2 and not lines[-1], "the history file reads %r" % lines)


if __name__ == "__main__":
    run(test)
