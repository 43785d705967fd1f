"""First start in an empty directory: the main window as the template lays it
out, its item list's headers, and the way out through the close box."""
import os

from gui_support import (MAIN_CAPTION, Failure, Program, check, descendants, extents, program_file, request_close, role,
                         run, screenshot, showing, window_titled)
import pyatspi

# Template 102 in dialog units: role, name, x, y, width, height. Group boxes
# show as panels; the list as the scroll pane around its table.
SHOWN = [
    ("push button", "項目\n新規登録", 7, 7, 50, 56),
    ("push button", "実行", 103, 66, 103, 30),
    ("push button", "停止", 253, 66, 103, 30),
    ("panel", "実行方法", 60, 7, 42, 56),
    ("radio button", "手動", 71, 22, 30, 10),
    ("radio button", "自動", 71, 42, 30, 10),
    ("push button", "項目＆データ\n全て削除", 402, 7, 50, 56),
    ("scroll pane", "", 7, 99, 445, 162),
    ("icon", "", 317, 9, 81, 53),
    ("panel", "検索方法", 105, 7, 82, 56),
    ("check box", "MAXまで検索（100）", 115, 24, 67, 10),
    ("text", "", 144, 41, 28, 14),
    ("label", "検索範囲", 115, 40, 31, 15),
    ("progress bar", "", 7, 261, 445, 14),
]
# Never shown (OK, Cancel), or not in manual mode (the automatic-mode controls).
HIDDEN = [
    ("push button", "OK"),
    ("push button", "キャンセル"),
    ("panel", "自動：設定"),
    ("label", "時"),
    ("label", "分"),
    ("check box", "起動時タスクトレイ"),
]
HEADERS = ["管理No.", "項目名", "検索URL", "キーワード１", "キーワード２", "キーワード３",
           "Y検索総数", "Y順位", "G検索総数", "G順位", "Y前回比", "G前回比", "最終確認"]
# Controls whose text may need more room than the template gives grow to the right.
GROWS = {"check box", "radio button"}


def mul_div(v, num, den):
    return (v * num + den // 2) // den


def test():
    check(sorted(os.listdir(os.path.dirname(program_file("x")))) == ["kovantis"], "the program directory is not empty")
    with Program() as p:
        frame = p.window(MAIN_CAPTION)
        xid = window_titled(p.pid, MAIN_CAPTION)
        fx, fy, fw, fh = extents(frame)
        # The dialog font's base units, from the client area of 459 x 283 units.
        bx, by = round(fw * 4 / 459), round(fh * 8 / 283)
        check(mul_div(459, bx, 4) == fw and mul_div(283, by, 8) == fh,
              "client area %dx%d is not 459x283 dialog units" % (fw, fh))
        check(6 <= bx <= 9 and 11 <= by <= 17, "implausible dialog font base %dx%d" % (bx, by))

        controls = [a for a in descendants(frame) if showing(a)]
        for kind, name, x, y, cx, cy in SHOWN:
            want = (mul_div(x, bx, 4), mul_div(y, by, 8),
                    mul_div(x + cx, bx, 4) - mul_div(x, bx, 4), mul_div(y + cy, by, 8) - mul_div(y, by, 8))
            found = []
            for a in controls:
                if role(a) != kind or a.name != name:
                    continue
                ax, ay, aw, ah = extents(a)
                got = (ax - fx, ay - fy, aw, ah)
                found.append(got)
                near = all(abs(g - w) <= 1 for g, w in zip(got[:2] + got[3:], want[:2] + want[3:]))
                wide = abs(got[2] - want[2]) <= 1 or (kind in GROWS and got[2] > want[2])
                if near and wide:
                    break
            else:
                raise Failure("%s %r not at %r (found at %r)" % (kind, name, want, found))

        for kind, name in HIDDEN:
            check(not any(role(a) == kind and a.name == name for a in controls), "%s %r is shown" % (kind, name))

        states = {a.name: a.getState() for a in controls if role(a) in ("radio button", "push button")}
        check(states["手動"].contains(pyatspi.STATE_CHECKED), "manual mode is not checked")
        check(not states["自動"].contains(pyatspi.STATE_CHECKED), "automatic mode is checked")
        check(states["自動"].contains(pyatspi.STATE_ENABLED), "automatic mode cannot be chosen")
        check(not states["停止"].contains(pyatspi.STATE_ENABLED), "Stop is enabled before a run")

        tables = [a for a in controls if role(a) in ("table", "tree table")]
        check(len(tables) == 1, "no item list table")
        table = tables[0].queryTable()
        headers = [table.getColumnHeader(i).name for i in range(table.nColumns)]
        check(headers == HEADERS, "list headers are %r" % headers)
        tx, _, tw, _ = extents(tables[0])
        # The ten columns of before fit the list; 前回比 and 最終確認 follow them, scrolled to.
        for i in range(10):
            hx, _, hw, _ = extents(table.getColumnHeader(i))
            check(tx <= hx and hx + hw <= tx + tw, "column %r lies outside the list" % headers[i])
        check(table.nRows == 0, "the list of a new item file is not empty")

        screenshot(xid, "main_window.png")

        # The close box: the window manager asks the window to close.
        request_close(xid)
        status = p.wait_exit()
        check(status == 0, "exit status %d after closing; log:\n%s" % (status, p.log()))
        p.check_quiet()

    check(os.path.isfile(program_file("KOVANTIS.bin")), "KOVANTIS.bin was not created")
    check(os.path.getsize(program_file("KOVANTIS.bin")) == 0, "a new item file is not empty")
    check(os.path.isfile(program_file("KOVANTIS.ini")), "shutdown did not write the settings file")


if __name__ == "__main__":
    run(test)
