"""Items through the item dialog: add, edit (double-click on a row), delete
(right-click on a row) and delete-all, each checked against the item file's
bytes. Texts with second bytes 0x5C (表, ソ) travel through the ANSI API as
they are."""
import os
import time

from wine_support import (IDC_DELETE_ALL, IDC_ITEM_NAME, IDC_ITEM_NUMBER, IDC_ITEM_URL, IDC_KEYWORD1, IDC_KEYWORD2,
                          IDC_KEYWORD3, IDC_NEW_ITEM,
                          IDOK, SC_CLOSE, VK_ESCAPE, VK_RETURN, WM_CHAR, WM_KEYDOWN, WM_KEYUP, WM_LBUTTONDBLCLK,
                          WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN, WM_RBUTTONUP, WM_SYSCOMMAND, check, item_record,
                          new_folder, run, wait_for)

FIRST = ("通販ショップの商品ページ", "shop.example/item/", "雑貨 通販")
SECOND = ("表示ソフト", "soft.example/表/", "ソフト 表")


def differs(got, want):
    """Where the item file's bytes part from those wanted."""
    if got is None:
        return "no item file"
    at = next((i for i, (a, b) in enumerate(zip(got, want)) if a != b), min(len(got), len(want)))
    return "%d bytes, %d wanted, first difference at %d: %r" % (len(got), len(want), at, got[at:at + 16])


def edited_record(record, changes):
    """A record after the dialog stored new texts: each copied over its field
    with its terminator; the field's bytes after that stay as they were."""
    record = bytearray(record)
    for field, text in changes.items():
        raw = text.encode("cp932") + b"\0"
        at = 128 + 256 * field
        record[at:at + len(raw)] = raw
    return bytes(record)


def item_file(p):
    return p.read("KOVANTIS.bin") if os.path.exists(p.file("KOVANTIS.bin")) else None


def add(s, main, title, url, keyword, keys=False):
    main.click(IDC_NEW_ITEM)
    dialog = s.item_dialog()
    check(dialog.caption == "新規作成", "the item dialog's caption: %r" % dialog.caption)
    dialog.set_text(IDC_ITEM_NAME, title)
    dialog.set_text(IDC_ITEM_URL, url)
    dialog.set_text(IDC_KEYWORD1, keyword)
    if keys:
        # Enter and Escape go to the field as keys: they neither register nor cancel.
        for key in (VK_RETURN, VK_ESCAPE):
            dialog.post_to(IDC_KEYWORD1, WM_KEYDOWN, key, 1)
            dialog.post_to(IDC_KEYWORD1, WM_CHAR, key, 1)
            dialog.post_to(IDC_KEYWORD1, WM_KEYUP, key, 0xC0000001)
        time.sleep(0.5)
        check(dialog.alive() and main.rows() == 0, "Enter or Escape in a field ended the item dialog")
        check(dialog.text(IDC_KEYWORD1) == keyword, "the field reads %r" % dialog.text(IDC_KEYWORD1))
    dialog.click(IDOK)
    wait_for(lambda: not dialog.alive(), what="the item dialog to close")


def test(s):
    p = s.start(new_folder())
    main = s.main_window()

    add(s, main, *FIRST, keys=True)
    add(s, main, *SECOND)
    wait_for(lambda: main.rows() == 2, what="two rows")
    check(main.row(0) == ["0000001", *FIRST, "", "", "", "", "", ""], "row 1 reads %r" % main.row(0))
    check(main.row(1) == ["0000002", *SECOND, "", "", "", "", "", ""], "row 2 reads %r" % main.row(1))
    want = item_record(1, *FIRST) + item_record(2, *SECOND)
    check(item_file(p) == want, "the item file after two adds: " + differs(item_file(p), want))

    # Edit: a double-click on the first row opens its record in the dialog.
    main.select(0)
    main.mouse(0, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP)
    dialog = s.item_dialog()
    check(dialog.text(IDC_ITEM_NUMBER) == "0000001", "the number field reads %r" % dialog.text(IDC_ITEM_NUMBER))
    check((dialog.text(IDC_ITEM_NAME), dialog.text(IDC_ITEM_URL), dialog.text(IDC_KEYWORD1)) == FIRST,
          "the dialog shows %r" % [dialog.text(i) for i in (IDC_ITEM_NAME, IDC_ITEM_URL, IDC_KEYWORD1)])
    edited = ("ソフト表示の商品", FIRST[1], "表計算")
    dialog.set_text(IDC_ITEM_NAME, edited[0])
    dialog.set_text(IDC_KEYWORD1, edited[2])
    dialog.click(IDOK)
    wait_for(lambda: not dialog.alive(), what="the item dialog to close")
    wait_for(lambda: main.cell(0, 1) == edited[0], what="the edited row")
    first = edited_record(item_record(1, *FIRST), {0: edited[0], 2: edited[2]})
    want = first + item_record(2, *SECOND)
    check(item_file(p) == want, "the item file after the edit: " + differs(item_file(p), want))

    # Delete: a right-click on the second row shows it, then asks.
    main.select(1)
    main.mouse(1, WM_RBUTTONDOWN, WM_RBUTTONUP)
    dialog = s.item_dialog()
    check(dialog.text(IDC_ITEM_NAME) == SECOND[0], "the delete dialog shows %r" % dialog.text(IDC_ITEM_NAME))
    fields = (IDC_ITEM_NAME, IDC_ITEM_URL, IDC_KEYWORD1, IDC_KEYWORD2, IDC_KEYWORD3)
    check([dialog.read_only(f) for f in fields] == [True] * 5, "the delete dialog's fields take typing")
    # A text put there by other means than typing is not what the question names.
    dialog.set_text(IDC_ITEM_NAME, "別の名前")
    dialog.click(IDOK)
    box, caption, text = s.message_box()
    want = " 管理No.：［0000002］\r\n 項目名  ：［表示ソフト］\r\n URL     ：［soft.example/表/］\r\nを削除してよろしいでしょうか？"
    check((caption, text) == ("確認", want), "the delete question: %r %r" % (caption, text))
    s.answer(box, IDOK)
    wait_for(lambda: main.rows() == 1, what="one row left")
    want = first + item_record(2, *SECOND, in_use=0)
    check(item_file(p) == want, "the item file after delete: " + differs(item_file(p), want))

    # Delete-all asks twice, then says so.
    main.click(IDC_DELETE_ALL)
    for want in (("確認", "項目とデータを全て削除します。\r\n全て削除してよろしいでしょうか？"),
                 ("再確認", "項目ファイル（KOVANTIS.bin）と、番号の付いたデータファイル（0000001.csv など）を削除します。\r\n検索結果のファイル（日付の付いた .csv）と順位の履歴（KOVANTIS_history.csv）は残ります。\r\n実行してよろしいでしょうか？"),
                 ("確認", "全て削除しました。")):
        box, caption, text = s.message_box()
        check((caption, text) == want, "delete-all said %r %r" % (caption, text))
        s.answer(box, IDOK)
    check(main.rows() == 0, "rows after delete-all")
    check(item_file(p) is None, "the item file after delete-all: %r" % (item_file(p) or b"")[:16])

    main.post(WM_SYSCOMMAND, SC_CLOSE)
    check(p.wait_exit() == 0, "exit status after closing")


if __name__ == "__main__":
    run(test)
