"""From an empty program directory to a finished run: an item registered
through its dialog, MAX checked, one run against the fake engine. The row shows
each engine's total and rank, the day's two result files hold every counted
entry, numbered, in Shift-JIS with CR LF, the engines saw the expected pages,
and closing the window writes the run options."""
import os
import re
import tempfile
import time

import pyatspi

from gui_support import (APP_DIR, MAIN_CAPTION, FakeEngineProcess, Program, add_item, alert_icons, alert_ok,
                         alert_texts, button, check, click_on, item_record, item_table, program_file, request_close,
                         row_cells, run, screenshot, shown_of, title_of, wait_for, window_titled)
from outside_checks import (GOOGLE_ENTRIES, GOOGLE_RANK, KEYWORD, TITLE, TOTAL, URL, YAHOO_ENTRIES, expected_csv,
                            expected_targets)


def today():
    return time.strftime("%Y%m%d")


def test():
    workdir = tempfile.mkdtemp(dir=os.path.dirname(APP_DIR))
    config = {"engines": {"yahoo": {"total": TOTAL, "entries": YAHOO_ENTRIES},
                          "google": {"total": TOTAL, "entries": GOOGLE_ENTRIES}}}
    with FakeEngineProcess(workdir, config) as engine, Program(engine.proxy_env()) as p:
        frame = p.window(MAIN_CAPTION)
        main_xid = window_titled(p.pid, MAIN_CAPTION)
        add_item(p, frame, TITLE, URL, KEYWORD)
        table = item_table(frame)
        wait_for(lambda: table.queryTable().nRows == 1, what="the new row")

        search_max = shown_of(frame, "check box", "MAXまで検索（100）")[0]
        range_field = shown_of(frame, "text")[0]
        # A first start searches to the full depth: MAX is checked, the range greyed.
        check(search_max.getState().contains(pyatspi.STATE_CHECKED), "MAX is not checked on a first start")
        check(not range_field.getState().contains(pyatspi.STATE_ENABLED), "the range field is enabled under MAX")

        started = today()
        click_on(button(frame, "実行"))
        alert = p.window(roles=("alert",), timeout=60)
        ended = today()
        check(alert_texts(alert) == ["検索処理は正常に終了しました。"], "the run ended with %r" % alert_texts(alert))
        check(alert_icons(alert) == ["情報"], "the end message shows %r" % alert_icons(alert))
        check(title_of(window_titled(p.pid, "確認")) == "確認", "caption of the end message")
        click_on(alert_ok(alert))
        wait_for(lambda: [w.name for w in p.showing_windows()] == [MAIN_CAPTION], what="the end message to close")

        cells = row_cells(table, 0, 10)
        check(cells == ["0000001", TITLE, URL, KEYWORD, "", "", str(TOTAL), "-", str(TOTAL), str(GOOGLE_RANK)],
              "after the run the row reads %r" % cells)
        screenshot(main_xid, "full_run_result.png")

        requests = engine.request_targets()
        check(requests == expected_targets(), "the engines were asked for:\n  " + "\n  ".join(requests))

        request_close(main_xid)
        check(p.wait_exit() == 0, "exit status after closing")
        p.check_quiet()

    dates = [d for d in {started, ended} if os.path.exists(program_file(d + "_y.csv"))]
    check(len(dates) == 1, "no result files of the run's day: %r" % sorted(os.listdir(APP_DIR)))
    day = dates[0]
    check(sorted(os.listdir(APP_DIR)) == sorted(["kovantis", "KOVANTIS.bin", "KOVANTIS.ini", "KOVANTIS.lock",
                                                 day + "_y.csv", day + "_g.csv", "KOVANTIS_history.csv"]),
          "files in the program directory: %r" % sorted(os.listdir(APP_DIR)))
    # The run's line per engine, after the header; the pages covered the whole total.
    with open(program_file("KOVANTIS_history.csv"), "rb") as f:
        history = f.read().decode("cp932").split("\r\n")
    run_start = r"%s/%s/%s \d\d:\d\d" % (day[:4], day[4:6], day[6:])
    check(len(history) == 4 and history[3] == "" and
          re.fullmatch(run_start + ",0000001,%s,%s,%s,,,Yahoo! JAPAN,%d,-,正常,%d" % (TITLE, URL, KEYWORD, TOTAL, TOTAL),
                       history[1]) and
          re.fullmatch(run_start + ",0000001,%s,%s,%s,,,Google,%d,%d,正常,%d" % (TITLE, URL, KEYWORD, TOTAL, GOOGLE_RANK,
                                                                                         TOTAL),
                       history[2]),
          "the history file reads %r" % history)
    for letter, entries in (("y", YAHOO_ENTRIES), ("g", GOOGLE_ENTRIES)):
        with open(program_file("%s_%s.csv" % (day, letter)), "rb") as f:
            got = f.read()
        want = expected_csv(entries)
        check(got == want, "%s_%s.csv differs from line %d on:\n%r" %
              (day, letter, next((i + 1 for i, (a, b) in enumerate(zip(got.split(b"\n"), want.split(b"\n")))
                                  if a != b), 0), got[:400]))

    with open(program_file("KOVANTIS.ini"), "rb") as f:
        ini = f.read()
    check(re.fullmatch("[実行]\r\n方法=0\r\n時=\r\n分=\r\nタスクトレイ=0\r\n検索=1\r\n検索範囲=\r\n[詳細]\r\n項目間隔=5\r\n"
                         "主画面=-?\\d+,-?\\d+,\\d+,\\d+,0\r\n".replace("[", "\\[").replace("]", "\\]"),
                         ini.decode("cp932")),
          "the settings file reads %r" % ini.decode("cp932", "replace"))
    # A run keeps the ranks in memory only.
    with open(program_file("KOVANTIS.bin"), "rb") as f:
        check(f.read() == item_record(1, TITLE, URL, KEYWORD), "the run changed the item file")


if __name__ == "__main__":
    run(test)
