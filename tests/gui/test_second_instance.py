"""A second start while the tool runs shows its message and ends; once the
first instance is killed outright, a new start succeeds (no stale lock)."""
import os
import time

from gui_support import (MAIN_CAPTION, Program, alert_icons, check, click_on, descendants, program_file, request_close, role,
                         run, screenshot, showing, title_of, wait_for, window_titled, x_windows_of)

MESSAGE = "Kovantisを既に起動済です。"
CAPTION = "二重起動エラー"


def test():
    with Program() as first:
        first.window(MAIN_CAPTION)

        with Program() as second:
            alert = second.window(roles=("alert",))
            labels = [a.name for a in descendants(alert) if role(a) == "label" and showing(a)]
            check(MESSAGE in labels, "the message box says %r" % labels)
            check(alert_icons(alert) == ["エラー"], "the message box shows %r" % alert_icons(alert))
            xid = window_titled(second.pid, CAPTION)
            check(title_of(xid) == CAPTION, "caption")
            check(not any(role(w) == "frame" for w in second.showing_windows()),
                  "the second instance shows its main window")
            screenshot(xid, "second_instance.png")

            ok = [a for a in descendants(alert) if role(a) == "push button" and showing(a)]
            check(len(ok) == 1, "the box has %d buttons, not one" % len(ok))
            click_on(ok[0])
            status = second.wait_exit()
            check(status == 0, "the second instance ended with status %d" % status)
        # Its shutdown left the running instance's files alone.
        check(not os.path.exists(program_file("KOVANTIS.ini")), "the second instance wrote the settings file")

        check(first.alive(), "the first instance ended")
        first.window(MAIN_CAPTION)
        first.kill()

    # The guard went with the killed process.
    with Program() as third:
        third.window(MAIN_CAPTION)
        time.sleep(0.5)
        check(not any(role(w) == "alert" for w in third.showing_windows()), "a stale guard refused the start")
        request_close(wait_for(lambda: [w for w in x_windows_of(third.pid) if title_of(w) == MAIN_CAPTION],
                               what="main window")[0])
        check(third.wait_exit() == 0, "the new instance did not end cleanly")


if __name__ == "__main__":
    run(test)
