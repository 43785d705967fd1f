"""Start in the tray: with a notification area the window hides behind a tray
icon that a double-click (and nothing else) turns back into the window;
without one the window stays, as a hidden window would have no way back."""
import time

from gui_support import (MAIN_CAPTION, Program, TrayArea, check, click, program_file, request_close, run,
                         screenshot, showing, title_of, tray_icon_of, wait_for, window_geometry, window_titled,
                         x_windows_of)

START_IN_TRAY = "[実行]\r\n方法=1\r\n時=12\r\n分=30\r\nタスクトレイ=1\r\n"


def main_window_shown(p):
    return any(title_of(w) == MAIN_CAPTION for w in x_windows_of(p.pid))


def tray_icons(p):
    """The program's icon in the tray, as a list of at most one."""
    icon = tray_icon_of(p.pid)
    return [icon] if icon else []


def test():
    with open(program_file("KOVANTIS.ini"), "wb") as f:
        f.write(START_IN_TRAY.encode("cp932"))

    # No notification area: the window stays where it is.
    with Program() as p:
        frame = p.window(MAIN_CAPTION)
        time.sleep(1.0)
        check(showing(frame) and main_window_shown(p), "the window hid with no tray to come back from")
        request_close(window_titled(p.pid, MAIN_CAPTION))
        check(p.wait_exit() == 0, "exit status after closing")
        p.check_quiet()

    with TrayArea(), Program() as p:
        # The window shows for a moment only: it is not waited for.
        icon = wait_for(lambda: not main_window_shown(p) and tray_icons(p), what="the window to go to the tray")[0]
        x, y, w, h = window_geometry(icon)
        check(w <= 32 and h <= 32, "tray icon of %dx%d" % (w, h))

        # A single click and a right-click do nothing.
        click(x + w // 2, y + h // 2)
        time.sleep(1.0)
        click(x + w // 2, y + h // 2, button=3)
        time.sleep(1.0)
        check(not main_window_shown(p), "a single or right click brought the window back")
        check(tray_icons(p), "the tray icon went away")

        # A double-click brings the window back and takes the icon away.
        click(x + w // 2, y + h // 2, repeat=2)
        xid = wait_for(lambda: main_window_shown(p) and window_titled(p.pid, MAIN_CAPTION), what="the window")
        wait_for(lambda: not tray_icons(p), what="the icon to leave the tray")
        frame = p.window(MAIN_CAPTION)
        check(showing(frame), "the window is not shown")
        screenshot(xid, "back_from_tray.png")

        request_close(xid)
        check(p.wait_exit() == 0, "exit status after closing")
        p.check_quiet()


if __name__ == "__main__":
    run(test)
