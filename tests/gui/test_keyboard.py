"""Every control by keyboard, read through accessibility: Tab visits every
shown, enabled control in reading order (新規登録, the 手動/自動 pair as one
stop at the checked one, 時, 分, 起動時タスクトレイ, MAX, 検索範囲, 実行, 停止 when
it can be used, メニュー, 全て削除, the list) and round again, Shift+Tab the same
backwards; an arrow on the pair chooses the other mode. In the list the
arrows move, Enter opens the row the arrows came to, Delete asks to delete
it, and the Menu key and Shift+F10 open the window's menu. Under a window
manager; a screenshot with the focus in the list is kept."""
import time

import pyatspi

from gui_support import (MAIN_CAPTION, Program, WindowManager, check, click_on, descendants, item_record, key,
                         program_file, request_close, role, run, screenshot, shown_of, showing, text_of, wait_for,
                         window_titled)

ITEMS = [("ページ一", "http://one.example/", "鍵一"), ("page two", "http://two.example/", "key two")]
# Today's run counted as done: the slot never starts a run under the keys.
AUTO = ("[実行]\r\n方法=1\r\n時=9\r\n分=30\r\nタスクトレイ=0\r\n検索=0\r\n検索範囲=20\r\n[詳細]\r\n自動実行日=%s\r\n" %
        time.strftime("%Y%m%d"))
CYCLE_AUTO = ["push button:項目\n新規登録", "radio button:自動", "text:9", "text:30", "check box:起動時タスクトレイ",
              "check box:MAXまで検索（100）", "text:20", "push button:実行", "push button:メニュー",
              "push button:項目＆データ\n全て削除", "list"]
CYCLE_MANUAL = ["push button:項目\n新規登録", "radio button:手動", "check box:MAXまで検索（100）", "text:20",
                "push button:実行", "push button:メニュー", "push button:項目＆データ\n全て削除", "list"]


def focused(frame):
    """The control with the keyboard focus, as role:name (a field by its text; the list as "list")."""
    for a in descendants(frame):
        if not a.getState().contains(pyatspi.STATE_FOCUSED) or not showing(a):
            continue
        r = role(a)
        if r in ("table", "tree table", "table cell"):
            return "list"
        if r == "text":
            return "text:" + text_of(a)
        return "%s:%s" % (r, a.name)
    return None


def press(frame, keys, before):
    key(keys)
    return wait_for(lambda: (lambda f: f if f and f != before else None)(focused(frame)), timeout=5,
                    what="the focus to move from %r on %s" % (before, keys))


def cycle(frame, start, keys, length):
    seen = [start]
    for _ in range(length):
        seen.append(press(frame, keys, seen[-1]))
    return seen


def focus_first(frame, first):
    """Tab until the first control of the cycle has the focus."""
    for _ in range(15):
        if focused(frame) == first:
            return
        key("Tab")
        time.sleep(0.2)
    check(False, "Tab never reached %r (the focus is on %r)" % (first, focused(frame)))


def test():
    with open(program_file("KOVANTIS.bin"), "wb") as f:
        f.write(b"".join(item_record(i + 1, *item) for i, item in enumerate(ITEMS)))
    with open(program_file("KOVANTIS.ini"), "wb") as f:
        f.write(AUTO.encode("cp932"))
    with WindowManager(), Program() as p:
        frame = p.window(MAIN_CAPTION)
        wait_for(lambda: focused(frame), what="a control with the focus")
        focus_first(frame, CYCLE_AUTO[0])
        forward = cycle(frame, CYCLE_AUTO[0], "Tab", len(CYCLE_AUTO))
        check(forward == CYCLE_AUTO + CYCLE_AUTO[:1], "Tab visits %r" % forward)
        backward = cycle(frame, CYCLE_AUTO[0], "shift+Tab", len(CYCLE_AUTO))
        check(backward == [CYCLE_AUTO[0]] + CYCLE_AUTO[::-1], "Shift+Tab visits %r" % backward)

        # An arrow on the pair chooses 手動: the time's controls go, the cycle is shorter.
        press(frame, "Tab", CYCLE_AUTO[0])
        press(frame, "Up", "radio button:自動")
        check(focused(frame) == "radio button:手動", "Up on 自動 went to %r" % focused(frame))
        manual = shown_of(frame, "radio button", "手動")[0]
        wait_for(lambda: manual.getState().contains(pyatspi.STATE_CHECKED), what="手動 to be chosen")
        forward = cycle(frame, "radio button:手動", "Tab", len(CYCLE_MANUAL))
        check(forward == CYCLE_MANUAL[1:] + CYCLE_MANUAL[:2], "Tab in manual mode visits %r" % forward)

        # In the list.
        focus_first(frame, "list")
        table = [a for a in descendants(frame) if role(a) in ("table", "tree table")][0]
        key("Down")
        time.sleep(0.3)
        key("Down")
        wait_for(lambda: table.queryTable().isRowSelected(1), what="the arrows to come to the second row")
        screenshot(window_titled(p.pid, MAIN_CAPTION), "keyboard_list_focus.png")
        for keys, caption in (("Return", "編集"), ("Delete", "削除")):
            key(keys)
            dlg = p.window(caption, timeout=10)
            fields = [text_of(a) for a in descendants(dlg) if role(a) == "text" and showing(a)]
            check(ITEMS[1][0] in fields, "%s opened %r showing %r" % (keys, caption, fields))
            click_on([a for a in descendants(dlg) if role(a) == "push button" and a.name == "キャンセル"][0])
            wait_for(lambda: dlg not in p.showing_windows(), what="the %s dialog to close" % caption)
            wait_for(lambda: focused(frame) == "list", what="the focus back in the list")
        for keys in ("Menu", "shift+F10"):
            key(keys)
            entries = wait_for(lambda: [a.name for a in descendants(p.app()) if role(a) == "menu item" and showing(a)],
                               timeout=10, what="the menu from %s" % keys)
            check("全項目を実行(A)" in entries or any("全項目" in e for e in entries),
                  "%s opened a menu of %r" % (keys, entries))
            key("Escape")
            wait_for(lambda: not [a for a in descendants(p.app()) if role(a) == "menu item" and showing(a)],
                     what="the menu to close")
        check(sorted(w.name for w in p.showing_windows()) == [MAIN_CAPTION], "a window stayed open")

        request_close(window_titled(p.pid, MAIN_CAPTION))
        check(p.wait_exit() == 0, "exit status after closing")
        p.check_quiet()


if __name__ == "__main__":
    run(test)
