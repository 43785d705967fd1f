"""A click on a heading of the item list sorts its rows on Windows too, a
second click reverses them; the order is kept in the settings and comes back
at the next start."""
from wine_support import (SC_CLOSE, WM_SYSCOMMAND, check, item_record, new_folder, run, wait_for)

ITEMS = [(1, "ぶどう"), (2, "あんず"), (3, "いちご")]


def titles(main):
    return [main.cell(r, 1) for r in range(main.rows())]


def test(s):
    folder = new_folder()
    with open(folder + "/KOVANTIS.bin", "wb") as f:
        f.write(b"".join(item_record(n, title, "http://e.example/%d" % n, "k") for n, title in ITEMS))
    p = s.start(folder)
    main = s.main_window()
    wait_for(lambda: main.rows() == 3, what="the rows")
    check(titles(main) == ["ぶどう", "あんず", "いちご"], "the store's order: %r" % titles(main))
    main.heading(1)
    wait_for(lambda: titles(main) == ["あんず", "いちご", "ぶどう"] or None, what="the rows by 項目名")
    check([main.cell(r, 0) for r in range(3)] == ["0000002", "0000003", "0000001"], "the numbers follow their rows")
    main.heading(1)
    wait_for(lambda: titles(main) == ["ぶどう", "いちご", "あんず"] or None, what="the rows in reverse")
    main.post(WM_SYSCOMMAND, SC_CLOSE)
    check(p.wait_exit() == 0, "exit status after closing")
    ini = p.read("KOVANTIS.ini").decode("cp932")
    check("一覧の並び=1,0\r\n" in ini, "the settings read %r" % ini)
    with open(folder + "/KOVANTIS.bin", "rb") as f:
        check(f.read() == b"".join(item_record(n, title, "http://e.example/%d" % n, "k") for n, title in ITEMS),
              "the item file changed")

    p = s.start(folder)
    main = s.main_window()
    wait_for(lambda: titles(main) == ["ぶどう", "いちご", "あんず"] or None, what="the kept order at the next start")
    main.post(WM_SYSCOMMAND, SC_CLOSE)
    check(p.wait_exit() == 0, "exit status after closing")


if __name__ == "__main__":
    run(test)
