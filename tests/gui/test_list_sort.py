"""Sorting the item list by a heading's click: the rows follow the Y順位 the
history remembers, the order is kept in the settings, and 実行 still searches
the first record and writes the row where it stands, with its 前回比 and
最終確認."""
import datetime
import os
import tempfile
import time
from urllib.parse import parse_qs, urlsplit

from gui_support import (MAIN_CAPTION, FakeEngineProcess, Program, check, click, extents, item_record, item_table,
                         program_file, request_close, row_cells, run, screenshot, wait_for, window_titled, descendants,
                         role, showing)

HEADER = "日時,管理No.,項目名,検索URL,キーワード1,キーワード2,キーワード3,エンジン,検索総数,順位,状態,調べた件数\r\n"
ITEMS = [(1, "一", "www.one.example", "abc", "9"), (2, "二", "www.two.example", "def", "2"),
         (3, "三", "www.three.example", "ghi", "-")]


def history():
    when = (datetime.datetime.now() - datetime.timedelta(days=1)).strftime("%Y/%m/%d 09:00")
    lines = [HEADER]
    for number, title, url, keyword, yahoo in ITEMS:
        for engine, rank in (("Yahoo! JAPAN", yahoo), ("Google", "5")):
            lines.append("%s,%07d,%s,%s,%s,,,%s,1500,%s,正常,10\r\n" % (when, number, title, url, keyword, engine, rank))
    return "".join(lines).encode("cp932")


def entries(target):
    return ["www.site%d.example/" % i if i != 4 else target for i in range(1, 11)]


def numbers(table):
    return [row_cells(table, r, 1)[0] for r in range(table.queryTable().nRows)]


def test():
    workdir = tempfile.mkdtemp(dir=os.path.dirname(os.environ["KOVANTIS_APP_DIR"]))
    with open(program_file("KOVANTIS.bin"), "wb") as f:
        for number, title, url, keyword, _ in ITEMS:
            f.write(item_record(number, title, url, keyword))
    with open(program_file("KOVANTIS.ini"), "wb") as f:
        f.write("[実行]\r\n方法=0\r\n検索範囲=10\r\n".encode("cp932"))
    with open(program_file("KOVANTIS_history.csv"), "wb") as f:
        f.write(history())
    # Only the first item's keywords are ever asked for: it stands 4th on both engines.
    config = {"engines": {"yahoo": {"total": 10, "entries": entries("www.one.example/")},
                          "google": {"total": 10, "entries": entries("www.one.example/")}}}

    with FakeEngineProcess(workdir, config) as engine:
        with Program(engine.proxy_env()) as p:
            frame = p.window(MAIN_CAPTION)
            xid = window_titled(p.pid, MAIN_CAPTION)
            table = item_table(frame)
            wait_for(lambda: row_cells(table, 0, 8)[7] == "9", what="the remembered ranks")
            check(numbers(table) == ["0000001", "0000002", "0000003"], "the store's order: %r" % numbers(table))

            header = table.queryTable().getColumnHeader(7)
            check(header is not None and header.name == "Y順位", "the 8th heading is %r" % (header and header.name))
            hx, hy, hw, hh = extents(header)
            click(hx + hw // 2, hy + hh // 2)
            wait_for(lambda: numbers(table) == ["0000002", "0000001", "0000003"], what="the rows by Y順位")
            time.sleep(0.3)
            screenshot(xid, "list_sorted_by_yahoo_rank.png")
            with open(program_file("KOVANTIS.ini"), "rb") as f:
                ini = f.read().decode("cp932")
            check("[詳細]\r\n一覧の並び=7,1\r\n" in ini, "the settings read %r" % ini)

            run_button = [a for a in descendants(frame) if role(a) == "push button" and a.name == "実行"
                          and showing(a)][0]
            bx, by, bw, bh = extents(run_button)
            click(bx + bw // 2, by + bh // 2)
            alert = p.window(roles=("alert",), timeout=60)
            ok = [a for a in descendants(alert) if role(a) == "push button" and showing(a)][0]
            ox, oy, ow, oh = extents(ok)
            click(ox + ow // 2, oy + oh // 2)
            wait_for(lambda: [w.name for w in p.showing_windows()] == [MAIN_CAPTION], what="the message to close")
            # The first record's row is the second now: it gets the run's cells.
            row = row_cells(table, 1, 13)
            check(row[0] == "0000001" and row[6:12] == ["10", "4", "10", "4", "↑5", "↑1"],
                  "the first record's row reads %r" % row)
            now = datetime.datetime.now()
            minutes = {(now - datetime.timedelta(minutes=m)).strftime("%m/%d %H:%M") for m in (0, 1)}
            check(row[12] in minutes, "最終確認 reads %r, not the run's %r" % (row[12], minutes))
            check(row_cells(table, 0, 13)[0] == "0000002" and row_cells(table, 0, 13)[7] == "2",
                  "the first row reads %r" % row_cells(table, 0, 13))
            asked = set()
            for line, _ in engine.requests():
                query = parse_qs(urlsplit(line.split(" ")[1]).query)
                asked.update(query.get("p", []) + query.get("q", []))
            check(asked == {"abc"}, "the engines were asked for %r" % asked)
            time.sleep(0.3)
            screenshot(xid, "list_sorted_after_run.png")
            request_close(xid)
            check(p.wait_exit() == 0, "exit status after closing")
            p.check_quiet()


if __name__ == "__main__":
    run(test)
