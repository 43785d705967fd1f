"""No text cut off on Windows: in the main window (both modes, a few items
in the list) and in the item dialog, every check box, radio button and
label shows its whole text in the font in use, and the list's headings and
figures fit their columns. A screenshot of the main window is kept."""
import os
import time

from wine_support import (IDC_ITEM_LIST, MAIN_CAPTION, SC_CLOSE, WM_LBUTTONDBLCLK, WM_LBUTTONDOWN, WM_LBUTTONUP,
                          WM_SYSCOMMAND, check, item_record, new_folder, run, screenshot, wait_for)

ITEMS = [("一番目のページ", "www.first.example", "alpha"), ("二番目のページ", "www.second.example", "beta")]


def test(s):
    folder = new_folder()
    with open(os.path.join(folder, "KOVANTIS.bin"), "wb") as f:
        f.write(b"".join(item_record(i + 1, *item) for i, item in enumerate(ITEMS)))
    with open(os.path.join(folder, "KOVANTIS.ini"), "wb") as f:
        # Today's run counted as done: the slot never starts a run while the texts are read.
        f.write(("[実行]\r\n方法=1\r\n時=9\r\n分=30\r\n[詳細]\r\n自動実行日=%s\r\n" % time.strftime("%Y%m%d")).encode("cp932"))
    p = s.start(folder)
    main = s.main_window()
    wait_for(lambda: main.visible()[0] and main.rows() == 2, what="the main window with its rows")
    screenshot(MAIN_CAPTION, "texts_fit_main_window_wine.png")
    check(main.cut_texts() == [], "the main window cuts %r" % main.cut_texts())

    main.mouse(0, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP)
    dialog = s.item_dialog()
    check(dialog.cut_texts() == [], "the item dialog cuts %r" % dialog.cut_texts())
    dialog.post(WM_SYSCOMMAND, SC_CLOSE)
    wait_for(lambda: not dialog.alive(), what="the item dialog to close")

    main.post(WM_SYSCOMMAND, SC_CLOSE)
    check(p.wait_exit() == 0, "exit status after closing")


if __name__ == "__main__":
    run(test)
