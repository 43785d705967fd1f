"""The automatic mode's hour and minute: the invalid time read from the
settings is pointed out once as the window is first shown; then, checked as
the user leaves them, under a window manager, a click from 時 into 分 warns of the hour, a click
from 分 into another field of the window warns of the minute (caption
「入力エラー」, the warning icon); a click from 時 on 手動 says nothing and
hides the fields, and 自動 chosen again warns of the hour. Closing the
window from a field says nothing."""
import time

import pyatspi

from gui_support import (MAIN_CAPTION, Program, WindowManager, alert_icons, alert_ok, alert_texts, check, click_on,
                         program_file, request_close, role, run, screenshot, shown_of, showing, text_of, title_of,
                         top_windows, wait_for, window_titled)

HOUR_WARNING = "時は0～23の数字で入力して下さい。"
MINUTE_WARNING = "分は0～59の数字で入力して下さい。"


def alerts(p):
    return [w for w in top_windows(p.app()) if role(w) == "alert" and showing(w)]


def expect_warning(p, text, shot=None):
    alert = p.window(roles=("alert",))
    check(alert_texts(alert) == [text], "the warning reads %r" % alert_texts(alert))
    check(title_of(window_titled(p.pid, "入力エラー")) == "入力エラー", "caption of the warning")
    check(alert_icons(alert) == ["Warning"], "the warning shows %r" % alert_icons(alert))
    if shot:
        screenshot(window_titled(p.pid, "入力エラー"), shot)
    click_on(alert_ok(alert))
    wait_for(lambda: not alerts(p), what="the warning to close")


def expect_quiet(p):
    time.sleep(1.0)
    check(not alerts(p), "a warning came: %r" % [alert_texts(a) for a in alerts(p)])


def test():
    with open(program_file("KOVANTIS.ini"), "wb") as f:
        f.write("[実行]\r\n方法=1\r\n時=25\r\n分=61\r\n検索範囲=7\r\n".encode("cp932"))
    with WindowManager(), Program() as p:
        frame = p.window(MAIN_CAPTION)
        expect_warning(p, HOUR_WARNING, "daily_time_stored_warning.png")
        expect_quiet(p)  # once
        fields = {text_of(f): f for f in shown_of(frame, "text")}
        check(sorted(fields) == ["25", "61", "7"], "the window's fields hold %r" % sorted(fields))
        hour, minute, rng = fields["25"], fields["61"], fields["7"]

        click_on(hour)
        expect_quiet(p)  # into the field: nothing yet
        click_on(minute)
        expect_warning(p, HOUR_WARNING, "daily_time_hour_warning.png")
        click_on(rng)
        expect_warning(p, MINUTE_WARNING)

        click_on(hour)
        manual = shown_of(frame, "radio button", "手動")[0]
        click_on(manual)
        expect_quiet(p)
        wait_for(lambda: not showing(hour), what="the hour field to hide")

        click_on(shown_of(frame, "radio button", "自動")[0])
        expect_warning(p, HOUR_WARNING)
        check(showing(hour) and showing(minute), "the fields did not come back")
        check(shown_of(frame, "radio button", "自動")[0].getState().contains(pyatspi.STATE_CHECKED),
              "自動 is not checked")

        click_on(hour)
        xid = window_titled(p.pid, MAIN_CAPTION)
        request_close(xid)
        check(p.wait_exit() == 0, "exit status after closing")
        p.check_quiet()


if __name__ == "__main__":
    run(test)
