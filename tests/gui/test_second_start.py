"""A second start while the first copy runs keeps its message 「Kovantisを既に
起動済です。」 and, once it is answered, brings the first copy's window forward:
out of the tray, and from behind another program's window; shown, not
minimised, on top and active. Under a window manager and a notification
area; a screenshot of the window back in front is kept."""
import subprocess
import time

from gui_support import (MAIN_CAPTION, X, Failure, Program, TrayArea, WindowManager, alert_texts, check, click_on,
                         descendants, request_close, role, run, screenshot, showing, tray_icon_of, wait_for,
                         window_titled)

MESSAGE = "Kovantisを既に起動済です。"


def state(window):
    x = X()
    try:
        return {"viewable": x.viewable(window), "wm_state": x.wm_state(window), "net_wm_state": x.net_wm_state(window),
                "active": x.active_window() == window, "on_top": (x.stacking() or [None])[-1] == window}
    finally:
        x.close()


def in_front(window):
    s = state(window)
    return (s["viewable"] and s["wm_state"] == 1 and "_NET_WM_STATE_HIDDEN" not in s["net_wm_state"] and s["active"]
            and s["on_top"])


def start_again():
    """A second copy: its message read and answered; it ends."""
    with Program() as second:
        alert = second.window(roles=("alert",))
        check(MESSAGE in alert_texts(alert), "the second start says %r" % alert_texts(alert))
        ok = [a for a in descendants(alert) if role(a) == "push button" and showing(a)]
        check(len(ok) == 1, "the box has %d buttons, not one" % len(ok))
        click_on(ok[0])
        check(second.wait_exit() == 0, "the second start did not end cleanly")


def expect_in_front(window, what):
    try:
        wait_for(lambda: in_front(window), timeout=10, what="the window in front")
    except Failure:
        raise Failure("%s: the first copy's window is not in front: %r" % (what, state(window)))


def test():
    with WindowManager(), TrayArea():
        with Program() as first:
            window = window_titled(first.pid, MAIN_CAPTION)
            wait_for(lambda: in_front(window), what="the window in front at start")

            x = X()
            try:
                x.request_iconic(window)
            finally:
                x.close()
            wait_for(lambda: tray_icon_of(first.pid), what="the icon in the tray")
            wait_for(lambda: not state(window)["viewable"], what="the window to hide in the tray")
            start_again()
            expect_in_front(window, "from the tray")
            check(tray_icon_of(first.pid) is None, "the icon stayed in the tray")
            time.sleep(1.0)  # it stays: a window mapped minimised would go back to the tray
            check(in_front(window), "the window went away again: %r" % state(window))
            screenshot(window, "second_start_brings_first.png")

            other = subprocess.Popen(["xeyes"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            try:
                wait_for(lambda: not in_front(window), what="another program's window in front")
                start_again()
                expect_in_front(window, "from behind another window")
            finally:
                other.kill()
                other.wait(10)

            request_close(window)
            check(first.wait_exit() == 0, "exit status after closing")
            first.check_quiet()


if __name__ == "__main__":
    run(test)
