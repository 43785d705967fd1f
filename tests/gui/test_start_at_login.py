"""「ログイン時に起動(L)」 in the window's context menu: after the run commands,
behind a separator; checked exactly while the desktop's autostart folder
holds an entry that starts this program. Choosing it writes the entry (a
valid desktop entry whose Exec is the program's path) and choosing it again
removes it. Under a window manager, as a user sees it; the screenshot of the
open menu is kept for a person to look at."""
import os
import subprocess

import pyatspi

from gui_support import (APP_DIR, EXE, MAIN_CAPTION, Program, WindowManager, check, click, click_on, extents, key,
                         request_close, run, screenshot_area, shown_of, wait_for, window_titled)

LOGIN_ENTRY = "ログイン時に起動(L)"
ABOUT_ENTRY = "バージョン情報 molvar(A)..."
MENU_ROLES = ("menu item", "check menu item", "separator")


def open_menu(p, frame):
    """Right-click on the window's surface; the menu's entries in order, as (role, name, accessible)."""
    fx, fy, fw, fh = extents(frame)
    click(fx + (50 * fw) // 459, fy + (80 * fh) // 283, button=3)
    wait_for(lambda: shown_of(p.app(), "menu item", ABOUT_ENTRY), what="the context menu")
    menu = wait_for(lambda: [a for a in shown_of(p.app(), "menu") if a.childCount > 0], what="the menu")[0]
    children = [menu.getChildAtIndex(i) for i in range(menu.childCount)]
    return [(c.getRoleName(), c.name, c) for c in children if c.getRoleName() in MENU_ROLES]


def login_entry(entries):
    found = [a for kind, name, a in entries if name == LOGIN_ENTRY]
    check(len(found) == 1, "the menu reads %r" % [(k, n) for k, n, _ in entries])
    return found[0]


def checked(acc):
    return acc.getState().contains(pyatspi.STATE_CHECKED)


def test():
    config = os.path.join(os.path.dirname(APP_DIR), "config")
    entry_path = os.path.join(config, "autostart", "kovantis.desktop")
    with WindowManager(), Program({"XDG_CONFIG_HOME": config}) as p:
        frame = p.window(MAIN_CAPTION)
        main_xid = window_titled(p.pid, MAIN_CAPTION)

        entries = open_menu(p, frame)
        kinds = [(k, n) for k, n, _ in entries]
        at = kinds.index(("check menu item", LOGIN_ENTRY))
        check(kinds[at - 3:at + 2] == [("menu item", "検索元の設定(E)..."), ("menu item", "競合サイトの設定(C)..."),
                                       ("menu item", "動作の設定(S)..."), ("check menu item", LOGIN_ENTRY),
                                       ("separator", "")],
              "the entry does not end the group after the run commands: %r" % kinds)
        entry = login_entry(entries)
        check(not checked(entry), "checked with no autostart entry")
        fx, fy, fw, fh = extents(frame)
        screenshot_area((fx - 20, fy - 40, fw + 300, fh + 200), "start_at_login_menu.png")
        click_on(entry)
        wait_for(lambda: os.path.exists(entry_path), what="the autostart entry")
        with open(entry_path, encoding="utf-8") as f:
            text = f.read()
        check("\nExec=%s\n" % EXE in text and text.startswith("[Desktop Entry]\n"), "the entry reads %r" % text)
        subprocess.run(["desktop-file-validate", entry_path], check=True)

        entry = login_entry(open_menu(p, frame))
        check(checked(entry), "not checked with the entry in place")
        screenshot_area((fx - 20, fy - 40, fw + 300, fh + 200), "start_at_login_checked.png")
        click_on(entry)
        wait_for(lambda: not os.path.exists(entry_path), what="the entry to go")

        entry = login_entry(open_menu(p, frame))
        check(not checked(entry), "still checked after the entry went")
        key("Escape")
        wait_for(lambda: not shown_of(p.app(), "menu item"), what="the menu to close")
        request_close(main_xid)
        check(p.wait_exit() == 0, "exit status")
        p.check_quiet()


if __name__ == "__main__":
    run(test)
