"""The item list: its rows and cells are visible to assistive tools, a
double-click edits the topmost selected row (selecting the row first unless it
is already selected or Ctrl is held), a right-click deletes (selecting the row
first unless it is already selected), and Space and Escape in the list press
no command."""
import os
import time

import pyatspi

from gui_support import (ITEM_FIELD_LABELS, MAIN_CAPTION, Program, alert_icons, check, click, click_on, descendants,
                         extents, item_fields, item_record, key, program_file, request_close, role, run, screenshot,
                         showing, text_of, title_of, wait_for, window_titled, xdotool)

ITEMS = [
    ("ページ一", "http://one.example/", "鍵一"),
    ("page two", "http://two.example/", "key two"),
    ("三番目の項目", "http://three.example/", "鍵三"),
]


def write_items():
    data = b"".join(item_record(i + 1, *item) for i, item in enumerate(ITEMS))
    assert len(data) == 1472 * len(ITEMS)
    with open(program_file("KOVANTIS.bin"), "wb") as f:
        f.write(data)


def windows(p):
    return sorted(w.name for w in p.showing_windows())


def cell(table, row, col):
    return table.queryTable().getAccessibleAt(row, col)


def selected_rows(table):
    t = table.queryTable()
    return [r for r in range(t.nRows) if t.isRowSelected(r)]


