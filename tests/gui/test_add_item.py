"""A new item through the item dialog, from an empty program directory: an
empty title is refused with the dialog kept open, the registered item is the
list's row and the file's record in Shift-JIS, and a right-click deletes it
after the confirmation, leaving its record in the file as not in use."""
import os

from gui_support import (MAIN_CAPTION, NEW_ITEM_BUTTON, Program, alert_icons, alert_ok, alert_texts, button, check, click,
                         click_on, enter_text, extents, item_fields, item_record, item_table, program_file,
                         request_close, row_cells, run, screenshot, showing, text_of, title_of, wait_for,
                         window_titled)

TITLE = "順位を調べるページ"
URL = "www.kovantis-test.example/shop/"
KEYWORD = "雑貨 通販"


def windows(p):
    return sorted(w.name for w in p.showing_windows())


def item_file():
    with open(program_file("KOVANTIS.bin"), "rb") as f:
        return f.read()


def test():
    with Program() as p:
        frame = p.window(MAIN_CAPTION)
        main_xid = window_titled(p.pid, MAIN_CAPTION)
        table = item_table(frame)
        check(table.queryTable().nRows == 0, "rows in an empty program directory")
        check(item_file() == b"", "start-up did not leave an empty item file")

        click_on(button(frame, NEW_ITEM_BUTTON))
        dialog = p.window("新規作成")
        fields = item_fields(dialog)
        contents = {name: text_of(f) for name, f in fields.items()}
        check(contents == {"管理Ｎｏ．": "0000001", "項目名（ページタイトル）": "", "検索URL": "", "キーワード１": "",
                           "キーワード２": "", "キーワード３": ""}, "the new item dialog holds %r" % contents)
        register = button(dialog, "登録")

        # Nothing entered: the first empty field is reported and the dialog stays.
        click_on(register)
        alert = p.window(roles=("alert",))
        check(alert_texts(alert) == ["項目名が入力されていません。"], "the input error reads %r" % alert_texts(alert))
        check(title_of(window_titled(p.pid, "入力エラー")) == "入力エラー", "caption of the input error")
        check(alert_icons(alert) == ["警告"], "the input error shows %r" % alert_icons(alert))
        screenshot(window_titled(p.pid, "入力エラー"), "add_item_input_error.png")
        click_on(alert_ok(alert))
        wait_for(lambda: windows(p) == sorted([MAIN_CAPTION, "新規作成"]), what="the input error to close")
        check(showing(dialog), "the item dialog closed after the input error")
        check(os.path.getsize(program_file("KOVANTIS.bin")) == 0, "a refused item reached the file")

        enter_text(fields["項目名（ページタイトル）"], TITLE)
        enter_text(fields["検索URL"], URL)
        enter_text(fields["キーワード１"], KEYWORD)
        screenshot(window_titled(p.pid, "新規作成"), "add_item_dialog.png")
        click_on(register)
        wait_for(lambda: windows(p) == [MAIN_CAPTION], what="the item dialog to close")

        wait_for(lambda: table.queryTable().nRows == 1, what="the new row")
        cells = row_cells(table, 0, 10)
        check(cells == ["0000001", TITLE, URL, KEYWORD] + [""] * 6, "the new row reads %r" % cells)
        stored = item_file()
        check(stored == item_record(1, TITLE, URL, KEYWORD),
              "the item file (%d bytes): title %r, url %r, keyword %r" %
              (len(stored), stored[128:160], stored[384:416], stored[640:672]))
        screenshot(main_xid, "add_item_row.png")

        # A right-click on the row opens the delete dialog for it.
        x, y, w, h = extents(table.queryTable().getAccessibleAt(0, 1))
        click(x + w // 2, y + h // 2, button=3)
        dialog = p.window("削除")
        fields = item_fields(dialog)
        check(text_of(fields["管理Ｎｏ．"]) == "0000001" and text_of(fields["項目名（ページタイトル）"]) == TITLE,
              "the delete dialog shows %r" % {name: text_of(f) for name, f in fields.items()})
        click_on(button(dialog, "項目削除"))
        ask = p.window(roles=("alert",))
        expected = (" 管理No.：［0000001］\n 項目名  ：［%s］\n URL     ：［%s］\nを削除してよろしいでしょうか？" %
                    (TITLE, URL))
        check(alert_texts(ask) == [expected], "the confirmation reads %r" % alert_texts(ask))
        check(title_of(window_titled(p.pid, "確認")) == "確認", "caption of the confirmation")
        screenshot(window_titled(p.pid, "確認"), "delete_item_confirmation.png")
        check(item_file() == stored, "the file changed before the confirmation")
        click_on(alert_ok(ask))
        wait_for(lambda: windows(p) == [MAIN_CAPTION], what="the confirmation to close")

        wait_for(lambda: table.queryTable().nRows == 0, what="the row to disappear")
        check(item_file() == item_record(1, TITLE, URL, KEYWORD, in_use=0),
              "the deleted record reads %r" % item_file()[:8])

        request_close(main_xid)
        check(p.wait_exit() == 0, "exit status after closing")
        p.check_quiet()


if __name__ == "__main__":
    run(test)
