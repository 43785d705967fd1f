"""A run whose totals have ten digits, wide enough to widen their columns
while the cells change: afterwards every cell of the first row reads through
accessibility what the screen shows, and no figure is cut (its whole text
fits its cell), not even in a column the user had made narrower."""
import os
import tempfile

from gui_support import (MAIN_CAPTION, FakeEngineProcess, Program, alert_ok, alert_texts, button, check, click_on,
                         drag, extents, item_record, item_table, program_file, request_close, run,
                         screenshot, wait_for, window_titled)

TITLE = "幅の広い総数"
URL = "wide-total.example/page/"
KEYWORD = "鍵"
YAHOO_TOTAL = 1234567890
GOOGLE_TOTAL = 9876543210
GOOGLE_RANK = 28
OTHER_ITEMS = 5


def entries(rank):
    out = ["www.w%02d-site.example/" % i for i in range(1, 31)]
    if rank:
        out[rank - 1] = "www.wide-total.example/page/index.html"
    return out


def cell_texts(cell):
    """A cell's accessible name and the text of its text interface."""
    t = cell.queryText()
    return cell.name, t.getText(0, t.characterCount)


def drawn_whole(cell):
    """The cell is as wide as its whole text: nothing cut off by an ellipsis.

    The characters' extents come from the text laid out whole; only their
    widths are taken, their place follows the cell's alignment.
    """
    t = cell.queryText()
    if t.characterCount == 0:
        return True
    first = t.getCharacterExtents(0, 0)
    last = t.getCharacterExtents(t.characterCount - 1, 0)
    return last[0] + last[2] - first[0] <= extents(cell)[2]


def test():
    workdir = tempfile.mkdtemp(dir=os.path.dirname(program_file("x")))
    with open(program_file("KOVANTIS.bin"), "wb") as f:
        f.write(item_record(1, TITLE, URL, KEYWORD))
        for n in range(2, OTHER_ITEMS + 2):
            f.write(item_record(n, "項目%d" % n, "other%d.example/" % n, "鍵%d" % n))
    with open(program_file("KOVANTIS.ini"), "wb") as f:
        f.write("[実行]\r\n方法=0\r\n検索=0\r\n検索範囲=30\r\n".encode("cp932"))
    config = {"engines": {"yahoo": {"total": YAHOO_TOTAL, "entries": entries(0)},
                          "google": {"total": GOOGLE_TOTAL, "entries": entries(GOOGLE_RANK)}}}
    with FakeEngineProcess(workdir, config) as engine, Program(engine.proxy_env()) as p:
        frame = p.window(MAIN_CAPTION)
        table = item_table(frame)
        wait_for(lambda: table.queryTable().nRows == OTHER_ITEMS + 1, what="the rows")
        # Read once before the run, as a screen reader has: the cells' accessible
        # objects exist and must follow the changes.
        before = [cell_texts(table.queryTable().getAccessibleAt(0, c))[0] for c in range(10)]
        check(before == ["0000001", TITLE, URL, KEYWORD, "", "", "", "", "", ""], "before the run: %r" % before)
        # The user makes the Yahoo! JAPAN total's column narrower than a ten-digit
        # figure: the run's total widens it again.
        hx, hy, hw, hh = extents(table.queryTable().getColumnHeader(6))
        drag(hx + hw - 1, hy + hh // 2, hx + hw - 31, hy + hh // 2)
        narrowed = extents(table.queryTable().getColumnHeader(6))[2]
        check(narrowed <= hw - 25, "the total's column stayed %d wide, not about %d" % (narrowed, hw - 30))
        click_on(button(frame, "実行"))
        alert = p.window(roles=("alert",), timeout=60)
        check(alert_texts(alert) == ["検索処理は正常に終了しました。"], "the run ended with %r" % alert_texts(alert))
        click_on(alert_ok(alert))
        wait_for(lambda: [w.name for w in p.showing_windows()] == [MAIN_CAPTION], what="the end message to close")
        screenshot(window_titled(p.pid, MAIN_CAPTION), "wide_totals.png")

        want = ["0000001", TITLE, URL, KEYWORD, "", "", str(YAHOO_TOTAL), "-", str(GOOGLE_TOTAL), str(GOOGLE_RANK)]
        t = table.queryTable()
        cells = [t.getAccessibleAt(0, c) for c in range(10)]
        for c, cell in enumerate(cells):
            name, text = cell_texts(cell)
            check(name == want[c] and text == want[c],
                  "column %d reads %r (name) and %r (text), not %r" % (c, name, text, want[c]))
        for c in (0, 6, 7, 8, 9):
            check(drawn_whole(cells[c]), "the figure in column %d is cut: %r" % (c, want[c]))
        # The check itself sees a cut text: the URL is longer than its column.
        check(not drawn_whole(cells[2]), "the URL column is wider than expected")
        # The widened figures took their room from columns with room to spare:
        # every one of the ten columns of before still fits the list (前回比 and
        # 最終確認 follow them, scrolled to).
        tx, _, tw, _ = extents(table)
        for c in range(10):
            hx, _, hw, _ = extents(t.getColumnHeader(c))
            check(tx <= hx and hx + hw <= tx + tw, "column %d lies outside the list" % c)

        request_close(window_titled(p.pid, MAIN_CAPTION))
        check(p.wait_exit() == 0, "exit status after closing")
        p.check_quiet()


if __name__ == "__main__":
    run(test)
