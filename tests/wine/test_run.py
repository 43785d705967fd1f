"""A whole run against the fake engine, from a folder whose name holds 表 and
ソ (second bytes 0x5C): an item added through its dialog, MAX checked from the first start, one run.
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
from outside_checks import (GOOGLE_ENTRIES, GOOGLE_RANK, KEYWORD, TITLE, TOTAL, URL, YAHOO_ENTRIES, expected_csv,
                            expected_targets)

FOLDER = "表示ソフト"
USER_AGENT = "Mozilla/4.0 (compatible; MSIE 7.0; Windows NT 5.1)"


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

        # A first start searches to the full depth: MAX is checked, the range greyed.
        check(main.state(IDC_SEARCH_MAX)[2] == 1, "MAX is not checked on a first start")
        check(not main.state(IDC_RANGE)[0], "the range field is enabled under MAX")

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
        check(lines == ["GET %s HTTP/1.1" % target for target in expected_targets(":80")], "the engines were asked for:\n  " + "\n  ".join(lines))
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
    # The pages covered the whole total.
    line = r"\d{4}/\d\d/\d\d \d\d:\d\d,0000001,%s,%s,%s,,,%%s,%d,%%s,正常,%d\r\n" % (TITLE, URL, KEYWORD, TOTAL, TOTAL)
    want = ("日時,管理No.,項目名,検索URL,キーワード1,キーワード2,キーワード3,エンジン,検索総数,順位,状態,調べた件数\r\n" +
            line % ("Yahoo! JAPAN", "-") + line % ("Google", GOOGLE_RANK))
    check(re.fullmatch(want, history), "the history file reads %r" % history)
    for letter, entries in (("y", YAHOO_ENTRIES), ("g", GOOGLE_ENTRIES)):
        got = p.read("%s_%s.csv" % (day, letter))
        check(got == expected_csv(entries), "%s_%s.csv reads %r" % (day, letter, got[:300]))
    ini = p.read("KOVANTIS.ini")
    check(re.fullmatch("[実行]\r\n方法=0\r\n時=\r\n分=\r\nタスクトレイ=0\r\n検索=1\r\n検索範囲=\r\n[詳細]\r\n項目間隔=5\r\n"
                         "主画面=-?\\d+,-?\\d+,\\d+,\\d+,0\r\n".replace("[", "\\[").replace("]", "\\]"),
                         ini.decode("cp932")),
          "the settings file reads %r" % ini.decode("cp932", "replace"))
    check(p.read("KOVANTIS.bin") == item_record(1, TITLE, URL, KEYWORD), "the run changed the item file")


if __name__ == "__main__":
    run(test)
