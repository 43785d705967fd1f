"""The tray round trip on a desktop with a window manager (openbox) and a
notification area (trayer): however the window is minimised, a double-click
on the icon gives it back shown, not minimised, on top and active, every
time; and a window hidden in the tray comes back by itself when the
notification area goes away."""
import time

from gui_support import (MAIN_CAPTION, X, Failure, Program, TrayArea, WindowManager, check, click, iconify_button,
                         program_file, request_close, run, screenshot, title_of, tray_icon_of, wait_for,
                         window_geometry, window_titled, x_windows_of, xdotool)

START_IN_TRAY = "[実行]\r\n方法=1\r\n時=12\r\n分=30\r\nタスクトレイ=1\r\n"


def state(window):
    x = X()
    try:
        return {"viewable": x.viewable(window), "wm_state": x.wm_state(window), "net_wm_state": x.net_wm_state(window),
                "active": x.active_window() == window, "on_top": (x.stacking() or [None])[-1] == window}
    finally:
        x.close()


def back_in_front(window):
    s = state(window)
    return (s["viewable"] and s["wm_state"] == 1 and "_NET_WM_STATE_HIDDEN" not in s["net_wm_state"] and s["active"]
            and s["on_top"])


def expect_back(p, window, what):
    try:
        wait_for(lambda: back_in_front(window), timeout=10, what="the window back")
    except Failure:
        raise Failure("%s: the window is not back in front: %r" % (what, state(window)))
    # It stays: a window mapped minimised would be taken for a new minimise and hidden again.
    time.sleep(1.0)
    check(back_in_front(window), "%s: the window went away again: %r" % (what, state(window)))
    check(tray_icon_of(p.pid) is None, "%s: the icon stayed in the tray" % what)


def minimise(window, how):
    if how == "title bar button":
        click(*iconify_button(window))
    elif how == "minimise request":
        x = X()
        try:
            x.request_iconic(window)
        finally:
            x.close()
    else:
        xdotool("windowminimize", window)


def to_tray(p, window, how):
    minimise(window, how)
    icon = wait_for(lambda: tray_icon_of(p.pid), what="the icon in the tray after the %s" % how)
    wait_for(lambda: not state(window)["viewable"], what="the window to hide after the %s" % how)
    return icon


def double_click(icon):
    x, y, w, h = window_geometry(icon)
    click(x + w // 2, y + h // 2, repeat=2)


def test():
    with WindowManager(), TrayArea():
        with Program() as p:
            window = window_titled(p.pid, MAIN_CAPTION)
            wait_for(lambda: back_in_front(window), what="the window in front at start")

            for how in ("title bar button", "minimise request"):
                icon = to_tray(p, window, how)
                double_click(icon)
                expect_back(p, window, how)

            for i in range(3):
                icon = to_tray(p, window, "title bar button" if i % 2 else "minimise request")
                double_click(icon)
                expect_back(p, window, "round trip %d of 3" % (i + 1))
            screenshot(window, "back_from_tray_under_wm.png")
            request_close(window)
            check(p.wait_exit() == 0, "exit status after closing")
            p.check_quiet()

        with open(program_file("KOVANTIS.ini"), "wb") as f:
            f.write(START_IN_TRAY.encode("cp932"))
        with Program() as p:
            icon = wait_for(lambda: tray_icon_of(p.pid), what="the window to go to the tray at start")
            double_click(icon)
            window = window_titled(p.pid, MAIN_CAPTION)
            expect_back(p, window, "start in the tray")
            request_close(window)
            check(p.wait_exit() == 0, "exit status after closing")
            p.check_quiet()

    # The notification area goes away while the window is hidden in it.
    with WindowManager():
        tray = TrayArea()
        with Program() as p:
            wait_for(lambda: tray_icon_of(p.pid), what="the window to go to the tray at start")
            tray.__exit__(None, None, None)
            window = wait_for(lambda: [w for w in x_windows_of(p.pid) if title_of(w) == MAIN_CAPTION], timeout=10,
                              what="the window back when the tray went away")[0]
            expect_back(p, window, "the tray went away")
            request_close(window)
            check(p.wait_exit() == 0, "exit status after closing")
            p.check_quiet()


if __name__ == "__main__":
    run(test)
