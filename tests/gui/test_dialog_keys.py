"""Enter and Escape reach the focused control and close neither the main
window nor the item dialog; the About box opens from the window's context
menu and closes with Enter or Escape."""
import time

import pyatspi

from gui_support import (MAIN_CAPTION, Program, check, program_file, click, click_on, descendants, extents, key, request_close,
                         role, run, screenshot, showing, text_of, type_text, wait_for, window_titled)

ABOUT_CAPTION = "バージョン情報 molvar"
ABOUT_ENTRY = "バージョン情報 molvar(A)..."
NEW_ITEM = "項目\n新規登録"
ITEM_CAPTION = "新規作成"


def shown(acc, kind, name=None):
    return [a for a in descendants(acc) if role(a) == kind and showing(a) and (name is None or a.name == name)]


def only_main_window(p):
    names = sorted(w.name for w in p.showing_windows())
    check(names == [MAIN_CAPTION], "windows shown: %r" % names)


def settle():
    time.sleep(0.7)


def open_about_from_menu(p, frame, open_menu):
    open_menu()
    entry = wait_for(lambda: [m for m in shown(p.app(), "menu item", ABOUT_ENTRY)], what="the About entry")[0]
    click_on(entry)
    return p.window(ABOUT_CAPTION)


def test():
    # MAX unchecked, so that the range field takes typing.
    with open(program_file("KOVANTIS.ini"), "wb") as f:
        f.write("[実行]\r\n方法=0\r\n検索=0\r\n".encode("cp932"))
    with Program() as p:
        frame = p.window(MAIN_CAPTION)
        main_xid = window_titled(p.pid, MAIN_CAPTION)
        fx, fy, fw, fh = extents(frame)

        # Enter and Escape in the range field stay in the field.
        field = shown(frame, "text")
        check(len(field) == 1, "expected the range field alone, got %d fields" % len(field))
        click_on(field[0])
        type_text("25")
        key("Return")
        key("Escape")
        key("KP_Enter")
        settle()
        check(p.alive(), "the program ended")
        only_main_window(p)
        check(text_of(field[0]) == "25", "the range field holds %r" % text_of(field[0]))

        # Enter and Escape on a focused button press nothing.
        new_item = shown(frame, "push button", NEW_ITEM)[0]
        new_item.queryComponent().grabFocus()
        wait_for(lambda: new_item.getState().contains(pyatspi.STATE_FOCUSED), what="button focus")
        key("Return")
        key("Escape")
        settle()
        only_main_window(p)

        # The same button does open the item dialog when clicked, and there too
        # Enter and Escape in a field close nothing.
        click_on(new_item)
        item = p.window(ITEM_CAPTION)
        name_field = wait_for(lambda: [a for a in shown(item, "text")
                                       if a.getState().contains(pyatspi.STATE_FOCUSED)],
                              what="focus in the item dialog")[0]
        type_text("abc")
        key("Return")
        key("Escape")
        settle()
        check(showing(item), "Enter or Escape closed the item dialog")
        check(text_of(name_field) == "abc", "the title field holds %r" % text_of(name_field))
        screenshot(window_titled(p.pid, ITEM_CAPTION), "item_dialog.png")
        click_on(shown(item, "push button", "キャンセル")[0])
        wait_for(lambda: [w.name for w in p.showing_windows()] == [MAIN_CAPTION], what="the item dialog to close")

        # The About box from a right-click on the window's surface, closed by Enter.
        empty_x = fx + (50 * fw) // 459   # left of Execute, below the item button
        empty_y = fy + (80 * fh) // 283
        about = open_about_from_menu(p, frame, lambda: click(empty_x, empty_y, button=3))
        screenshot(window_titled(p.pid, ABOUT_CAPTION), "about_box.png")
        key("Return")
        wait_for(lambda: [w.name for w in p.showing_windows()] == [MAIN_CAPTION], what="Enter to close the About box")

        # From the keyboard (Shift+F10 on a focused button), closed by Escape.
        new_item.queryComponent().grabFocus()
        about = open_about_from_menu(p, frame, lambda: key("shift+F10"))
        check(showing(about), "About box")
        key("Escape")
        wait_for(lambda: [w.name for w in p.showing_windows()] == [MAIN_CAPTION], what="Escape to close the About box")

        # A right-click on the list where no row is opens the window's menu too
        # (on a row it is the delete command); Escape closes it.
        table = shown(frame, "table")[0]
        tx, ty, tw, th = extents(table)
        click(tx + tw // 2, ty + th - 40, button=3)  # on the rows area, clear of the scroll bar
        wait_for(lambda: shown(p.app(), "menu item", ABOUT_ENTRY), what="the menu from the list's empty part")
        key("Escape")
        wait_for(lambda: not shown(p.app(), "menu item", ABOUT_ENTRY), what="Escape to close the menu")

        request_close(main_xid)
        check(p.wait_exit() == 0, "exit status after closing")
        p.check_quiet()


if __name__ == "__main__":
    run(test)
