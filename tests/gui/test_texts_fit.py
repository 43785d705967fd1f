"""No text cut off on Linux: in the main window (automatic mode, items in the
list) and in the item dialog, every label is wider than its text measured
with Pango in the face and size accessibility reports; every check box and
radio button (whose face the program may have made smaller to fit, which
accessibility does not report) ends, as drawn, in a strip of its background
with no stroke of a letter in it; the list's headings and figures fit their
columns. A screenshot of the main window is kept."""
import subprocess

import gi

gi.require_version("Pango", "1.0")
gi.require_version("PangoCairo", "1.0")
from gi.repository import Pango, PangoCairo  # noqa: E402

from gui_support import (MAIN_CAPTION, NEW_ITEM_BUTTON, Program, WindowManager, button, check, click_on,  # noqa: E402
                         descendants, extents, item_record, program_file, request_close, role, run, screenshot,
                         showing, text_of, wait_for, window_titled)

ITEMS = [("一番目のページ", "www.first.example", "alpha"), ("二番目のページ", "www.second.example", "beta")]
# Room beside a heading's or a cell's text.
PADDING = 8


def text_width(text, family, size):
    layout = Pango.Layout.new(PangoCairo.FontMap.get_default().create_context())
    layout.set_font_description(Pango.FontDescription.from_string("%s %s" % (family, size)))
    layout.set_text(text, -1)
    return layout.get_pixel_size()[0]


def face_of(acc, default):
    """The face and size accessibility reports for a text, else `default`."""
    try:
        attrs = dict(a.split(":", 1) for a in acc.queryText().getDefaultAttributes().split(";") if ":" in a)
        return attrs.get("family-name", default[0]), float(attrs.get("size", default[1]))
    except NotImplementedError:
        return default


def right_edge_is_clear(area):
    """Whether the last three pixel columns of the screen area (x, y, w, h),
    less the corners of a frame drawn round it, are each of one colour: a
    letter cut at the edge would leave strokes there."""
    x, y, w, h = area
    y, h = y + 2, h - 4
    raw = subprocess.run(["import", "-window", "root", "-crop", "3x%d+%d+%d" % (h, x + w - 3, y), "+repage",
                          "-depth", "8", "rgb:-"], capture_output=True, check=True).stdout
    columns = [{raw[(r * 3 + c) * 3:(r * 3 + c) * 3 + 3] for r in range(h)} for c in range(3)]
    return all(len(colours) == 1 for colours in columns)


def cut_texts(window, default):
    cut = []
    for a in descendants(window):
        if not showing(a) or not a.name:
            continue
        r = role(a)
        if r not in ("label", "check box", "radio button") or "\n" in a.name:
            continue
        if r == "label":
            need = text_width(a.name, *face_of(a, default))
            if need > extents(a)[2]:
                cut.append("%s %r: %d > %d" % (r, a.name, need, extents(a)[2]))
        elif not right_edge_is_clear(extents(a)):
            cut.append("%s %r: its text runs into its right edge" % (r, a.name))
    for table in [a for a in descendants(window) if role(a) in ("table", "tree table")]:
        t = table.queryTable()
        for col in range(t.nColumns):
            header = t.getColumnHeader(col)
            if header is not None and header.name:
                width = extents(header)[2]
                if text_width(header.name, *default) + PADDING > width:
                    cut.append("heading %r: %d wide" % (header.name, width))
            for row in range(min(t.nRows, 5)):
                cell = t.getAccessibleAt(row, col)
                text = text_of(cell) or cell.name
                if text and text.isdigit() and text_width(text, *default) + PADDING > extents(cell)[2]:
                    cut.append("cell %r of column %d: %d wide" % (text, col, extents(cell)[2]))
    return cut


def test():
    with open(program_file("KOVANTIS.bin"), "wb") as f:
        f.write(b"".join(item_record(i + 1, *item) for i, item in enumerate(ITEMS)))
    with open(program_file("KOVANTIS.ini"), "wb") as f:
        f.write("[実行]\r\n方法=1\r\n時=9\r\n分=30\r\n".encode("cp932"))
    with WindowManager(), Program() as p:
        frame = p.window(MAIN_CAPTION)
        table = [a for a in descendants(frame) if role(a) in ("table", "tree table")][0]
        wait_for(lambda: table.queryTable().nRows == 2, what="the two rows")
        labels = [a for a in descendants(frame) if role(a) == "label" and showing(a)]
        default = face_of(labels[0], ("IPAPGothic", 9))
        screenshot(window_titled(p.pid, MAIN_CAPTION), "texts_fit_main_window.png")
        cut = cut_texts(frame, default)
        check(cut == [], "the main window cuts: %s" % "; ".join(cut))

        click_on(button(frame, NEW_ITEM_BUTTON))
        dialog = p.window("新規作成")
        item_labels = [a for a in descendants(dialog) if role(a) == "label" and showing(a)]
        cut = cut_texts(dialog, face_of(item_labels[0], default))
        check(cut == [], "the item dialog cuts: %s" % "; ".join(cut))
        click_on(button(dialog, "キャンセル"))
        wait_for(lambda: dialog not in p.showing_windows(), what="the item dialog to close")

        request_close(window_titled(p.pid, MAIN_CAPTION))
        check(p.wait_exit() == 0, "exit status after closing")
        p.check_quiet()


if __name__ == "__main__":
    run(test)
