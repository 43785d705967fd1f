"""The automatic mode's hour and minute on Windows: the invalid time read from
the settings is pointed out once as the window is first shown; the focus moved from 時
into 分 warns of the hour, from 分 into the range field warns of the minute
(caption 「入力エラー」); from 時 on to 手動 nothing is said. The focus is
moved as a click on the control moves it."""
import os
import time

from wine_support import (IDC_RANGE, SC_CLOSE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_SYSCOMMAND, check, new_folder, run,
                          wait_for)

IDC_MANUAL, IDC_HOUR, IDC_MINUTE = 1004, 1006, 1010


def focus(main, control):
    main.post_to(control, WM_LBUTTONDOWN, 0, 0x00020002)
    main.post_to(control, WM_LBUTTONUP, 0, 0x00020002)


def boxes(s):
    return [w for w in s.windows() if w.has_static and not w.has_list]


def test(s):
    folder = new_folder()
    with open(os.path.join(folder, "KOVANTIS.ini"), "wb") as f:
        f.write("[実行]\r\n方法=1\r\n時=25\r\n分=61\r\n".encode("cp932"))
    p = s.start(folder)
    main = s.main_window()
    wait_for(lambda: main.visible()[0], what="the main window")
    box, caption, text = s.message_box()
    check((caption, text) == ("入力エラー", "時は0～23の数字で入力して下さい。"), "the first box reads %r" % ((caption, text),))
    s.answer(box)
    wait_for(lambda: not boxes(s), what="the first box to close")

    focus(main, IDC_HOUR)
    time.sleep(1.0)
    check(not boxes(s), "a box when the field took the focus")
    focus(main, IDC_MINUTE)
    box, caption, text = s.message_box()
    check((caption, text) == ("入力エラー", "時は0～23の数字で入力して下さい。"), "the box reads %r" % ((caption, text),))
    s.answer(box)
    focus(main, IDC_RANGE)
    box, caption, text = s.message_box()
    check((caption, text) == ("入力エラー", "分は0～59の数字で入力して下さい。"), "the box reads %r" % ((caption, text),))
    s.answer(box)

    focus(main, IDC_HOUR)
    time.sleep(0.5)
    focus(main, IDC_MANUAL)
    wait_for(lambda: not main.state(IDC_HOUR)[1], what="manual mode to hide the fields")
    time.sleep(1.0)
    check(not boxes(s), "a box on the way to manual mode")

    main.post(WM_SYSCOMMAND, SC_CLOSE)
    check(p.wait_exit() == 0, "exit status after closing")


if __name__ == "__main__":
    run(test)
