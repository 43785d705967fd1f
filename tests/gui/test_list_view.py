"""A long list keeps the user's view: an edit deep in a list of 1,000 items
leaves the same rows on screen, the edited row selected and a column width
the user dragged as it was. The scroll bar is always there beside the
columns, the first row is never hidden under the header, and the item
number's column cannot be dragged narrower than its figures."""
import time

from gui_support import (MAIN_CAPTION, Program, button, check, click, click_on, descendants, drag, enter_text, extents,
                         item_fields, item_record, item_table, program_file, request_close, role, run, screenshot,
                         showing, wait_for, window_titled, xdotool)

ITEMS = 1000


def header(table, col):
    return extents(table.queryTable().getColumnHeader(col))


def row_at(table, y):
    """The row drawn at height y of the screen (inside the list)."""
    x = header(table, 0)[0] + 5
    cell = table.queryComponent().getAccessibleAtPoint(x, y, 0)  # desktop coordinates
    check(cell is not None, "no cell at %d, %d" % (x, y))
    return table.queryTable().getRowAtIndex(cell.getIndexInParent())


def top_row(table):
    """The first row shown, below the header."""
    hx, hy, hw, hh = header(table, 0)
    return row_at(table, hy + hh + 3)


def selected_rows(table):
    t = table.queryTable()
    return [r for r in range(t.nRows) if t.isRowSelected(r)]


def vertical_scroll_bar(frame):
    bars = [a for a in descendants(frame, max_depth=20) if role(a) == "scroll bar" and showing(a)]
    bars = [b for b in bars if extents(b)[3] > extents(b)[2]]
    check(len(bars) == 1, "vertical scroll bars shown: %d" % len(bars))
    return bars[0]


def first_row_below_header(table):
    hx, hy, hw, hh = header(table, 0)
    cx, cy, cw, ch = extents(table.queryTable().getAccessibleAt(0, 0))
    return cy >= hy + hh


def test():
    with open(program_file("KOVANTIS.bin"), "wb") as f:
        f.write(b"".join(item_record(n, "商品ページ その%d" % n, "http://www.example.co.jp/items/%d.html" % n,
                                     "検索語%d" % n) for n in range(1, ITEMS + 1)))
    with Program() as p:
        frame = p.window(MAIN_CAPTION)
        table = item_table(frame)
        wait_for(lambda: table.queryTable().nRows == ITEMS, what="the rows")
        check(first_row_below_header(table), "the first row starts under the header")

        # The scroll bar is there without the pointer over the list, beside the last column.
        fx, fy, fw, fh = extents(frame)
        xdotool("mousemove", fx + 5, fy + 5)
        time.sleep(0.3)
        bar = vertical_scroll_bar(frame)
        bx, by, bw, bh = extents(bar)
        lx, ly, lw, lh = header(table, 9)
        check(lx + lw <= bx, "the scroll bar (x %d) covers the last column (ends at %d)" % (bx, lx + lw))

        # The number's column cannot be dragged narrower than its figures.
        nx, ny, nw, nh = header(table, 0)
        drag(nx + nw - 1, ny + nh // 2, nx + nw - 31, ny + nh // 2)
        check(header(table, 0)[2] == nw, "the number's column went from %d to %d wide" % (nw, header(table, 0)[2]))

        # A width the user gives a column.
        tx, ty, tw, th = header(table, 1)
        drag(tx + tw - 1, ty + th // 2, tx + tw + 39, ty + th // 2)
        title_width = header(table, 1)[2]
        check(abs(title_width - (tw + 40)) <= 2, "the title column went from %d to %d wide" % (tw, title_width))

        # Deep into the list with the scroll bar's slider.
        drag(bx + bw // 2, by + 12, bx + bw // 2, by + bh // 2)
        top = top_row(table)
        check(300 <= top <= 700, "the slider took the list to row %d" % top)

        # An edit of a row a few lines down.
        row = top + 4
        number = "%07d" % (row + 1)
        check(table.queryTable().getAccessibleAt(row, 0).name == number, "row %d is not item %s" % (row, number))
        x, y, w, h = extents(table.queryTable().getAccessibleAt(row, 2))
        click(x + w // 2, y + h // 2, repeat=2)
        dialog = p.window("編集")
        enter_text(item_fields(dialog)["項目名（ページタイトル）"], "変更した項目")
        click_on(button(dialog, "変更登録"))
        wait_for(lambda: [w.name for w in p.showing_windows()] == [MAIN_CAPTION], what="the edit dialog to close")
        wait_for(lambda: table.queryTable().getAccessibleAt(row, 1).name == "変更した項目",
                 what="the edited title in the list")
        screenshot(window_titled(p.pid, MAIN_CAPTION), "list_view_after_edit.png")

        check(top_row(table) == top, "after the edit the list shows row %d first, not %d" % (top_row(table), top))
        check(selected_rows(table) == [row], "after the edit rows %r are selected, not %d" % (selected_rows(table), row))
        check(header(table, 1)[2] == title_width,
              "after the edit the title column is %d wide, not %d" % (header(table, 1)[2], title_width))
        check(table.queryTable().getAccessibleAt(row, 0).name == number, "the edited row's number changed")
        check(table.queryTable().nRows == ITEMS, "the list has %d rows" % table.queryTable().nRows)

        # Back at the top, the first row shows whole below the header.
        bx, by, bw, bh = extents(vertical_scroll_bar(frame))
        drag(bx + bw // 2, by + bh // 2, bx + bw // 2, by - 40)
        wait_for(lambda: top_row(table) == 0, what="the list back at its first row")
        check(first_row_below_header(table), "the first row starts under the header")

        request_close(window_titled(p.pid, MAIN_CAPTION))
        check(p.wait_exit() == 0, "exit status after closing")
        p.check_quiet()


if __name__ == "__main__":
    run(test)