def click_cell(table, row, col, button=1, repeat=1, modifier=None):
    x, y, w, h = extents(cell(table, row, col))
    if modifier:
        xdotool("keydown", modifier)
    click(x + w // 2, y + h // 2, button, repeat)
    if modifier:
        xdotool("keyup", modifier)


def select(table, rows):
    """Selects the rows as a user does: a click on the first, Ctrl+click on the others."""
    click_cell(table, rows[0], 1)
    for r in rows[1:]:
        click_cell(table, r, 1, modifier="ctrl")
    wait_for(lambda: selected_rows(table) == rows, what="rows %r selected" % rows)


def dialog_title_field(p, caption):
    """The item dialog that opened, and the text of its title field."""
    dlg = p.window(caption)
    def focused_fields():
        fields = [a for a in descendants(dlg) if role(a) == "text" and showing(a)]
        return [f for f in fields if f.getState().contains(pyatspi.STATE_FOCUSED)]

    # The focus arrives a moment after the window maps, later on a busy machine.
    focused = wait_for(focused_fields, what="a field of %r to take the focus" % caption)
    return dlg, text_of(focused[0])


def cancel(p, dlg):
    click_on([a for a in descendants(dlg) if role(a) == "push button" and a.name == "キャンセル"][0])
    wait_for(lambda: windows(p) == [MAIN_CAPTION], what="the dialog to close")


def test():
    write_items()
    with Program() as p:
        frame = p.window(MAIN_CAPTION)
        table = [a for a in descendants(frame) if role(a) in ("table", "tree table")][0]
        wait_for(lambda: table.queryTable().nRows == len(ITEMS), what="the rows")
        for r, (title, url, keyword) in enumerate(ITEMS):
            got = [cell(table, r, c).name for c in range(6)]
            check(got == ["%07d" % (r + 1), title, url, keyword, "", ""], "row %d reads %r" % (r, got))
        screenshot(window_titled(p.pid, MAIN_CAPTION), "item_list.png")

        # A double-click edits the row clicked, selected alone.
        click_cell(table, 1, 2, repeat=2)
        dlg, title = dialog_title_field(p, "編集")
        check(title == ITEMS[1][0], "the edit dialog shows %r" % title)
        cancel(p, dlg)
        check(selected_rows(table) == [1], "selection after the double-click: %r" % selected_rows(table))

        # A double-click with several rows selected: inside the selection it
        # keeps it and opens its topmost row; with Ctrl it adds the row and
        # opens the topmost; elsewhere it selects the row alone and opens it.
        # (rows selected before, row double-clicked, Ctrl held, item opened, rows selected after)
        for before, row, ctrl, opened, after in (([0, 2], 2, False, 0, [0, 2]),
                                                 ([1, 2], 0, True, 0, [0, 1, 2]),
                                                 ([0, 2], 1, False, 1, [1])):
            select(table, before)
            time.sleep(0.6)  # the next click starts a double-click of its own
            click_cell(table, row, 3, repeat=2, modifier="ctrl" if ctrl else None)
            dlg, title = dialog_title_field(p, "編集")
            check(title == ITEMS[opened][0], "rows %r, double-click on row %d%s opened %r" %
                  (before, row, " with Ctrl" if ctrl else "", title))
            editable = sorted(n for n, f in item_fields(dlg).items() if f.getState().contains(pyatspi.STATE_EDITABLE))
            check(editable == sorted(ITEM_FIELD_LABELS[1:]), "the edit dialog lets %r be typed in" % editable)
            cancel(p, dlg)
            check(selected_rows(table) == after, "rows %r, double-click on row %d%s left %r selected" %
                  (before, row, " with Ctrl" if ctrl else "", selected_rows(table)))

        # Right-click inside a selection of two keeps it: the first selected row is the one.
        click_cell(table, 0, 1)
        click_cell(table, 2, 1, modifier="ctrl")
        wait_for(lambda: selected_rows(table) == [0, 2], what="rows 0 and 2 selected")
        click_cell(table, 2, 1, button=3)
        dlg, title = dialog_title_field(p, "削除")
        check(title == ITEMS[0][0], "the delete dialog shows %r" % title)
        # Its fields show the record and take no typing.
        editable = [name for name, f in item_fields(dlg).items() if f.getState().contains(pyatspi.STATE_EDITABLE)]
        check(editable == [], "the delete dialog lets %r be typed in" % editable)
        screenshot(window_titled(p.pid, "削除"), "delete_item_dialog.png")
        cancel(p, dlg)
        check(selected_rows(table) == [0, 2], "a right-click changed the selection")

        # Right-click outside the selection selects that row alone.
        click_cell(table, 1, 3, button=3)
        dlg, title = dialog_title_field(p, "削除")
        check(title == ITEMS[1][0], "the delete dialog shows %r" % title)
        cancel(p, dlg)
        check(selected_rows(table) == [1], "selection after the right-click: %r" % selected_rows(table))

        # Space and Escape in the list press nothing (Enter, Delete and the
        # Menu key are its commands: test_keyboard.py).
        click_cell(table, 0, 1)
        for k in ("space", "Escape"):
            key(k)
            time.sleep(0.4)
            check(windows(p) == [MAIN_CAPTION], "%s in the list opened %r" % (k, windows(p)))
            check(not [a for a in descendants(p.app()) if role(a) == "menu item" and showing(a)],
                  "%s in the list opened a menu" % k)

        # A double-click below the rows clears the selection and edits nothing.
        x, y, w, h = extents(table)
        click(x + w // 2, y + h - 40, repeat=2)  # clear of the scroll bar at the bottom
        time.sleep(0.7)
        check(windows(p) == [MAIN_CAPTION], "a double-click on empty space opened %r" % windows(p))
        check(selected_rows(table) == [], "the selection survived a click on empty space")

        # A question with Cancel as its default: Enter answers Cancel, and
        # closing the box (Escape) does too. Nothing is deleted.
        delete_all = [a for a in descendants(frame) if role(a) == "push button" and a.name == "項目＆データ\n全て削除"][0]
        click_on(delete_all)
        ask = p.window(roles=("alert",))
        texts = [a.name for a in descendants(ask) if role(a) == "label" and showing(a)]
        check("項目とデータを全て削除します。\n全て削除してよろしいでしょうか？" in texts, "the question reads %r" % texts)
        buttons = [a.name for a in descendants(ask) if role(a) == "push button" and showing(a)]
        check(buttons == ["OK", "キャンセル"], "the question offers %r" % buttons)
        check(alert_icons(ask) == ["質問"], "the question shows %r" % alert_icons(ask))
        check(title_of(window_titled(p.pid, "確認")) == "確認", "caption of the question")
        key("Return")
        wait_for(lambda: windows(p) == [MAIN_CAPTION], what="Enter to answer the question")
        click_on(delete_all)
        ask = p.window(roles=("alert",))
        ok = [a for a in descendants(ask) if role(a) == "push button" and showing(a) and "OK" in a.name.upper()]
        check(ok, "no OK button")
        click_on(ok[0])
        again = window_titled(p.pid, "再確認")
        ask = p.window(roles=("alert",))
        texts = [a.name for a in descendants(ask) if role(a) == "label" and showing(a)]
        check("項目ファイル（KOVANTIS.bin）と、番号の付いたデータファイル（0000001.csv など）を削除します。\n"
              "検索結果のファイル（日付の付いた .csv）と順位の履歴（KOVANTIS_history.csv）は残ります。\n"
              "実行してよろしいでしょうか？" in texts, "the second question reads %r" % texts)
        screenshot(again, "delete_all_second_question.png")
        key("Escape")
        wait_for(lambda: windows(p) == [MAIN_CAPTION], what="Escape to close the question")
        check(table.queryTable().nRows == len(ITEMS), "items were deleted")
        check(os.path.getsize(program_file("KOVANTIS.bin")) == 1472 * len(ITEMS), "the item file changed")

        request_close(window_titled(p.pid, MAIN_CAPTION))
        check(p.wait_exit() == 0, "exit status after closing")
        p.check_quiet()


if __name__ == "__main__":
    run(test)
