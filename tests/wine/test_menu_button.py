"""「メニュー」 on Windows: beside 実行 and 停止, it opens the window's menu (the
system menu with the program's entries) below itself; a key closes it, and
an entry chosen in it by the keyboard acts as from the system menu (the About box opens)."""
from wine_support import IDC_RUN, IDC_STOP, SC_CLOSE, WM_SYSCOMMAND, Window, check, new_folder, run, screenshot, wait_for

IDC_MENU = 1050
WM_KEYDOWN, VK_ESCAPE, VK_RETURN, VK_UP = 0x100, 0x1B, 0x0D, 0x26


def open_menu(s):
    """The popup menu on the screen: (window, (left, top, right, bottom)), or None."""
    out = s.driver.call("menu").split()
    if out == ["-"]:
        return None
    return Window(s.driver, out[0], "000", ""), tuple(int(v) for v in out[1:])


def test(s):
    p = s.start(new_folder())
    main = s.main_window()
    wait_for(lambda: main.visible()[0], what="the main window")
    run_box, stop_box, menu_box = main.rect(IDC_RUN), main.rect(IDC_STOP), main.rect(IDC_MENU)
    check(menu_box[1] == run_box[1] == stop_box[1] and menu_box[3] == run_box[3] and menu_box[0] > stop_box[2],
          "メニュー %r is not in the row of 実行 %r and 停止 %r" % (menu_box, run_box, stop_box))
    check(main.text(IDC_MENU) == "メニュー", "the button reads %r" % main.text(IDC_MENU))
    check(main.state(IDC_MENU)[:2] == (True, True), "メニュー cannot be used")

    main.click(IDC_MENU)
    menu, box = wait_for(lambda: open_menu(s), what="the menu below the button")
    check(abs(box[0] - menu_box[0]) <= 4 and abs(box[1] - menu_box[3]) <= 4,
          "the menu %r is not below the button %r" % (box, menu_box))
    screenshot("Kovantis【順位検索】", "wine_menu_button.png")
    menu.post(WM_KEYDOWN, VK_ESCAPE)
    wait_for(lambda: open_menu(s) is None, what="the menu to close")

    main.click(IDC_MENU)
    menu, _ = wait_for(lambda: open_menu(s), what="the menu again")
    # Up from no entry comes to the last one, the About box's.
    menu.post(WM_KEYDOWN, VK_UP)
    menu.post(WM_KEYDOWN, VK_RETURN)
    about = s.window_captioned("バージョン情報 molvar")
    about.click(1)
    wait_for(lambda: not about.alive() or not about.visible()[0], what="the About box to close")
    main.post(WM_SYSCOMMAND, SC_CLOSE)
    check(p.wait_exit() == 0, "exit status after closing")


if __name__ == "__main__":
    run(test)
