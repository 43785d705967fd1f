"""A long item file: the main window comes up with its first rows, the rest
follow while the caption says the items are being read, and then the list
holds every item in use in file order, the caption the window's own."""
from wine_support import (MAIN_CAPTION, SC_CLOSE, WM_SYSCOMMAND, check, item_record, new_folder, run, wait_for)

RECORDS = 12000


def test(s):
    folder = new_folder()
    in_use = [n for n in range(1, RECORDS + 1) if n % 7 != 0]
    with open(folder + "/KOVANTIS.bin", "wb") as f:
        f.write(b"".join(item_record(n, "項目%d" % n, "http://e.example/%d" % n, "k%d" % n, in_use=int(n % 7 != 0))
                         for n in range(1, RECORDS + 1)))
    p = s.start(folder)
    main = s.main_window()
    check(main.rows() > 0, "rows at the first picture")
    wait_for(lambda: main.rows() == len(in_use) and main.text() == MAIN_CAPTION or None, 120,
             "every row and the window's own caption")
    for row in (0, 1, 5, 6, 171, len(in_use) - 1):
        check(main.cell(row, 0) == "%07d" % in_use[row] and main.cell(row, 1) == "項目%d" % in_use[row],
              "row %d reads %r" % (row, main.row(row, 2)))
    main.post(WM_SYSCOMMAND, SC_CLOSE)
    check(p.wait_exit() == 0, "exit status after closing")


if __name__ == "__main__":
    run(test)
