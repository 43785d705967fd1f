"""Every command in sight on a fresh start (a folder with no file yet): the
empty list says how to fill it, 「メニュー」 beside 実行 and 停止 opens the
window's menu below itself, and a right-click on the list's empty part opens
the same menu at the pointer; MAXまで検索 is checked and the close writes
検索=1. Under a window manager, as a user sees it; screenshots of the fresh window and
of each open menu are kept for a person to look at."""
import os

import pyatspi

from gui_support import (MAIN_CAPTION, Program, WindowManager, button, check, click, click_on, extents, item_table,
                         key, program_file, request_close, run, screenshot, screenshot_area, shown_of, wait_for, window_titled)

HELP = "項目新規登録で項目を登録するか、メニューの『項目の読み込み』で一覧を読み込んで下さい。"
ENTRIES = ["全項目を実行(K)", "選択項目を実行(J)", "項目の読み込み(I)...", "項目の書き出し(O)...", "検索元の設定(E)...",
           "競合サイトの設定(C)...", "動作の設定(S)...", "ログイン時に起動(L)", "順位の推移(H)...", "バージョン情報 molvar(A)..."]


def open_menu_entries(p):
    menu = wait_for(lambda: [a for a in shown_of(p.app(), "menu") if a.childCount > 0], what="the menu")[0]
    names = [menu.getChildAtIndex(i).name for i in range(menu.childCount)]
    return menu, [n for n in names if n]


def test():
    with WindowManager(), Program() as p:
        frame = p.window(MAIN_CAPTION)
        main_xid = window_titled(p.pid, MAIN_CAPTION)
        check(not os.path.exists(program_file("KOVANTIS.ini")), "a settings file before the first close")
        table = item_table(frame)
        wait_for(lambda: table.description == HELP, what="the empty list's line of help")
        max_box = shown_of(frame, "check box", "MAXまで検索（100）")
        check(max_box and max_box[0].getState().contains(pyatspi.STATE_CHECKED), "MAX is not checked on a first start")
        menu_button = button(frame, "メニュー")
        run_button, stop_button = button(frame, "実行"), button(frame, "停止")
        mx, my, mw, mh = extents(menu_button)
        rx, ry, rw, rh = extents(run_button)
        sx, sy, sw, sh = extents(stop_button)
        check(my == ry == sy and mh == rh == sh and mx > sx + sw, "メニュー is not in the row of 実行 and 停止")
        fx, fy, fw, fh = extents(frame)
        check(mx + mw <= fx + fw, "メニュー is outside the window")
        screenshot(main_xid, "menu_button_fresh_start.png")

        click_on(menu_button)
        menu, names = open_menu_entries(p)
        check(names == ENTRIES, "the menu from the button reads %r" % names)
        ux, uy, _, _ = extents(menu)
        check(abs(uy - (my + mh)) <= 8 and abs(ux - mx) <= 8, "the menu is not below the button: %r" % ((ux, uy),))
        screenshot_area((fx - 20, fy - 40, fw + 300, fh + 240), "menu_button_menu.png")
        key("Escape")
        wait_for(lambda: not shown_of(p.app(), "menu item"), what="the menu to close")

        tx, ty, tw, th = extents(table)
        click(tx + tw // 2, ty + (3 * th) // 4, button=3)
        menu, names = open_menu_entries(p)
        check(names == ENTRIES, "the menu from the empty list reads %r" % names)
        screenshot_area((fx - 20, fy - 40, fw + 300, fh + 240), "menu_button_list_menu.png")
        key("Escape")
        wait_for(lambda: not shown_of(p.app(), "menu item"), what="the menu to close")
        request_close(main_xid)
        check(p.wait_exit() == 0, "exit status")
        p.check_quiet()
    with open(program_file("KOVANTIS.ini"), "rb") as f:
        written = f.read().decode("cp932")
    check("\r\n検索=1\r\n" in written, "the first close wrote %r" % written)


if __name__ == "__main__":
    run(test)
