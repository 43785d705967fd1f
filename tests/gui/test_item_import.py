"""Items in and out by CSV, as a user does it: 「項目の読み込み(I)...」 from the
window's context menu, a UTF-8 file with a byte order mark chosen in the file
chooser (a good line, one too long, one already registered, another good
one), the summary read and confirmed; the new rows and the item file's bytes
checked. Then 「項目の書き出し(O)...」 to a new file, read back. Under a window
manager; a screenshot of the window with its summary is kept."""
import os
import time

from gui_support import (MAIN_CAPTION, Program, WindowManager, alert_ok, alert_texts, check, click, click_on,
                         extents, frame_of, item_record, item_table, key, program_file, row_cells, run,
                         screenshot_area, shown_of, title_of, type_text, wait_for, window_geometry, window_titled)

IMPORT_ENTRY = "項目の読み込み(I)..."
EXPORT_ENTRY = "項目の書き出し(O)..."
HEADER = "項目名,検索URL,キーワード1,キーワード2,キーワード3"
ITEMS = [(1, "トップページ", "www.example.co.jp", "会社 東京")]
LINES = [HEADER,
         "商品一覧,www.example.co.jp/products/,商品 通販",
         "x" * 128 + ",www.example.co.jp/long/,長すぎる",
         "別名のトップ,www.example.co.jp,会社 東京",
         "\"会社概要, 沿革\",www.example.co.jp/about/,会社概要,沿革"]


def context_menu_entry(p, frame, name):
    """Opens the window's context menu with a right-click on its surface; the entry named."""
    fx, fy, fw, fh = extents(frame)
    click(fx + (50 * fw) // 459, fy + (80 * fh) // 283, button=3)  # left of Execute, below the item button
    return wait_for(lambda: shown_of(p.app(), "menu item", name)[0], what="the entry %r" % name)


def choose_file(p, path, save=False):
    """Types the path into the file chooser that is open (its location bar, or
    the name field of a save dialog), and accepts it."""
    chooser = p.window(roles=("file chooser", "dialog"))
    time.sleep(0.5)
    key("ctrl+a" if save else "ctrl+l")
    time.sleep(0.3)
    type_text(path)
    time.sleep(0.3)
    key("Return")
    wait_for(lambda: chooser not in p.showing_windows(), what="the file chooser to close")


def framed(window):
    wx, wy, left, right, top, bottom = frame_of(window)
    w, h = window_geometry(window)[2:]
    return (wx - left, wy - top, w + left + right, h + top + bottom)


def test():
    with open(program_file("KOVANTIS.bin"), "wb") as f:
        f.write(b"".join(item_record(*item) for item in ITEMS))
    csv_path = program_file("pages.csv")
    with open(csv_path, "wb") as f:
        f.write(b"\xef\xbb\xbf" + "".join(line + "\r\n" for line in LINES).encode("utf-8"))
    before = open(program_file("KOVANTIS.bin"), "rb").read()

    with WindowManager():
        with Program({"LANG": "C"}) as p:
            frame = p.window(MAIN_CAPTION)
            main_xid = window_titled(p.pid, MAIN_CAPTION)
            table = item_table(frame)
            wait_for(lambda: table.queryTable().nRows == 1, what="the one row")

            click_on(context_menu_entry(p, frame, IMPORT_ENTRY))
            choose_file(p, csv_path)
            alert = p.window(roles=("alert",), timeout=30)
            check(title_of(window_titled(p.pid, "確認")) == "確認", "caption of the summary")
            texts = "\n".join(t.replace("\r\n", "\n") for t in alert_texts(alert))
            check(texts == "UTF-8（BOM付き）のファイルです。\n"
                           "2件を登録します。1件は登録済みのため飛ばします。1件は登録できません。\n"
                           "3行目：項目名は１２７文字以内で入力して下さい。",
                  "the summary reads %r" % texts)
            check(open(program_file("KOVANTIS.bin"), "rb").read() == before, "the item file changed before OK")
            buttons = [b.name.replace("_", "") for b in shown_of(alert, "push button")]
            check(len(buttons) == 2, "the summary offers %r" % buttons)
            check(alert.name == "質問", "the summary is a %r box" % alert.name)
            time.sleep(0.3)
            screenshot_area(framed(main_xid), "import_summary.png")
            click_on(alert_ok(alert))
            wait_for(lambda: table.queryTable().nRows == 3, what="the two new rows")
            rows = [row_cells(table, r, 6) for r in range(3)]
            check(rows[1:] == [["0000002", "商品一覧", "www.example.co.jp/products/", "商品 通販", "", ""],
                               ["0000003", "会社概要, 沿革", "www.example.co.jp/about/", "会社概要", "沿革", ""]],
                  "the new rows read %r" % rows[1:])
            expected = before + item_record(2, "商品一覧", "www.example.co.jp/products/", "商品 通販") + \
                item_record(3, "会社概要, 沿革", "www.example.co.jp/about/", "会社概要", "沿革")
            check(open(program_file("KOVANTIS.bin"), "rb").read() == expected, "the item file's bytes differ")

            out_path = program_file("out.csv")
            click_on(context_menu_entry(p, frame, EXPORT_ENTRY))
            choose_file(p, out_path, save=True)
            wait_for(lambda: os.path.exists(out_path), what="the exported file")
            written = open(out_path, "rb").read()
            want = (HEADER + "\r\n" + "トップページ,www.example.co.jp,会社 東京,,\r\n" +
                    "商品一覧,www.example.co.jp/products/,商品 通販,,\r\n" +
                    "\"会社概要, 沿革\",www.example.co.jp/about/,会社概要,沿革,\r\n").encode("cp932")
            check(written == want, "the exported file reads %r" % written.decode("cp932", "replace"))
            check([w.name for w in p.showing_windows()] == [MAIN_CAPTION], "a window other than the main one is open")
            p.check_quiet()


if __name__ == "__main__":
    run(test)
