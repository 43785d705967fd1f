"""What the windows look like, at one and at twice the scale: the list's
headers are drawn in the text colour, not the grey of a disabled control;
group-box titles sit on the top edge a little in from the corner, with the
edge running on at their left; the thin sunken edges (the item dialog's
labels, the start-in-tray check box) show all four sides, darker at the top
and left."""
# screen: 2560x1600x24
import os
import time

import gi

gi.require_version("GdkPixbuf", "2.0")
from gi.repository import GdkPixbuf  # noqa: E402

import gui_support  # noqa: E402
from gui_support import (MAIN_CAPTION, NEW_ITEM_BUTTON, X, Program, button, check, click_on, descendants,  # noqa: E402
                         extents, program_file, request_close, role, run, screenshot, showing, wait_for,
                         window_titled)

# Automatic mode shows every group box and the start-in-tray check box.
# Today's run counted as done: the slot never starts a run during the pictures.
AUTO_MODE = "[実行]\r\n方法=1\r\n時=12\r\n分=30\r\nタスクトレイ=0\r\n[詳細]\r\n自動実行日=%s\r\n" % time.strftime("%Y%m%d")
ITEM_CAPTION = "新規作成"
ITEM_LABELS = ("管理Ｎｏ．", "項目名（ページタイトル）", "検索URL", "キーワード１", "キーワード２", "キーワード３")
GROUPS = ("実行方法", "検索方法", "自動：設定")
# Text in the colour of text; the theme draws the header of a list that
# cannot be sorted in #979a9b, a luminance of 151.
DARKEST_TEXT = 110
# An edge differs from the window's background by at least this much in one colour channel.
EDGE_CONTRAST = 24


class Shot:
    """A screenshot of one window, read back pixel by pixel."""

    def __init__(self, window, name):
        pb = GdkPixbuf.Pixbuf.new_from_file(screenshot(window, name))
        self.width, self.height = pb.get_width(), pb.get_height()
        self.stride, self.channels, self.data = pb.get_rowstride(), pb.get_n_channels(), pb.get_pixels()
        x = X()
        try:
            self.origin = x.origin(window)
        finally:
            x.close()

    def at(self, x, y):
        """The colour at a point of the screen."""
        x, y = x - self.origin[0], y - self.origin[1]
        check(0 <= x < self.width and 0 <= y < self.height, "point %d,%d is outside the window" % (x, y))
        o = y * self.stride + x * self.channels
        return tuple(self.data[o:o + 3])

    def darkest(self, box):
        x0, y0, w, h = box
        return min(sum(self.at(x, y)) // 3 for y in range(y0, y0 + h) for x in range(x0, x0 + w))


def contrast(a, b):
    return max(abs(p - q) for p, q in zip(a, b))


def luminance(c):
    return sum(c) / 3


def check_headers(shot, frame, scale):
    table = [a for a in descendants(frame) if role(a) in ("table", "tree table")][0].queryTable()
    for i in range(10):  # the columns on the screen; 前回比 and 最終確認 are scrolled to
        header = table.getColumnHeader(i)
        x, y, w, h = extents(header)
        # Inside the header's edges.
        darkest = shot.darkest((x + 2 * scale, y + 2 * scale, w - 4 * scale, h - 4 * scale))
        check(darkest <= DARKEST_TEXT, "header %r is drawn as if disabled (darkest %d)" % (header.name, darkest))


def check_group_boxes(shot, frame, scale):
    background = shot.at(*extents(frame)[:2])
    panels = {a.name: a for a in descendants(frame) if role(a) == "panel" and showing(a) and a.name in GROUPS}
    check(sorted(panels) == sorted(GROUPS), "group boxes %r" % sorted(panels))
    for name, panel in panels.items():
        px, py, pw, ph = extents(panel)
        titles = [a for a in descendants(panel) if role(a) == "label" and a.name == name]
        check(len(titles) == 1, "group box %r has %d titles" % (name, len(titles)))
        tx, ty, tw, th = extents(titles[0])
        inset = (tx - px) // scale
        check(4 <= inset <= 12, "the title of %r is %d pixels in from the corner" % (name, inset))
        # The top edge runs on left of the title, at the height of its middle.
        edge = [shot.at(x, y) for x in range(px + 2 * scale, tx - scale) for y in range(ty, ty + th)]
        check(any(contrast(c, background) >= EDGE_CONTRAST for c in edge),
              "no edge left of the title of %r" % name)


def check_sunken(shot, acc, background, scale, what):
    x, y, w, h = extents(acc)
    sides = {"top": shot.at(x + w // 2, y), "left": shot.at(x, y + h // 2),
             "bottom": shot.at(x + w // 2, y + h - 1), "right": shot.at(x + w - 1, y + h // 2)}
    for side, colour in sides.items():
        check(contrast(colour, background) >= EDGE_CONTRAST,
              "%s: no %s edge (%r on %r)" % (what, side, colour, background))
    check(luminance(sides["top"]) < luminance(sides["bottom"]) and luminance(sides["left"]) < luminance(sides["right"]),
          "%s: not sunken (top and left %r %r, bottom and right %r %r)"
          % (what, sides["top"], sides["left"], sides["bottom"], sides["right"]))


def check_at(scale):
    gui_support.SCALE = scale
    with Program({"GDK_SCALE": str(scale)}) as p:
        frame = p.window(MAIN_CAPTION)
        window = window_titled(p.pid, MAIN_CAPTION)
        time.sleep(0.5)
        shot = Shot(window, "look_main_window_scale%d.png" % scale)
        check_headers(shot, frame, scale)
        check_group_boxes(shot, frame, scale)
        tray_box = [a for a in descendants(frame) if role(a) == "check box" and a.name == "起動時タスクトレイ"]
        check(len(tray_box) == 1 and showing(tray_box[0]), "the start-in-tray check box is not shown")
        fx, fy, _, _ = extents(frame)
        background = shot.at(fx + 2, fy + 2)
        check_sunken(shot, tray_box[0], background, scale, "the start-in-tray check box")

        click_on(button(frame, NEW_ITEM_BUTTON))
        dialog = p.window(ITEM_CAPTION)
        dialog_window = window_titled(p.pid, ITEM_CAPTION)
        time.sleep(0.5)
        shot = Shot(dialog_window, "look_item_dialog_scale%d.png" % scale)
        dx, dy, _, _ = extents(dialog)
        background = shot.at(dx + 2, dy + 2)
        labels = {a.name.lstrip("\u3000"): a for a in descendants(dialog) if role(a) == "label" and showing(a)}
        for name in ITEM_LABELS:
            check(name in labels, "no label %r in the item dialog" % name)
            check_sunken(shot, labels[name], background, scale, "the label %r" % name)
        click_on(button(dialog, "キャンセル"))
        wait_for(lambda: [w.name for w in p.showing_windows()] == [MAIN_CAPTION], what="the item dialog to close")

        request_close(window)
        check(p.wait_exit() == 0, "exit status after closing")
        p.check_quiet()


def test():
    with open(program_file("KOVANTIS.ini"), "wb") as f:
        f.write(AUTO_MODE.encode("cp932"))
    check_at(1)
    check_at(2)


if __name__ == "__main__":
    os.environ.pop("GDK_SCALE", None)
    run(test)
